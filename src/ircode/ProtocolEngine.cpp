/*
 * Turns the current format tree into a list of signed durations and labels. SetFormat reads the
 * root's symbol timing lists and derives SymbolCount, SymbolBits and SymbolShape from them. Encode
 * builds the frame sequence, checks that every frame and part in it resolves, then sends each
 * frame part by part: fixed parts from their own timing text, code fields digit by digit from the
 * symbol lists. DurationCount and LabelCount are write positions into Durations and Labels, which
 * keep their storage between encodes. Parts and frames may be sent as a copy or inverse of others,
 * followed through ResolveFrame and ResolvePart.
 */
#include "ircode/ProtocolEngine.h"

#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "ircode/TextFields.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

ProtocolEngine SharedEngine = [] {
    ProtocolEngine engine;
    engine.MaxFrameTries = 2;
    return engine;
}();

namespace {

// Label suffixes, code page 936: a frame sent as a copy or as the inverse of
// another frame, a part sent as a copy or as the inverse of another part.
constexpr std::string_view SameFrameSuffix = "-\xCF\xE0\xCD\xAC\xD6\xA1";    // "-相同帧"
constexpr std::string_view InverseFrameSuffix = "-\xB7\xB4\xC2\xEB\xD6\xA1"; // "-反码帧"
constexpr std::string_view SamePartSuffix = "@\xCD\xAC\xC2\xEB";             // "@同码"
constexpr std::string_view InversePartSuffix = "@\xB7\xB4\xC2\xEB";          // "@反码"

// Characters that end a part reference inside a formula: blanks, parentheses,
// the arithmetic operators and the letters of the word operators (AND, OR, ...).
bool IsReferenceDelimiter(char c) {
    // Digits and the colon are not delimiters, so in "(12:3)+1" the reference reaches from the 1
    // to the 3.
    return std::string_view(" ()*+-ANORanor").find(c) != std::string_view::npos;
}

// A whole decimal number; nothing for any other text.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    std::int64_t value = 0;
    // from_chars accepts a leading minus but not a plus: "-5" gives -5, while "+5", "12a" and "
    // 12" give nothing, because the parse fails or stops before the end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

void ProtocolEngine::SetFormat(FormatTree* format) {
    Format = format;
    // Emptying the parse cache here means timing text cached for the previous format is parsed
    // again.
    parsedCount_ = 0;
    const FormatRoot* root = format != nullptr ? format->RootRecord() : nullptr;
    for (int k = 0; k < FormatRoot::SymbolListSlots; ++k) {
        SymbolList& list = symbolLists_[static_cast<std::size_t>(k)];
        const std::string_view text = root != nullptr ? root->SymbolTimingView(k) : std::string_view();
        list.Set = !IsBlank(text);
        list.Parsed = false;
        // A slot whose text is not blank but does not parse stays Set with empty Items, so
        // HasSymbol is true for it while it sends nothing.
        if (list.Set)
            ParseIntList(text, ',', list.Parsed, list.Items);
        if (!list.Parsed)
            list.Items.clear();
    }
    // With no root or an empty root only SymbolBits is assigned; SymbolCount and SymbolShape keep
    // the values of the format set before.
    if (root == nullptr || format->Root().Count() == 0) {
        SymbolBits = 1;
        return;
    }
    int leading = 0;
    // Counts the consecutive set slots from slot 0. Three leading lists count as two symbols: a
    // third list alone does not make a base-3 code.
    while (leading < FormatRoot::SymbolListSlots && FormatSymbolList(leading).Set)
        ++leading;
    SymbolCount = leading == 3 ? 2 : leading;
    SymbolBits = BitsPerSymbolOf(SymbolCount);
    // With fewer than four symbols the shape is always 2, whatever the timings are.
    if (SymbolCount < 4) {
        SymbolShape = 2;
        return;
    }
    // A list that does not parse counts with the items the failed parse leaves.
    const std::vector<std::string> lists = root->LeadingSymbolTimings();
    std::set<std::int32_t> marks;
    std::set<std::int32_t> spaces;
    for (const std::string& text : lists) {
        bool ok = false;
        DurationList values;
        ParseIntList(text, ',', ok, values);
        // Zero values count as neither marks nor spaces.
        for (std::int32_t v : values) {
            if (v > 0)
                marks.insert(v);
            else if (v < 0)
                spaces.insert(v);
        }
    }
    const bool marksVary = marks.size() > 1;
    const bool spacesVary = spaces.size() > 1;
    // Example: lists "1,-1", "1,-2", "1,-3", "1,-4" have one mark and four spaces, so the shape is
    // 0; if both marks and spaces take more than one value, it is 2.
    SymbolShape = marksVary && spacesVary ? 2 : marksVary ? 1 : 0;
}

bool ProtocolEngine::SetParameterValues(std::span<const std::int64_t> values, bool IncludeKind4) {
    if (Format == nullptr)
        return true;
    std::size_t next = 0;
    // Values go to parameter parts in tree order. Extra values are dropped, and with too few
    // values the later parts keep their old values. The result is true in every case.
    for (FormatNode* node : Format->NodesInTreeOrder()) {
        if (next == values.size())
            break;
        FormatPart* part = node->Level() == 2 ? node->PartRecord() : nullptr;
        if (part != nullptr && part->IsParameterOfFormat(IncludeKind4))
            part->SetValue(values[next++]);
    }
    return true;
}

bool ProtocolEngine::Encode() {
    // Rewinding both positions first means a failed encode leaves no output, rather than the
    // previous one.
    DurationCount = 0;
    LabelCount = 0;
    std::vector<SequencedFrame> sequence;
    bool hasRepeat = false;
    bool hasTail = false;
    if (!BuildSequence(sequence, hasRepeat, hasTail) || !IsEncodable(sequence))
        return false;
    for (std::size_t q = 0; q < sequence.size(); ++q)
        EncodeFrame(*ResolveFrame(*sequence[q].Node), static_cast<int>(q));
    return true;
}

int ProtocolEngine::EncodedLength() const {
    const int runs = MergeRunsCount(Durations, DurationCount);
    if (runs <= 0)
        return runs;
    // The output counts only if it starts with a mark and ends with a space; otherwise it is -1,
    // and a run count of 0 or below is passed on as it is.
    if (Durations[0] >= 0 && Durations[DurationCount - 1] <= 0)
        return runs;
    return -1;
}

std::int32_t ProtocolEngine::EvaluateFormula(const FormatPart& part) {
    if (Format == nullptr)
        return 0;
    std::string formula = part.Formula();
    // Each successful resolve replaces text that contains a colon, so the loop ends. A reference
    // that cannot be resolved makes the whole formula 0.
    while (formula.find(':') != std::string::npos)
        if (!ResolveFirstReference(formula))
            return 0;
    const double result = platform::RoundHalfEven(FormulaValueToNumber(Parser.Calc(formula)));
    // Written as a negated range test so that a NaN result also fails and throws.
    if (!(result >= std::numeric_limits<std::int32_t>::min() &&
          result <= std::numeric_limits<std::int32_t>::max()))
        throw EncodeError("formula result beyond 32 bits: " + part.Formula());
    return static_cast<std::int32_t>(result);
}

bool ProtocolEngine::ResolveFirstReference(std::string& formula) {
    const std::size_t colon = formula.find(':');
    std::size_t leftBegin = colon;
    // Walks left and right from the first colon to the nearest delimiter. In "(12:3)+1" the left
    // side is "12" and the right side is "3".
    while (leftBegin > 0 && !IsReferenceDelimiter(formula[leftBegin - 1]))
        --leftBegin;
    std::size_t rightEnd = colon + 1;
    while (rightEnd < formula.size() && !IsReferenceDelimiter(formula[rightEnd]))
        ++rightEnd;
    const std::string left = StripParens(std::string_view(formula).substr(leftBegin, colon - leftBegin));
    const std::string right = StripParens(std::string_view(formula).substr(colon + 1, rightEnd - colon - 1));
    if (left.empty())
        return false;
    const auto id = ParseWholeNumber(left);
    if (!id)
        throw EncodeError("part reference is not a number: " + left);
    const FormatNode* node = LinkedPart(*id);
    const FormatPart* target = node != nullptr ? node->PartRecord() : nullptr;
    if (target == nullptr)
        return false;

    std::string number;
    if (right.empty()) {
        // With no digit index the whole value is used, read as signed 32 bits: a value of
        // 0xFFFFFFFF gives "-1".
        number = std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(target->Value())));
    } else {
        const auto k = ParseWholeNumber(right);
        if (!k)
            throw EncodeError("digit index is not a number: " + right);
        // Only the digits of the field can be referred to.
        const int digits = FieldDigitCount(*target);
        const int base = Policy.FormulaDigitBase != 0 ? Policy.FormulaDigitBase : SymbolCount;
        if (*k < 0 || *k >= digits || base < 2)
            return false;
        // Digit k counts from the least significant end. Example: value 6, 4 digits, base 2 gives
        // "0110", and k = 1 picks text[2], that is 1.
        const std::string text = IntToBase(base, digits, target->Value());
        number = std::to_string(DigitValue(text[text.size() - 1 - static_cast<std::size_t>(*k)]));
    }
    const std::string reference = left + ":" + right;
    // Replaces the first occurrence of the rebuilt "left:right" text. When that text is not found
    // as written, the reference is not resolved.
    const std::size_t at = formula.find(reference);
    if (at == std::string::npos)
        return false;
    formula.replace(at, reference.size(), number);
    return true;
}

