/*
 * Parses the tab-indented protocol source into a SourceLibrary, and writes a LibraryFileContent
 * back as source text. SourceReader cuts the text into lines and SplitLine turns each into a
 * keyword and attributes. Dispatch picks a Read method by keyword and indent level, and each fills
 * the shared FormatDraft through Attributes. At the next format line or at the end, FinishFormat
 * runs FormatChecker, builds a FormatTree and appends the result to the library. Errors collect as
 * "file:line: message" strings and never stop parsing. On writing, LineWriter leaves out every
 * attribute that equals the default the reader would assume.
 */
#include "ProtocolSource.h"

#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"
#include "ircode/TextFields.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>

namespace protocolsource {
namespace {

// Upper limit on the parts of one format that count as parameters; Run reports a format with more.
constexpr int kMaxParameters = 8;
// Number of symbol timing lists a format root holds, read and written as attributes sym0 upward.
constexpr int kSymbolSlots = FormatRoot::SymbolListSlots;

// One line of the source split into its parts.
struct SourceLine {
    // Line number counted from 1, used only to place error messages.
    int Number = 0;
    // Count of leading TABs: 0 for library and format lines, 1 for directory, frame and example
    // lines, 2 for parts and example durations.
    int Level = 0;
    std::string Keyword;
    std::vector<std::pair<std::string, std::string>> Attributes;
};

// A part record kept with its source line, for error messages, and its node text.
struct PartDraft {
    int Line = 0;
    std::string Text;
    FormatPart Record;
};

// A frame record with its source line and node text; it owns its parts in source order.
struct FrameDraft {
    int Line = 0;
    std::string Text;
    FormatFrame Record;
    std::vector<PartDraft> Parts;
};

// Everything gathered between one format line and the next, before FinishFormat turns it into a
// StoredFormat.
struct FormatDraft {
    int Line = 0;
    std::string Text;
    FormatRoot Root;
    LibraryEntry Entry;
    // Taken from the directory line's source attribute and copied unchanged into the StoredFormat.
    std::int32_t SourceNumber = 0;
    std::vector<FrameDraft> Frames;
    // Handed to the library separately in FinishFormat; they do not become part of the format
    // tree.
    std::vector<WorkedExample> Examples;
};

class Parser {
public:
    // Keeps a reference to the caller's error list, so a Parser must not outlive that vector.
    Parser(std::string_view fileName, std::vector<std::string>& errors) : file_(fileName), errors_(errors) {}

    // Only records the message; callers go on parsing, so a single run can report many faults.
    void Error(int line, const std::string& message) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

// Reads the attributes of one line: typed, checked against the field they go
// to, and every attribute must be used exactly once.
class Attributes {
public:
    // Reports one error for each repeated occurrence, so a key given three times gives two errors.
    // Find returns the first occurrence, so later copies are never read.
    Attributes(const SourceLine& line, Parser& parser) : line_(line), parser_(parser) {
        std::set<std::string> seen;
        for (const auto& [key, value] : line.Attributes) {
            if (!seen.insert(key).second)
                parser_.Error(line.Number, "attribute '" + key + "' given twice");
        }
    }

    // Unlike Number and Text, this does not mark the key as used, so CheckAllUsed still reports a
    // key that was only tested.
    bool Has(const std::string& key) const { return Find(key) != nullptr; }

    // A missing key returns the fallback silently but still counts as used. The text is parsed as
    // int64 and only then range-checked. For example, "unit=0" against a range of 1 to 65535 gives
    // an error and the fallback 1.
    template <typename T> T Number(const std::string& key, T fallback, std::int64_t lo, std::int64_t hi) {
        const std::string* value = Use(key);
        if (!value)
            return fallback;
        std::int64_t n = 0;
        const char* end = value->data() + value->size();
        const auto [ptr, ec] = std::from_chars(value->data(), end, n);
        // ptr != end rejects trailing text such as "12ms". Values beyond int64, or a leading "+",
        // make from_chars fail.
        if (ec != std::errc() || ptr != end || value->empty()) {
            parser_.Error(line_.Number, "'" + key + "' is not a number: " + *value);
            return fallback;
        }
        if (n < lo || n > hi) {
            parser_.Error(line_.Number, "'" + key + "' out of range " + std::to_string(lo) + " to " +
                                            std::to_string(hi) + ": " + *value);
            return fallback;
        }
        // Reached only when n lies within lo to hi, and every caller keeps these bounds inside the
        // range of T.
        return static_cast<T>(n);
    }

