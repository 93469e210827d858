/*
 * Trims, splits and parses the text fields of a format, for both byte strings and Qt strings.
 * TrimmedBounds and PieceBounds work only with index ranges over a view. SplitInto turns those
 * ranges into strings: it takes std::string_view through the ByteView adapter, or QStringView.
 * Byte text is split with code page 936 in mind, so a trail byte is never taken for a separator.
 */
#include "ircode/TextFields.h"

#include "platform/TextCodec.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Control characters and the space count as blanks when trimming.
unsigned CharCode(char c) {
    return static_cast<unsigned char>(c);
}
unsigned CharCode(QChar c) {
    return c.unicode();
}
template <typename Char> bool IsBlank(Char c) {
    // For QChar this compares the UTF-16 unit, so only U+0000 to U+0020 count as blanks.
    return CharCode(c) <= 0x20;
}

// [begin, end) of the text without leading and trailing blanks.
template <typename View> std::pair<std::size_t, std::size_t> TrimmedBounds(View text) {
    std::size_t begin = 0;
    std::size_t end = static_cast<std::size_t>(text.size());
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return {begin, end};
}

// Pieces of text[begin, end) between separators, as (start, length); the last piece
// only when it is not blank. With `doubleByte`, a byte after a code page 936 lead
// byte belongs to that character and is never taken for a separator.
template <typename View>
std::vector<std::pair<std::size_t, std::size_t>> PieceBounds(View text, std::size_t begin, std::size_t end,
                                                             unsigned separator, bool doubleByte) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t start = begin;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned code = CharCode(text[i]);
        // A lead byte at the last position of the range has no trail byte to skip, so it is
        // examined like any other byte.
        if (doubleByte && platform::IsCp936LeadByte(static_cast<unsigned char>(code)) && i + 1 < end) {
            ++i;
            continue;
        }
        if (code == separator) {
            pieces.emplace_back(start, i - start);
            start = i + 1;
        }
    }
    // Only the test for blankness uses the trimmed last piece; it is stored untrimmed, as the
    // earlier pieces are. Empty middle pieces are kept: "a,,b" gives (0,1), (2,0), (3,1), while
    // "a," gives only (0,1).
    const View last = text.mid(start, end - start);
    const auto [lastBegin, lastEnd] = TrimmedBounds(last);
    if (lastEnd > lastBegin)
        pieces.emplace_back(start, end - start);
    return pieces;
}

// std::string_view with the QStringView spelling of substr, so one splitter serves both.
struct ByteView {
    std::string_view text;
    std::size_t size() const { return text.size(); }
    char operator[](std::size_t i) const { return text[i]; }
    ByteView mid(std::size_t pos, std::size_t n) const { return {text.substr(pos, n)}; }
};

template <typename View, typename Parts>
void SplitInto(View text, unsigned separator, bool trimFirst, std::size_t maxParts, bool doubleByte,
               Parts& parts) {
    parts.clear();
    const auto [trimBegin, trimEnd] = TrimmedBounds(text);
    // Text made only of blanks gives no parts, even for the untrimmed splitters.
    if (trimEnd == trimBegin)
        return;
    const std::size_t begin = trimFirst ? trimBegin : 0;
    const std::size_t end = trimFirst ? trimEnd : static_cast<std::size_t>(text.size());
    const auto pieces = PieceBounds(text, begin, end, separator, doubleByte);
    // With more pieces than allowed, the whole split fails and parts stay empty.
    if (pieces.size() > maxParts)
        return;
    for (const auto& [start, length] : pieces) {
        const auto piece = text.mid(start, length);
        // Byte pieces are copied into std::string; Qt pieces are appended to the QStringList as
        // QString.
        if constexpr (std::is_same_v<View, ByteView>)
            parts.emplace_back(piece.text);
        else
            parts.append(piece.toString());
    }
}

} // namespace

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// A decimal integer: leading blanks and a sign allowed, nothing after the digits.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    std::size_t i = 0;
    // Only spaces and tabs may lead, not the other blanks of IsBlank. Anything after the digits,
    // including a trailing space, rejects the text.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap of 2^31 keeps the accumulation from overflowing on long digit strings. It also
        // lets "-2147483648" through, while "2147483648" is rejected below.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void SplitStr(std::string_view text, char separator, std::vector<std::string>& parts) {
    SplitInto(ByteView{text}, static_cast<unsigned char>(separator), true, MaxSplitParts, true, parts);
}

void SplitStr(const QString& text, QChar separator, QStringList& parts) {
    SplitInto(QStringView(text), separator.unicode(), true, MaxSplitParts, false, parts);
}

void SplitStrUntrimmed(std::string_view text, char separator, std::vector<std::string>& parts) {
    // Every piece holds or follows at least one character, so the text length bounds the piece
    // count and no limit applies here.
    SplitInto(ByteView{text}, static_cast<unsigned char>(separator), false, text.size(), true, parts);
}

void SplitStrUntrimmed(const QString& text, QChar separator, QStringList& parts) {
    // As with the byte version, the length cap never trims the result.
    SplitInto(QStringView(text), separator.unicode(), false, static_cast<std::size_t>(text.size()), false,
              parts);
}

std::string_view TrimBlanks(std::string_view text) {
    const auto [begin, end] = TrimmedBounds(text);
    return text.substr(begin, end - begin);
}

QStringView TrimBlanks(QStringView text) {
    const auto [begin, end] = TrimmedBounds(text);
    return text.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin));
}

std::string StripParens(std::string_view text) {
    std::string out(text);
    // Each parenthesis becomes a space rather than being removed, so "(12)" gives "12" and "a(b)"
    // gives "a b".
    std::replace(out.begin(), out.end(), '(', ' ');
    std::replace(out.begin(), out.end(), ')', ' ');
    return std::string(TrimBlanks(out));
}

std::int16_t ParsePid(std::string_view text) {
    // The text must be exactly "PID", in any case, followed by four characters that ParseInt32
    // accepts. For example, "pid0042" gives 42 and "PID -12" gives -12. Four characters always fit
    // in 16 bits, so the cast below cannot lose digits.
    if (text.size() != 7 || UpperAscii(text[0]) != 'P' || UpperAscii(text[1]) != 'I' ||
        UpperAscii(text[2]) != 'D')
        return -1;
    const auto value = ParseInt32(text.substr(3));
    return value ? static_cast<std::int16_t>(*value) : std::int16_t{-1};
}