void ProtocolEngine::AddMark(std::int32_t start, std::int32_t end, std::uint8_t level, std::uint8_t ordinal,
                             std::uint8_t bits, std::string_view name, std::int64_t value) {
    // start and end are inclusive duration indexes. From the callers, level 0 marks a frame, 1 a
    // part and 2 a digit.
    WaveLabel label{start, end, level, ordinal, platform::CutCp936(name, kParamNameCapacity), value, bits};
    // Labels past LabelCount are overwritten rather than erased, so the vector can hold entries
    // from an earlier, longer encode.
    if (static_cast<std::size_t>(LabelCount) < Labels.size())
        Labels[static_cast<std::size_t>(LabelCount)] = std::move(label);
    else
        Labels.push_back(std::move(label));
    ++LabelCount;
}

void ProtocolEngine::AppendDuration(std::int64_t microseconds) {
    // A gap noted at a position now being written over is gone.
    while (!FrameGaps.empty() && FrameGaps.back() >= DurationCount)
        FrameGaps.pop_back();
    // Kept to 32 bits like every duration; no format comes near the limit.
    const auto tenths = static_cast<std::int32_t>(microseconds * 10);
    if (static_cast<std::size_t>(DurationCount) < Durations.size())
        Durations[static_cast<std::size_t>(DurationCount)] = tenths;
    else
        Durations.push_back(tenths);
    ++DurationCount;
}