    // A text for a field of `capacity` bytes, converted to code page 936.
    std::string Text(const std::string& key, std::size_t capacity) {
        // A missing key yields an empty text and no error.
        const std::string* value = Use(key);
        if (!value)
            return {};
        std::string bytes =
            platform::ToCp936(QString::fromUtf8(value->data(), static_cast<int>(value->size())));
        // The length counted is in code page 936 bytes, so a two-byte character counts twice. An
        // oversized text is reported but still returned whole.
        if (bytes.size() > capacity)
            parser_.Error(line_.Number, "'" + key + "' has " + std::to_string(bytes.size()) +
                                            " bytes; the field holds " + std::to_string(capacity));
        return bytes;
    }

    // Reports every attribute that no field took.
    void CheckAllUsed() {
        // Must come after every read of the line, since used_ only learns of a key when Number or
        // Text asks for it.
        for (const auto& [key, value] : line_.Attributes) {
            if (!used_.count(key))
                parser_.Error(line_.Number,
                              "unknown attribute '" + key + "' on a " + line_.Keyword + " line");
        }
    }

private:
    const std::string* Find(const std::string& key) const {
        for (const auto& [k, v] : line_.Attributes) {
            if (k == key)
                return &v;
        }
        return nullptr;
    }
    // Marks the key even when it is absent, so asking for an optional key never turns into an
    // "unknown attribute" error.
    const std::string* Use(const std::string& key) {
        used_.insert(key);
        return Find(key);
    }