bool ProtocolEngine::BuildSequence(std::vector<SequencedFrame>& sequence, bool& HasRepeat, bool& HasTail) {
    if (Format == nullptr) {
        sequence.clear();
        HasRepeat = false;
        HasTail = false;
        return false;
    }
    // FrameRepeat sets how many times the repeat group appears in the sequence.
    BuildFrameSequence(*Format, FrameRepeat, HasRepeat, HasTail, sequence);
    return true;
}

bool ProtocolEngine::IsEncodable(const std::vector<SequencedFrame>& sequence) {
    if (Format == nullptr || Format->RootRecord() == nullptr)
        return false;
    for (const SequencedFrame& item : sequence) {
        const auto frame = ResolveFrame(*item.Node);
        if (!frame)
            return false;
        // Each part is resolved against its frame as well, so a broken part link rejects the whole
        // sequence before anything is sent.
        for (std::size_t i = 0; i < frame->PartsOf->Count(); ++i)
            if (!ResolvePart(*frame, *frame->PartsOf->Nodes(i)))
                return false;
    }
    return true;
}

std::optional<ProtocolEngine::FrameToSend> ProtocolEngine::ResolveFrame(FormatNode& frame) {
    const FormatFrame* record = frame.FrameRecord();
    if (record == nullptr)
        return std::nullopt;
    FrameToSend result;
    result.Frame = &frame;
    // Frame stays the node being sent, which names the label and takes the duration. PartsOf is
    // the frame whose parts are sent, which is the linked frame for a copy or inverse.
    result.PartsOf = &frame;
    const auto link = FollowedLink(record->SameAsFrame(), record->InverseOfFrame());
    if (!link)
        return result;
    result.Repeats = true;
    result.PartsOf = LinkedFrame(link->Id);
    result.Inverted = link->Inverse;
    // A link to a frame that cannot be found makes the frame unresolvable, and IsEncodable rejects
    // it.
    if (result.PartsOf == nullptr)
        return std::nullopt;
    return result;
}

std::optional<ProtocolEngine::PartToSend> ProtocolEngine::ResolvePart(const FrameToSend& frame,
                                                                      FormatNode& part) {
    const FormatPart* record = part.PartRecord();
    if (record == nullptr)
        return std::nullopt;
    PartToSend result;
    result.Part = &part;
    result.Content = &part;
    result.Inverted = frame.Inverted;
    result.IsLast = part.IsLastChild();
    // FrameRecord supplies the period and last-bit timings. It comes from the linked frame for a
    // copied frame, and from the linked part's parent when a copied frame's part is itself linked.
    const FormatNode* frameOfRecord = frame.Repeats ? frame.PartsOf : frame.Frame;
    if (const auto link = FollowedLink(record->SameAsPart(), record->InverseOfPart())) {
        result.Content = LinkedPart(link->Id);
        if (result.Content == nullptr || result.Content->PartRecord() == nullptr)
            return std::nullopt;
        // Inversion is an exclusive or: an inverse part inside an inverse frame is sent plain.
        result.Inverted = result.Inverted != link->Inverse;
        result.Link = link->Inverse ? PartToSend::Linked::Inverse : PartToSend::Linked::Same;
        if (frame.Repeats)
            frameOfRecord = result.Content->Parent();
    }
    result.FrameRecord = frameOfRecord->FrameRecord();
    if (result.FrameRecord == nullptr)
        return std::nullopt;
    return result;
}

std::string ProtocolEngine::FrameToSend::LabelName() const {
    std::string name = Frame->FrameRecord()->Name();
    if (Repeats)
        name += Inverted ? InverseFrameSuffix : SameFrameSuffix;
    return name;
}

std::string ProtocolEngine::PartToSend::LabelName() const {
    switch (Link) {
    case Linked::Same:
        return Content->PartRecord()->Name() + std::string(SamePartSuffix);
    case Linked::Inverse:
        return Content->PartRecord()->Name() + std::string(InversePartSuffix);
    case Linked::No:
        break;
    }
    return Part->PartRecord()->Name();
}

void ProtocolEngine::EncodeFrame(const FrameToSend& frame, int position) {
    FrameProgress progress;
    // Progress collects the frame's time and the count of code digits sent so far; fill parts and
    // the odd/even symbol choice read them.
    progress.Start = DurationCount;
    for (std::size_t i = 0; i < frame.PartsOf->Count(); ++i) {
        const auto part = ResolvePart(frame, *frame.PartsOf->Nodes(i));
        if (!part)
            continue; // cannot happen for a sequence that IsEncodable accepted
        AccountPart(*part, EncodePart(*part, progress), progress);
    }
    EndFrame(frame, position, progress);
}