    // A reference to the line; an Attributes object lives only within the Read method that owns
    // that line.
    const SourceLine& line_;
    Parser& parser_;
    std::set<std::string> used_;
};

// Bounds widened to int64 so they can be passed to Attributes::Number.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Splits a line after its indent into keyword and attributes; false on a
// malformed attribute.
bool SplitLine(std::string_view rest, SourceLine& line, std::string& problem) {
    // The keyword runs to the first blank. After it come name=value pairs, each value either bare
    // up to the next blank or quoted, with a backslash taking the next character literally. For
    // example, part id=3 name="a \"b\"" yields the keyword part, id 3 and name a "b".
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t'))
            ++pos;
    };
    while (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\t')
        line.Keyword.push_back(rest[pos++]);
    for (skipBlanks(); pos < rest.size(); skipBlanks()) {
        const std::size_t eq = rest.find('=', pos);
        const std::size_t blank = rest.find_first_of(" \t", pos);
        // The '=' must come before the next blank, so "x y=1" fails at "x y=1".
        if (eq == std::string_view::npos || (blank != std::string_view::npos && blank < eq)) {
            problem = "expected name=value at '" + std::string(rest.substr(pos)) + "'";
            return false;
        }
        std::string key(rest.substr(pos, eq - pos));
        std::string value;
        pos = eq + 1;
        if (pos < rest.size() && rest[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < rest.size()) {
                const char c = rest[pos++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && pos < rest.size())
                    value.push_back(rest[pos++]);
                else
                    value.push_back(c);
            }
            if (!closed) {
                problem = "unterminated text for '" + key + "'";
                return false;
            }
        } else {
            // A bare value may be empty, as in "name=", which gives an empty text.
            while (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\t')
                value.push_back(rest[pos++]);
        }
        line.Attributes.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// Durations of an example line: integers separated by commas or blanks; a "#"
// starts a comment.
bool ParseDurations(std::string_view text, DurationList& out) {
    // Everything from the first '#' on is dropped before parsing.
    text = text.substr(0, text.find('#'));
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Commas, blanks, TABs and carriage returns all separate values, so "100, -50 # mark"
        // yields 100 and -50.
        if (text[pos] == ',' || text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r') {
            ++pos;
            continue;
        }
        std::int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
        // A zero duration, a value beyond int32 or a stray character such as the x in "12x" makes
        // the whole line fail.
        if (ec != std::errc() || value == 0)
            return false;
        out.push_back(value);
        pos = static_cast<std::size_t>(ptr - text.data());
    }
    return true;
}

// Takes int64 values separated by single commas with no blanks. "1,2" gives 1 and 2, "1, 2" fails
// because from_chars does not skip the blank, and an empty text gives an empty list and true.
bool ParseValueList(std::string_view text, std::vector<std::int64_t>& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
        if (ec != std::errc())
            return false;
        out.push_back(value);
        pos = static_cast<std::size_t>(ptr - text.data());
        if (pos < text.size() && text[pos++] != ',')
            return false;
    }
    return true;
}

// Uses the same comma-separated integer parsing as ParseIntList; only its ok flag matters, and the
// parsed list is thrown away.
bool TimingListParses(std::string_view text) {
    bool ok = false;
    DurationList list;
    ParseIntList(text, ',', ok, list);
    return ok;
}

// The checks of one whole format that no single line can make.
class FormatChecker {
public:
    // Holds references to the draft and the parser, so it is built and run once on current_ before
    // FinishFormat moves anything out of it.
    FormatChecker(const FormatDraft& format, Parser& parser) : format_(format), parser_(parser) {}

    // The order is required. CheckSymbols sets bitsPerDigit_, which CheckPart relies on.
    // CollectIds fills frameIds_ and parts_ before any link is checked, so a frame or part may
    // refer to one that comes later in the source.
    void Run() {
        if (format_.Frames.empty())
            parser_.Error(format_.Line, "a format needs at least one frame");
        CheckSymbols();
        CollectIds();
        int repeatFrames = 0;
        int parameters = 0;
        for (const FrameDraft& frame : format_.Frames) {
            CheckFrame(frame);
            repeatFrames += frame.Record.IsRepeat() != 0 ? 1 : 0;
            for (const PartDraft& part : frame.Parts) {
                CheckPart(part);
                // Only parts that IsParameterOfFormat(false) accepts are counted, and that count
                // bounds both the parameter limit and the example values below.
                if (part.Record.IsParameterOfFormat(false))
                    ++parameters;
            }
        }
        if (repeatFrames > FormatTree::MaxRepeatFrames)
            parser_.Error(format_.Line, std::to_string(repeatFrames) + " repeat frames; at most " +
                                            std::to_string(FormatTree::MaxRepeatFrames) + " are sent");
        if (parameters > kMaxParameters)
            parser_.Error(format_.Line, std::to_string(parameters) + " parameters; a key holds at most " +
                                            std::to_string(kMaxParameters));
        // An example may give fewer values than the format has parameters, but not more.
        for (const WorkedExample& example : format_.Examples) {
            if (static_cast<int>(example.Values.size()) > parameters)
                parser_.Error(example.Line, "the example gives " + std::to_string(example.Values.size()) +
                                                " values; the format has " + std::to_string(parameters) +
                                                " parameters");
        }
    }

private:
    void CheckSymbols() {
        // Three leading symbol lists are rejected on their own, even when each one parses.
        if (format_.Root.LeadingSymbolTimings().size() == 3)
            parser_.Error(format_.Line, "exactly three symbol lists: neither binary nor base-4 coding");
        // Blank slots are skipped; every other slot must be a timing list.
        for (int i = 0; i < kSymbolSlots; ++i) {
            const std::string list = format_.Root.SymbolTiming(i);
            if (!IsBlank(list) && !TimingListParses(list))
                parser_.Error(format_.Line, "sym" + std::to_string(i) + " is not a timing list: " + list);
        }
        // Bits one digit carries in the coding the encoder picks.
        bitsPerDigit_ = BitsPerDigit(CodingOf(format_.Root));
    }

    // Part ids must be unique across the whole format, not only within one frame. On a duplicate
    // id, parts_ keeps the first part.
    void CollectIds() {
        for (const FrameDraft& frame : format_.Frames) {
            if (!frameIds_.insert(frame.Record.Id()).second)
                parser_.Error(frame.Line, "frame id " + std::to_string(frame.Record.Id()) + " used twice");
            for (const PartDraft& part : frame.Parts) {
                if (!parts_.emplace(part.Record.Id(), &part.Record).second)
                    parser_.Error(part.Line, "part id " + std::to_string(part.Record.Id()) + " used twice");
            }
        }
    }

    // A target of -1 means no link. Any other value must be the id of a different frame of the
    // same format.
    void CheckFrameLink(const FrameDraft& frame, std::int32_t target, const char* what) {
        if (target == -1)
            return;
        if (target == frame.Record.Id() || !frameIds_.count(target))
            parser_.Error(frame.Line, std::string(what) + " names no other frame: " + std::to_string(target));
    }

    void CheckFrame(const FrameDraft& frame) {
        CheckFrameLink(frame, frame.Record.SameAsFrame(), "same");
        CheckFrameLink(frame, frame.Record.InverseOfFrame(), "inverse");
        // Both last-bit patterns are optional and checked only when they are not blank.
        for (const std::string& pattern : {frame.Record.LastZeroTiming(), frame.Record.LastOneTiming()}) {
            if (!IsBlank(pattern) && !TimingListParses(pattern))
                parser_.Error(frame.Line, "last-bit pattern is not a timing list: " + pattern);
        }
    }

    // The part whose content a part sends: the linked one, or the part itself.
    const FormatPart* ContentOf(const FormatPart& part) const {
        // A same link wins over an inverse link. A link to an unknown id returns null;
        // CheckPartLink reports that case on its own.
        const std::int32_t link = part.SameAsPart() >= 0 ? part.SameAsPart() : part.InverseOfPart();
        if (link < 0)
            return &part;
        const auto it = parts_.find(static_cast<std::uint32_t>(link));
        return it == parts_.end() ? nullptr : it->second;
    }

    void CheckPartLink(const PartDraft& part, std::int32_t target, const char* what) {
        if (target == -1)
            return;
        // Any negative value other than -1 is rejected before the unsigned casts, so those casts
        // never see a negative number.
        if (target < 0 || static_cast<std::uint32_t>(target) == part.Record.Id() ||
            !parts_.count(static_cast<std::uint32_t>(target)))
            parser_.Error(part.Line, std::string(what) + " names no other part: " + std::to_string(target));
    }

    void CheckPart(const PartDraft& part) {
        const FormatPart& r = part.Record;
        CheckPartLink(part, r.SameAsPart(), "same");
        CheckPartLink(part, r.InverseOfPart(), "inverse");
        // A fixed part's timing may list alternatives separated by '|', for example
        // "9000,-4500|560", and each alternative must be a timing list.
        if (!r.IsData()) {
            std::vector<std::string> alternatives;
            SplitStrUntrimmed(r.TimingOrDigits(), '|', alternatives);
            if (alternatives.empty())
                parser_.Error(part.Line, "a fixed part needs a timing list");
            for (const std::string& alternative : alternatives) {
                if (!TimingListParses(alternative))
                    parser_.Error(part.Line, "not a timing list: " + alternative);
            }
            return;
        }
        // A part may hold at most 63 bits of digits: with 1 bit per digit that is 63 digits, and
        // with 2 bits per digit it is 63 / 2 = 31.
        const int maxDigits = 63 / bitsPerDigit_;
        const auto digits = r.DigitCount();
        if (!digits || *digits < 1 || *digits > maxDigits) {
            parser_.Error(part.Line, "digits must be a number from 1 to " + std::to_string(maxDigits) +
                                         " in this coding: " + r.TimingOrDigits());
            return;
        }
        if (!r.HasDigitRange())
            return;
        const std::string range = r.DigitRange();
        const FormatPart* content = ContentOf(r);
        // The range is checked against the digit count of the part whose content is sent. If the
        // link dangles or that part has no count, the part's own count is used. With 8 content
        // digits, the range may name digits 0 to 7.
        const int contentDigits = content && content->DigitCount() ? *content->DigitCount() : *digits;
        std::int32_t lo = 0;
        std::int32_t hi = 0;
        if (!ParseRange(range, lo, hi) || lo < 0 || hi >= contentDigits)
            parser_.Error(part.Line,
                          "range must name digits 0 to " + std::to_string(contentDigits - 1) + ": " + range);
    }

    const FormatDraft& format_;
    Parser& parser_;
    // Stays at 1 until CheckSymbols sets it from the format's coding.
    int bitsPerDigit_ = 1;
    std::set<std::int32_t> frameIds_;
    // Points into the draft's part records, keyed by part id; valid while the draft is not
    // changed.
    std::map<std::uint32_t, const FormatPart*> parts_;
};

// Puts the format text and root record on the root node, one child per frame and one grandchild
// per part, in source order. WriteFormat walks this same shape back into lines.
FormatTree BuildTree(const FormatDraft& draft) {
    FormatTree view;
    view.Root().Text = draft.Text;
    view.Root().SetData(draft.Root);
    for (const FrameDraft& frame : draft.Frames) {
        FormatNode& frameNode = view.AddNode(view.Root(), frame.Text);
        frameNode.SetData(frame.Record);
        for (const PartDraft& part : frame.Parts)
            view.AddNode(frameNode, part.Text).SetData(part.Record);
    }
    return view;
}

class SourceReader {
public:
    SourceReader(std::string_view fileName, SourceLibrary& library, std::vector<std::string>& errors)
        : parser_(fileName, errors), library_(library) {}

    // Splits on '\n' only and numbers lines from 1. A final newline adds no empty line.
    // FinishFormat then stores the last format, and a missing library line is reported at the last
    // line number, or at 0 for empty text.
    void Read(std::string_view text) {
        int number = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ReadLine(raw, ++number);
        }
        FinishFormat();
        if (!sawLibrary_)
            parser_.Error(number, "no library line");
    }

private:
    void ReadLine(std::string_view raw, int number) {
        int level = 0;
        while (level < static_cast<int>(raw.size()) && raw[level] == '\t')
            ++level;
        std::string_view rest = TrimBlanks(raw.substr(level));
        // Blank and comment lines are dropped before the indent check, so their indentation is
        // never examined.
        if (rest.empty() || rest.front() == '#')
            return;
        // The first character after the TABs being a blank means blanks were used for indenting,
        // and the line is rejected.
        if (raw.size() > static_cast<std::size_t>(level) && raw[level] == ' ') {
            parser_.Error(number, "indent with TABs, one a level");
            return;
        }
        // A level-2 line that follows an example line is taken as a duration list, without
        // SplitLine, and appended to the most recent example.
        if (level == 2 && inExample_) {
            if (!ParseDurations(rest, current_.Examples.back().Durations))
                parser_.Error(number, "not a list of non-zero durations: " + std::string(rest));
            return;
        }
        SourceLine line;
        line.Number = number;
        line.Level = level;
        std::string problem;
        if (!SplitLine(rest, line, problem)) {
            parser_.Error(number, problem);
            return;
        }
        Dispatch(line);
    }

    void Dispatch(const SourceLine& line) {
        const std::string& k = line.Keyword;
        // A wrong first line is reported once and dropped. Setting sawLibrary_ keeps this error
        // from repeating, but the library's name and check value then keep their defaults.
        const bool first = !sawLibrary_;
        if (first && !(k == "library" && line.Level == 0)) {
            parser_.Error(line.Number, "the first line must be the library line");
            sawLibrary_ = true;
            return;
        }
        // A second library line is not accepted here; it ends in the "outside a format" or
        // "unexpected" error below.
        if (k == "library" && line.Level == 0 && first)
            return ReadLibrary(line);
        if (k == "format" && line.Level == 0)
            return ReadFormat(line);
        if (!inFormat_) {
            parser_.Error(line.Number, "'" + k + "' outside a format");
            return;
        }
        // Every line inside a format other than example durations ends an example's duration
        // block.
        inExample_ = false;
        if (k == "directory" && line.Level == 1)
            return ReadDirectory(line);
        if (k == "frame" && line.Level == 1)
            return ReadFrame(line);
        if (k == "example" && line.Level == 1)
            return ReadExample(line);
        if (k == "part" && line.Level == 2) {
            // A directory or example line clears inFrame_, so parts must follow their frame line
            // directly or follow other parts.
            if (current_.Frames.empty() || !inFrame_) {
                parser_.Error(line.Number, "a part line must follow a frame line");
                return;
            }
            return ReadPart(line);
        }
        parser_.Error(line.Number, "unexpected '" + k + "' at level " + std::to_string(line.Level));
    }

    void ReadLibrary(const SourceLine& line) {
        sawLibrary_ = true;
        Attributes a(line, parser_);
        library_.Name = a.Text("name", ProtocolLibNameCapacity);
        // When check is absent it defaults to 1, which means true; only 0 and 1 are accepted.
        library_.WithCheckValue = a.Number<int>("check", 1, 0, 1) != 0;
        a.CheckAllUsed();
    }

    void ReadFormat(const SourceLine& line) {
        // The previous format is finished first, because current_ is about to be reset for the new
        // one.
        FinishFormat();
        inFormat_ = true;
        inFrame_ = false;
        inExample_ = false;
        current_ = FormatDraft{};
        current_.Line = line.Number;
        Attributes a(line, parser_);
        FormatRoot& r = current_.Root;
        const std::string id = a.Text("id", 7);
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        // The id must be exactly 7 bytes, such as PID0042. A malformed id is reported but still
        // stored.
        if (id.size() != 7 || id.compare(0, 3, "PID") != 0 || !std::all_of(id.begin() + 3, id.end(), isDigit))
            parser_.Error(line.Number, "id must be PID and four digits: " + id);
        r.SetProtocolId(id);
        r.SetName(a.Text("name", 30));
        r.SetCarrierHz(a.Number<std::uint32_t>("carrier", 0, 0, kU32Max));
        // A time unit of 0 is rejected, and an absent unit counts as 1.
        r.SetTimeUnit(a.Number<std::uint16_t>("unit", 1, 1, 65535));
        r.SetLsbFirst(a.Number<std::uint32_t>("lsbfirst", 0, 0, kU32Max));
        for (int i = 0; i < kSymbolSlots; ++i)
            r.SetSymbolTiming(i, a.Text("sym" + std::to_string(i), 20));
        r.SetChipText(a.Text("chiptext", 54));
        // Without a text attribute, the node text is the format name; the writer leaves text out
        // in exactly that case.
        current_.Text = a.Has("text") ? a.Text("text", 0xFFFF) : r.Name();
        a.CheckAllUsed();
    }

    // Each directory line replaces every entry field, so an attribute it does not give falls back
    // to its default even when an earlier directory line set it.
    void ReadDirectory(const SourceLine& line) {
        Attributes a(line, parser_);
        LibraryEntry& e = current_.Entry;
        e.ChipName = a.Text("chip", 31);
        e.EntryText = a.Text("entry", 128);
        e.SelectorFlag = a.Text("selector", 32);
        e.FormatClass = a.Number<std::uint8_t>("class", 0, 0, 4);
        e.EntryValue1 = a.Number<std::uint32_t>("value1", 0, 0, kU32Max);
        e.EntryValue2 = a.Number<std::uint32_t>("value2", 0, 0, kU32Max);
        current_.SourceNumber = a.Number<std::int32_t>("source", 0, kI32Min, kI32Max);
        a.CheckAllUsed();
        // Parts may not follow a directory line, even when a frame came before it.
        inFrame_ = false;
    }

    void ReadFrame(const SourceLine& line) {
        inFrame_ = true;
        FrameDraft frame;
        frame.Line = line.Number;
        Attributes a(line, parser_);
        FormatFrame& r = frame.Record;
        if (!a.Has("id"))
            parser_.Error(line.Number, "a frame needs an id");
        // A missing id has already been reported; 0 is stored in its place.
        r.SetId(a.Number<std::int32_t>("id", 0, kI32Min, kI32Max));
        r.SetName(a.Text("name", 12));
        // The -1 default is the "no link" value that CheckFrameLink skips.
        r.SetSameAsFrame(a.Number<std::int32_t>("same", -1, kI32Min, kI32Max));
        r.SetInverseOfFrame(a.Number<std::int32_t>("inverse", -1, kI32Min, kI32Max));
        r.SetLastZeroTiming(a.Text("last0", 30));
        r.SetLastOneTiming(a.Text("last1", 30));
        r.SetDuration(a.Number<std::int32_t>("duration", 0, kI32Min, kI32Max));
        r.SetPlainLastBit(a.Number<std::uint8_t>("plain", 1, 0, 255));
        r.SetPeriod(a.Number<std::int32_t>("period", 0, kI32Min, kI32Max));
        r.SetIsRepeat(a.Number<std::uint8_t>("repeat", 0, 0, 255));
        frame.Text = a.Has("text") ? a.Text("text", 0xFFFF) : r.Name();
        a.CheckAllUsed();
        current_.Frames.push_back(std::move(frame));
    }

    void ReadPart(const SourceLine& line) {
        PartDraft part;
        part.Line = line.Number;
        Attributes a(line, parser_);
        FormatPart& r = part.Record;
        if (!a.Has("id"))
            parser_.Error(line.Number, "a part needs an id");
        // Exactly one of timing and digits must be given.
        if (a.Has("timing") == a.Has("digits"))
            parser_.Error(line.Number, "a part needs either timing (fixed part) or digits (code field)");
        r.SetId(a.Number<std::uint32_t>("id", 0, 0, kU32Max));
        r.SetName(a.Text("name", 10));
        r.SetIsData(a.Has("digits") ? 1 : 0);
        // Only the chosen attribute is read. When both are given, timing is never used, so
        // CheckAllUsed reports it too.
        r.SetTimingOrDigits(a.Has("digits") ? a.Text("digits", 30) : a.Text("timing", 30));
        r.SetSameAsPart(a.Number<std::int32_t>("same", -1, kI32Min, kI32Max));
        r.SetInverseOfPart(a.Number<std::int32_t>("inverse", -1, kI32Min, kI32Max));
        r.SetDigitRange(a.Text("range", 5));
        r.SetKind(a.Number<std::uint8_t>("kind", 0, 0, 255));
        r.SetValue(a.Number<std::int64_t>("value", 0, std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max()));
        r.SetIsParameter(a.Number<std::uint8_t>("param", 0, 0, 255));
        r.SetFormula(a.Text("formula", 60));
        r.SetDuration(a.Number<std::int32_t>("duration", 0, kI32Min, kI32Max));
        part.Text = a.Has("text") ? a.Text("text", 0xFFFF) : r.Name();
        a.CheckAllUsed();
        // Dispatch has already checked that a frame is open, so Frames is not empty here.
        current_.Frames.back().Parts.push_back(std::move(part));
    }

    void ReadExample(const SourceLine& line) {
        inFrame_ = false;
        inExample_ = true;
        WorkedExample example;
        example.Line = line.Number;
        Attributes a(line, parser_);
        // Without values the text is empty, which gives an empty value list and no error.
        const std::string values = a.Text("values", 0xFFFF);
        if (!ParseValueList(values, example.Values))
            parser_.Error(line.Number, "values must be numbers separated by commas: " + values);
        // An example without repeat counts as 1.
        example.Repeat = a.Number<std::uint8_t>("repeat", 1, 0, 255);
        a.CheckAllUsed();
        current_.Examples.push_back(std::move(example));
    }

    // Does nothing outside a format, so both ReadFormat and the end of Read can call it
    // unconditionally.
    void FinishFormat() {
        if (!inFormat_)
            return;
        inFormat_ = false;
        for (const WorkedExample& example : current_.Examples) {
            if (example.Durations.empty())
                parser_.Error(example.Line, "the example has no durations");
        }
        // The format is stored even after errors; ParseProtocolSource then reports failure through
        // the error count.
        FormatChecker(current_, parser_).Run();
        StoredFormat format;
        format.Entry = current_.Entry;
        format.SourceNumber = current_.SourceNumber;
        format.Tree = BuildTree(current_);
        platform::Bytes blob;
        // The blob is written only to check that the format can be serialized and to measure it;
        // the bytes are then discarded.
        if (!WriteFormatBlob(format.Tree, blob) || blob.size() > MaxFormatBlobSize)
            parser_.Error(current_.Line, "the format's blob exceeds 65535 bytes");
        // Formats, FormatLines and Examples grow together, so the same index refers to the same
        // format in all three.
        library_.Formats.push_back(std::move(format));
        library_.FormatLines.push_back(current_.Line);
        library_.Examples.push_back(std::move(current_.Examples));
    }

    Parser parser_;
    SourceLibrary& library_;
    FormatDraft current_;
    bool sawLibrary_ = false;
    bool inFormat_ = false;
    bool inFrame_ = false;
    bool inExample_ = false;
};

// --- writing ---

std::string Quoted(std::string_view cp936) {
    // Converts the code page 936 bytes back to UTF-8 and escapes quotes and backslashes, the
    // reverse of SplitLine's quoting: a"b becomes "a\"b".
    const QByteArray utf8 = platform::FromCp936(cp936).toUtf8();
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

class LineWriter {
public:
    // The constructor writes the indent and keyword and the destructor ends the line. Each
    // LineWriter is therefore one line, and WriteFormat uses braces to end its lines in order.
    explicit LineWriter(std::string& out, int level, std::string_view keyword) : out_(out) {
        out_.append(static_cast<std::size_t>(level), '\t');
        out_ += keyword;
    }
    ~LineWriter() { out_ += '\n'; }

    template <typename T> void Number(std::string_view key, T value) {
        out_ += ' ';
        out_ += key;
        out_ += '=';
        out_ += std::to_string(value);
    }
    // Leaves the attribute out when it equals the default that the matching Read method falls back
    // to, so reading it back yields the same value.
    template <typename T> void NumberUnless(std::string_view key, T value, T fallback) {
        if (value != fallback)
            Number(key, value);
    }
    void Text(std::string_view key, std::string_view value) {
        out_ += ' ';
        out_ += key;
        out_ += '=';
        out_ += Quoted(value);
    }
    void TextUnlessEmpty(std::string_view key, std::string_view value) {
        if (!value.empty())
            Text(key, value);
    }
    // The node text, when it is not the node's name.
    void NodeText(const std::string& text, const std::string& name) {
        if (text != name)
            Text("text", text);
    }

private:
    std::string& out_;
};

void WriteFrameLine(std::string& out, const FormatNode& node) {
    // A node without a frame record is written as a default frame.
    const FormatFrame frame = node.FrameRecord() ? *node.FrameRecord() : FormatFrame{};
    LineWriter line(out, 1, "frame");
    line.Number("id", frame.Id());
    // The name is written even when empty, unlike the optional texts.
    line.Text("name", frame.Name());
    line.NumberUnless<std::int32_t>("same", frame.SameAsFrame(), -1);
    line.NumberUnless<std::int32_t>("inverse", frame.InverseOfFrame(), -1);
    line.TextUnlessEmpty("last0", frame.LastZeroTiming());
    line.TextUnlessEmpty("last1", frame.LastOneTiming());
    line.NumberUnless<int>("plain", frame.PlainLastBit(), 1);
    line.NumberUnless<std::int32_t>("period", frame.Period(), 0);
    line.NumberUnless<int>("repeat", frame.IsRepeat(), 0);
    line.NumberUnless<std::int32_t>("duration", frame.Duration(), 0);
    line.NodeText(node.Text, frame.Name());
}

void WritePartLine(std::string& out, const FormatNode& node) {
    const FormatPart part = node.PartRecord() ? *node.PartRecord() : FormatPart{};
    LineWriter line(out, 2, "part");
    line.Number("id", part.Id());
    line.Text("name", part.Name());
    // The key chosen by IsData mirrors how ReadPart picks digits or timing.
    line.Text(part.IsData() ? "digits" : "timing", part.TimingOrDigits());
    line.NumberUnless<std::int32_t>("same", part.SameAsPart(), -1);
    line.NumberUnless<std::int32_t>("inverse", part.InverseOfPart(), -1);
    line.TextUnlessEmpty("range", part.DigitRange());
    line.NumberUnless<int>("kind", part.Kind(), 0);
    line.NumberUnless<std::int64_t>("value", part.Value(), 0);
    line.NumberUnless<int>("param", part.IsParameter(), 0);
    line.TextUnlessEmpty("formula", part.Formula());
    line.NumberUnless<std::int32_t>("duration", part.Duration(), 0);
    line.NodeText(node.Text, part.Name());
}

// Writes the format line, then the directory line, then each frame followed by its parts. The
// directory line is written even when all its fields are defaults. Examples are not written.
void WriteFormat(std::string& out, const StoredFormat& format) {
    const FormatNode& rootNode = format.Tree.Root();
    const FormatRoot root = rootNode.RootRecord() ? *rootNode.RootRecord() : FormatRoot{};
    {
        LineWriter line(out, 0, "format");
        line.Text("id", root.ProtocolId());
        line.Text("name", root.Name());
        // Carrier, unit and lsbfirst are always written, even at their defaults.
        line.Number("carrier", root.CarrierHz());
        line.Number("unit", root.TimeUnit());
        line.Number("lsbfirst", root.LsbFirst());
        for (int i = 0; i < kSymbolSlots; ++i)
            line.TextUnlessEmpty("sym" + std::to_string(i), root.SymbolTiming(i));
        line.TextUnlessEmpty("chiptext", root.ChipText());
        line.NodeText(rootNode.Text, root.Name());
    }
    {
        const LibraryEntry& e = format.Entry;
        LineWriter line(out, 1, "directory");
        line.TextUnlessEmpty("chip", e.ChipName);
        line.TextUnlessEmpty("entry", e.EntryText);
        line.TextUnlessEmpty("selector", e.SelectorFlag);
        line.NumberUnless<int>("class", e.FormatClass, 0);
        line.NumberUnless<std::uint32_t>("value1", e.EntryValue1, 0);
        line.NumberUnless<std::uint32_t>("value2", e.EntryValue2, 0);
        line.NumberUnless<std::int32_t>("source", format.SourceNumber, 0);
    }
    // Walks the two-level shape BuildTree creates: frames under the root, parts under each frame.
    for (std::size_t f = 0; f < rootNode.Count(); ++f) {
        const FormatNode& frameNode = *rootNode.Nodes(f);
        WriteFrameLine(out, frameNode);
        for (std::size_t p = 0; p < frameNode.Count(); ++p)
            WritePartLine(out, *frameNode.Nodes(p));
    }
}

} // namespace

bool ParseProtocolSource(std::string_view text, std::string_view fileName, SourceLibrary& library,
                         std::vector<std::string>& errors) {
    // The library is reset first, while earlier entries in errors are kept. Success means this
    // call added no error.
    library = SourceLibrary{};
    const std::size_t before = errors.size();
    SourceReader(fileName, library, errors).Read(text);
    return errors.size() == before;
}

bool ParseProtocolSourceFile(const std::string& path, SourceLibrary& library,
                             std::vector<std::string>& errors) {
    const auto text = platform::ReadFileBytes(QString::fromLocal8Bit(path));
    // On a read failure the library is still reset and exactly one error is added.
    if (!text) {
        library = SourceLibrary{};
        errors.push_back(path + ": cannot be read");
        return false;
    }
    return ParseProtocolSource(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                               path, library, errors);
}

// Writes a header comment, the library line with the given check value, then each format preceded
// by a blank line.
std::string ProtocolSourceText(const LibraryFileContent& content, bool withCheckValue) {
    std::string out = "# Written by the protocol library dump tool.\n";
    {
        LineWriter line(out, 0, "library");
        line.Text("name", content.Name);
        line.Number("check", withCheckValue ? 1 : 0);
    }
    for (const StoredFormat& format : content.Formats) {
        out += '\n';
        WriteFormat(out, format);
    }
    return out;
}

} // namespace protocolsource