std::int64_t ProtocolEngine::EncodePart(const PartToSend& part, const FrameProgress& progress) {
    if (part.Content->PartRecord()->IsData() != 0)
        return EncodeCodeField(part, progress.Digits, FormatCoding());
    return EncodeFixedPart(part, progress.Time);
}

std::int64_t ProtocolEngine::EncodeFixedPart(const PartToSend& part, std::int64_t frameTime) {
    const std::int32_t start = DurationCount;
    std::string timing = part.Content->PartRecord()->TimingOrDigits();
    if (timing.find('|') != std::string::npos) {
        std::vector<std::string> alternatives;
        SplitStr(timing, '|', alternatives);
        // AltIndex persists on the engine and falls back to 0 when the part has fewer alternatives
        // than it names.
        if (AltIndex >= alternatives.size())
            AltIndex = 0;
        timing = alternatives.empty() ? std::string() : alternatives[AltIndex];
    }
    const DurationList* values = ParsedTimingList(timing);
    std::int64_t time = 0;
    if (values != nullptr) {
        // Fixed values are sent as microseconds, without the root's TimeUnit scaling that symbol
        // timings get.
        const std::int64_t period = part.FrameRecord->Period();
        for (const std::int32_t v : *values) {
            std::int64_t sent = v;
            if (v == FillMarkValue || v == FillSpaceValue) {
                // A fill value pads the frame out to its period. Example: period 108000, frame
                // time 67500 and 9000 µs already sent in this part give a fill of 31500; if the
                // frame is already past its period, the fill is 0.
                const std::int64_t fill = std::max<std::int64_t>(period - frameTime - time, 0);
                sent = v == FillMarkValue ? fill : -fill;
            }
            time += sent < 0 ? -sent : sent;
            // Inverting a fixed part swaps its marks and spaces by flipping their signs.
            AppendDuration(part.Inverted ? -sent : sent);
            // Only a fill space that is sent as a space and is longer than 0 is recorded as a
            // frame gap.
            if (v == FillSpaceValue && !part.Inverted && sent < 0)
                FrameGaps.push_back(DurationCount - 1);
        }
        part.Part->PartRecord()->SetDuration(static_cast<std::int32_t>(time));
    }
    // When the timing does not parse, the label still exists but is empty, with end = start - 1.
    AddMark(start, DurationCount - 1, 1, LowByte(part.Part->PartRecord()->Id()), 0, part.LabelName(), 0);
    return time;
}

std::int64_t ProtocolEngine::EncodeCodeField(const PartToSend& part, int digitsBefore, FieldCoding coding) {
    FormatPart& content = *part.Content->PartRecord();
    FormatPart& sentPart = *part.Part->PartRecord();
    if (content.HasFormula())
        content.SetValue(EvaluateFormula(content));
    const int count = FieldDigitCount(content);
    const int base = coding == FieldCoding::Binary ? 2 : coding == FieldCoding::Base4 ? 4 : SymbolCount;
    const int bitsPerDigit = BitsPerDigit(coding);

    // Digits lo..hi (0 = least significant) are sent; a range reaching past the
    // field is cut to its digits, one outside it sends nothing.
    int lo = 0;
    int hi = count - 1;
    if (sentPart.HasDigitRange()) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        // Example: count 8 with range 2..5 sends digits 2 to 5; a range -1..20 is cut to 0..7; a
        // range 9..12 sends nothing.
        if (!ParseRange(sentPart.DigitRange(), a, b) || a > count - 1 || b < 0) {
            hi = -1;
        } else {
            lo = std::max(a, 0);
            hi = std::min(b, count - 1);
        }
    }
    // A base below 2 or above 16 leaves lo > hi, so no digits are sent, but the field label is
    // still added.
    if (base < 2 || base > static_cast<int>(ProtocolEngine::HexDigits.size()))
        hi = lo - 1; // digits beyond F have no symbol
    const std::string digits = hi >= lo ? IntToBase(base, count, content.Value()) : std::string();

    const bool lsbFirst = Format->RootRecord()->LsbFirst() != 0;
    const int sentCount = std::max(hi - lo + 1, 0);
    std::string sentText(static_cast<std::size_t>(sentCount), '0'); // most significant first
    const std::int32_t start = DurationCount;
    std::int64_t time = 0;
    for (int n = 0; n < sentCount; ++n) {
        const int index = lsbFirst ? lo + n : hi - n;
        const int significance = index - lo;
        // digits is most significant first, so index 0 reads its last character. For 0xA5 with 8
        // bits ("10100101"), index 0 is '1'.
        int digit = DigitValue(digits[static_cast<std::size_t>(count - 1 - index)]);
        if (part.Inverted)
            digit = base - 1 - digit;
        // sentText keeps the sent digits most significant first, with inversion applied, so the
        // label's value is what went on air, not the field's value.
        sentText[static_cast<std::size_t>(hi - index)] =
            ProtocolEngine::HexDigits[static_cast<std::size_t>(digit)];
        const std::int32_t digitStart = DurationCount;
        if (coding == FieldCoding::Binary) {
            // Position counts in sending order with LSB first; with MSB first it is count - index,
            // so a range that leaves out the top digits starts after position 1.
            const int position = lsbFirst ? significance + 1 : count - index;
            const bool isLastBit = part.IsLast && n == sentCount - 1;
            time += SendBinaryDigit(digit, position, digitsBefore, isLastBit, part.FrameRecord);
        } else {
            time += SendScaledTiming(Format->RootRecord()->SymbolTimingView(digit));
        }
        AddMark(digitStart, DurationCount - 1, 2, LowByte(significance), 1, DigitLabelName(significance), 0);
    }
    sentPart.SetDuration(static_cast<std::int32_t>(time));
    AddMark(start, DurationCount - 1, 1, LowByte(sentPart.Id()),
            static_cast<std::uint8_t>(sentCount * bitsPerDigit), part.LabelName(), BaseToInt(sentText, base));
    return time;
}

std::int64_t ProtocolEngine::SendBinaryDigit(int digit, int position, int digitsBefore, bool isLastBit,
                                             const FormatFrame* frame) {
    const FormatRoot& root = *Format->RootRecord();
    // The frame's special last-bit timings are used only for the final bit of the frame's last
    // part, and only when PlainLastBit is 0.
    const bool lastBitPattern = isLastBit && frame->PlainLastBit() == 0;
    if (digit == 1) {
        if (root.HasSymbolTiming(3)) {
            // digitsBefore is taken mod 256 before adding. Example: position 2 with 7 earlier
            // digits gives 9, which is odd, so slot 3 is sent. This alternating choice takes
            // priority over the last-bit pattern.
            const bool odd = (position + digitsBefore % 256) % 2 == 1;
            return SendScaledTiming(root.SymbolTimingView(odd ? 3 : 1));
        }
        return lastBitPattern ? SendScaledTiming(frame->LastOneTiming())
                              : SendScaledTiming(root.SymbolTimingView(1));
    }
    return lastBitPattern ? SendScaledTiming(frame->LastZeroTiming())
                          : SendScaledTiming(root.SymbolTimingView(0));
}

void ProtocolEngine::AccountPart(const PartToSend& part, std::int64_t time, FrameProgress& progress) {
    progress.Time += time;
    const FormatPart& content = *part.Content->PartRecord();
    // Only code fields add digits; their full digit count is added even when a digit range sends
    // fewer.
    if (content.IsData() != 0)
        progress.Digits += FieldDigitCount(content);
}

void ProtocolEngine::EndFrame(const FrameToSend& frame, int position, const FrameProgress& progress) {
    frame.Frame->FrameRecord()->SetDuration(static_cast<std::int32_t>(progress.Time));
    // The frame label's ordinal is the frame's index in the sequence, cut to its low byte.
    AddMark(progress.Start, DurationCount - 1, 0, LowByte(position), 0, frame.LabelName(), 0);
}

FieldCoding CodingOf(const FormatRoot& root) {
    // Slot 4 takes priority: a set slot 4 means radix coding at 4 bits per digit, whatever slot 2
    // holds.
    if (root.HasSymbolTiming(4))
        return FieldCoding::Radix;
    if (root.HasSymbolTiming(2))
        return FieldCoding::Base4;
    return FieldCoding::Binary;
}

int BitsPerDigit(FieldCoding coding) {
    return coding == FieldCoding::Radix ? 4 : coding == FieldCoding::Base4 ? 2 : 1;
}

FieldCoding ProtocolEngine::FormatCoding() const {
    const FormatRoot* root = Format != nullptr ? Format->RootRecord() : nullptr;
    return root != nullptr ? CodingOf(*root) : FieldCoding::Binary;
}

const DurationList* ProtocolEngine::ParsedTimingList(std::string_view timing) {
    // A linear search on the exact text. Failed parses are cached too, so they return null again
    // without parsing.
    for (std::size_t i = 0; i < parsedCount_; ++i) {
        const ParsedTiming& parsed = parsedTimings_[i];
        if (parsed.Text == timing)
            return parsed.Ok ? &parsed.Values : nullptr;
    }
    // A format has few lists; SetFormat starts afresh, and so does an engine
    // whose format's lists keep changing. Entries keep their storage.
    constexpr std::size_t mostKept = 64;
    // At 64 entries the cache starts over from slot 0; the old entries are overwritten one by one
    // and keep their allocated storage.
    if (parsedCount_ == mostKept)
        parsedCount_ = 0;
    if (parsedCount_ == parsedTimings_.size())
        parsedTimings_.emplace_back();
    ParsedTiming& parsed = parsedTimings_[parsedCount_++];
    parsed.Text = timing;
    ParseIntList(timing, ',', parsed.Ok, parsed.Values);
    return parsed.Ok ? &parsed.Values : nullptr;
}

std::int64_t ProtocolEngine::SendScaledTiming(std::string_view timing) {
    const DurationList* values = ParsedTimingList(timing);
    return values != nullptr ? SendScaledValues(*values) : 0;
}

std::int64_t ProtocolEngine::SendScaledValues(std::span<const std::int32_t> values) {
    const std::int64_t unit = Format->RootRecord()->TimeUnit();
    std::int64_t time = 0;
    for (const std::int32_t v : values) {
        // Example: a unit of 560 and a value of -3 give -1680 µs, a space, which is stored as
        // -16800.
        const std::int64_t microseconds = v * unit;
        time += microseconds < 0 ? -microseconds : microseconds;
        AppendDuration(microseconds);
    }
    return time;
}

FormatNode* ProtocolEngine::LinkedFrame(std::int32_t id) {
    // When Policy.Nodes is not empty, it is searched for links instead of the format tree.
    return Policy.Nodes.empty() ? FindFormatFrame(id, *Format) : FindFrameNode(id, Policy.Nodes);
}

FormatNode* ProtocolEngine::LinkedPart(std::int64_t id) {
    return Policy.Nodes.empty() ? FindFormatPart(id, *Format) : FindPartNode(id, Policy.Nodes);
}

std::string ProtocolEngine::DigitLabelName(int significance) {
    std::string name(1, 'D');
    // Digit labels are "D" followed by the significance within the sent range, for example "D0"
    // for the first sent digit.
    name += std::to_string(significance);
    return name;
}

int ProtocolEngine::FieldDigitCount(const FormatPart& part) {
    const std::optional<int> count = part.DigitCount();
    // A missing count, or one outside 0 to MaxFieldDigits, throws; a count of 0 is allowed and
    // sends no digits.
    if (!count || *count < 0 || *count > MaxFieldDigits)
        throw EncodeError("digit count of part " + std::to_string(part.Id()) + " is not a number from 0 to " +
                          std::to_string(MaxFieldDigits));
    return *count;
}
