/*
 * Parses separated integer lists and ranges, splits byte or Qt text on a separator, converts
 * integers to and from digit text in bases 2 to 36, and reshapes signed duration lists, where
 * entries above 0 are marks, into merged runs and mark-plus-space pair periods. Both splitters go
 * through TrimmedBounds, PieceBounds and SplitInto, with ByteView giving byte text the QStringView
 * interface. All run merging goes through BuildRuns. ParseRange is built on ParseIntList,
 * ExtractBitField on ParseRange, IntToBase and BaseToInt, and PairPeriodsOfRuns on MergeRuns then
 * PairPeriods. No state is kept between calls.
 */
#include "core/treeFunc.h"

#include "platform/TextCodec.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// A digit's value is its position here, so bases above 36 have no digits; DigitValue uppercases
// first, so 'a' and 'A' both read as 10.
constexpr std::string_view DigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Control characters and the space count as blanks when trimming.
unsigned CharCode(char c) {
    // Casting through unsigned char makes bytes from 0x80 up compare as high codes, so double-byte
    // text is never trimmed as blanks.
    return static_cast<unsigned char>(c);
}
unsigned CharCode(QChar c) {
    return c.unicode();
}
template <typename Char> bool IsBlank(Char c) {
    return CharCode(c) <= 0x20;
}

// [begin, end) of the text without leading and trailing blanks.
template <typename View> std::pair<std::size_t, std::size_t> TrimmedBounds(View text) {
    std::size_t begin = 0;
    std::size_t end = static_cast<std::size_t>(text.size());
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    // This loop stops at begin, so an all-blank text gives begin == end rather than a reversed
    // range.
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return {begin, end};
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Position of the character in the digit alphabet, -1 when it has none.
int DigitValue(char c) {
    const std::size_t pos = DigitAlphabet.find(UpperAscii(c));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// A decimal integer: leading blanks and a sign allowed, nothing after the digits.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    // Only spaces and tabs are skipped here, and nothing may follow the digits, so " 12" parses
    // but "12 " gives nullopt.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign or blanks with no digit after them are not a number.
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Stopping at INT32_MAX + 1 keeps the 64-bit magnitude from overflowing on long digit
        // strings while still letting "-2147483648" through.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // A positive 2147483648 passed the magnitude test and is rejected here.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// One timing-list item: "x" and "-x" are the fill values, anything else a number.
std::optional<std::int32_t> ParseListItem(std::string_view piece) {
    if (piece == "x" || piece == "X")
        return FillMarkValue;
    if (piece == "-x" || piece == "-X")
        return FillSpaceValue;
    return ParseInt32(piece);
}

// Pieces of text[begin, end) between separators, as (start, length); the last piece
// only when it is not blank. With `doubleByte`, a byte after a code page 936 lead
// byte belongs to that character and is never taken for a separator.
template <typename View>
std::vector<std::pair<std::size_t, std::size_t>> PieceBounds(View text, std::size_t begin, std::size_t end,
                                                             unsigned separator, bool doubleByte) {
    // Empty pieces between separators are kept, as in "a,,b" giving "a", "", "b", while a blank
    // last piece is dropped, as in "a,b, " giving only "a" and "b". Kept pieces are not trimmed.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t start = begin;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned code = CharCode(text[i]);
        // A lead byte takes the next byte only when that byte lies inside the range; a lead byte
        // at the very end is tested as a separator itself.
        if (doubleByte && platform::IsCp936LeadByte(static_cast<unsigned char>(code)) && i + 1 < end) {
            ++i;
            continue;
        }
        if (code == separator) {
            pieces.emplace_back(start, i - start);
            start = i + 1;
        }
    }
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
    // The parts are cleared first, so each early return below leaves an empty result.
    parts.clear();
    const auto [trimBegin, trimEnd] = TrimmedBounds(text);
    if (trimEnd == trimBegin)
        return;
    // Without trimFirst, outer blanks stay in the first and last pieces; an all-blank text still
    // gives no parts.
    const std::size_t begin = trimFirst ? trimBegin : 0;
    const std::size_t end = trimFirst ? trimEnd : static_cast<std::size_t>(text.size());
    const auto pieces = PieceBounds(text, begin, end, separator, doubleByte);
    // Too many pieces give no parts at all rather than the first maxParts.
    if (pieces.size() > maxParts)
        return;
    for (const auto& [start, length] : pieces) {
        const auto piece = text.mid(start, length);
        if constexpr (std::is_same_v<View, ByteView>)
            parts.emplace_back(piece.text);
        else
            parts.append(piece.toString());
    }
}

// Runs and pair periods are summed in 64 bits and saturated to the int32 range.
std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A negative count becomes 0 and one past the end becomes the list size.
int ClampCount(const UserStrArray& list, int count) {
    return std::clamp(count, 0, static_cast<int>(list.size()));
}

// Alternating mark and space runs of list[first, end), the last run included. A run
// is a mark run when its first entry is > 0; after that the kind alternates, so a
// 0 following a space opens a mark run of length 0.
UserStrArray BuildRuns(const UserStrArray& list, int first, int end, bool skipZeros) {
    // Requires first < end, both inside the list, because list[first] is read unconditionally.
    // Example {5, 3, -2, -4, 6} gives {8, -6, 6}. A 0 after a mark starts a space run of length 0:
    // {4, 0, 2} gives {4, 0, 2}.
    UserStrArray runs;
    std::int64_t run = list[first];
    bool mark = run > 0;
    for (int i = first + 1; i < end; ++i) {
        const std::int32_t e = list[i];
        if (skipZeros && e == 0)
            continue;
        if (mark ? e > 0 : e < 0) {
            run += e;
        } else {
            runs.push_back(ClampToInt32(run));
            run = e;
            mark = !mark;
        }
    }
    runs.push_back(ClampToInt32(run));
    return runs;
}

// Shifting a 64-bit value by 64 is undefined, so full width has its own branch; width 3 gives
// binary 111.
std::uint64_t LowBitMask(int width) {
    if (width <= 0)
        return 0;
    if (width >= 64)
        return ~std::uint64_t{0};
    return (std::uint64_t{1} << width) - 1;
}

// The unsigned sum wraps instead of overflowing. With firstIsLeast false, "1A" in base 16 is 10 *
// 1 + 1 * 16 = 26.
std::int64_t DigitsToInt(std::string_view text, int base, bool firstIsLeast) {
    std::uint64_t sum = 0;
    std::uint64_t weight = 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = firstIsLeast ? text[k] : text[text.size() - 1 - k];
        sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(DigitValue(c))) * weight;
        weight *= static_cast<std::uint64_t>(base);
    }
    return static_cast<std::int64_t>(sum);
}

} // namespace

void ParseIntList(std::string_view text, char separator, bool& ok, UserStrArray& list) {
    // ok stays false on every early return; blank text also empties the list.
    ok = false;
    if (TrimBlanks(text).empty()) {
        list.clear();
        return;
    }
    // Items overwrite the list's entries from the start; only a failure fills it
    // up to the full capacity, keeping its entries after the items stored.
    std::size_t stored = 0;
    auto store = [&](std::string_view piece) {
        const auto value = ParseListItem(piece);
        if (!value || stored == MaxIntListItems) {
            list.resize(MaxIntListItems);
            return false;
        }
        if (stored < list.size())
            list[stored] = *value;
        else
            list.push_back(*value);
        ++stored;
        return true;
    };
    std::size_t pos = 0;
    // Examples: "1,2," gives {1, 2} because the blank rest is skipped; "3,,4" fails, since the
    // empty piece ends the loop and ",4" is then parsed as one number.
    for (std::size_t found; (found = text.find(separator, pos)) != std::string_view::npos; pos = found + 1) {
        const std::string_view piece = text.substr(pos, found - pos);
        if (TrimBlanks(piece).empty())
            break; // the rest of the text, separator included, becomes the last piece
        if (!store(piece))
            return;
    }
    const std::string_view rest = text.substr(pos);
    if (!TrimBlanks(rest).empty() && !store(rest))
        return;
    // Dropping entries past the stored items removes values left over from the list's earlier
    // contents.
    list.resize(stored);
    ok = true;
}

int ParseIntListCount(std::string_view text, UserStrArray& list) {
    if (TrimBlanks(text).empty())
        return 0;
    bool ok = false;
    // Parsing into a fresh array means that on failure `list` receives the full-capacity array
    // from ParseIntList and 0 is returned; blank text leaves `list` unchanged.
    UserStrArray parsed;
    ParseIntList(text, ',', ok, parsed);
    list = std::move(parsed);
    return ok ? static_cast<int>(list.size()) : 0;
}

// "3-7" and "7-3" both give 3 and 7, and "5" gives 5 and 5. A negative bound cannot be written:
// "-3-5" starts with an empty piece, so the rest "-3-5" is parsed as one number and fails.
bool ParseRange(std::string_view text, std::int32_t& lo, std::int32_t& hi) {
    bool ok = false;
    UserStrArray items;
    ParseIntList(text, '-', ok, items);
    if (!ok || items.empty() || items.size() > 2)
        return false;
    lo = items.front();
    hi = items.back();
    if (hi < lo)
        std::swap(lo, hi);
    return true;
}

void SplitStr(std::string_view text, char separator, TStrArray& parts) {
    // Byte text is trimmed, capped at MaxSplitParts pieces, and read as code page 936 so a trail
    // byte equal to the separator does not split a character.
    SplitInto(ByteView{text}, static_cast<unsigned char>(separator), true, MaxSplitParts, true, parts);
}

void SplitStr(const QString& text, QChar separator, QStringList& parts) {
    SplitInto(QStringView(text), separator.unicode(), true, MaxSplitParts, false, parts);
}

void SplitStrUntrimmed(std::string_view text, char separator, TStrArray& parts) {
    // The limit is the text length, which the piece count can never exceed, so the untrimmed
    // splits have no cap.
    SplitInto(ByteView{text}, static_cast<unsigned char>(separator), false, text.size(), true, parts);
}

void SplitStrUntrimmed(const QString& text, QChar separator, QStringList& parts) {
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

// Each parenthesis becomes a space before trimming, so "(12)" gives "12" and "a(b)c" gives "a b
// c".
std::string StripParens(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '(', ' ');
    std::replace(out.begin(), out.end(), ')', ' ');
    return std::string(TrimBlanks(out));
}

// Needs exactly seven characters with "PID" in any case; the four characters after it are parsed
// as a decimal, so "PID0043" gives 43.
std::int16_t ParsePid(std::string_view text) {
    if (text.size() != 7 || UpperAscii(text[0]) != 'P' || UpperAscii(text[1]) != 'I' ||
        UpperAscii(text[2]) != 'D')
        return -1;
    const auto value = ParseInt32(text.substr(3));
    return value ? static_cast<std::int16_t>(*value) : std::int16_t{-1};
}

// The value is read as unsigned, so negative values give their two's-complement digits. A positive
// width keeps the last width digits or pads with zeros: base 16, width 2 gives "A3" for 0x1A3 and
// "05" for 5. A negative width drops the leading digit, and a single digit becomes "0". A base
// outside 2 to 36 gives an empty string.
std::string IntToBase(int base, int width, std::int64_t value) {
    if (base < 2 || base > static_cast<int>(DigitAlphabet.size()))
        return {};
    std::string digits;
    auto v = static_cast<std::uint64_t>(value);
    do {
        digits.insert(digits.begin(), DigitAlphabet[v % static_cast<std::uint64_t>(base)]);
        v /= static_cast<std::uint64_t>(base);
    } while (v != 0);
    if (width > 0) {
        const auto w = static_cast<std::size_t>(width);
        return digits.size() >= w ? digits.substr(digits.size() - w)
                                  : std::string(w - digits.size(), '0') + digits;
    }
    if (width < 0)
        return digits.size() > 1 ? digits.substr(1) : std::string("0");
    return digits;
}

// The reversal happens after padding, so base 2, width 4, value 5 gives "0101" and then "1010".
std::string IntToBaseReversed(int base, int width, std::int64_t value) {
    std::string digits = IntToBase(base, width, value);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string IntToBin(int width, std::int64_t value) {
    if (width <= 0)
        return {};
    return IntToBase(2, width, value);
}

std::int64_t BaseToInt(std::string_view text, int base) {
    return DigitsToInt(text, base, false);
}

std::int64_t BaseToIntReversed(std::string_view text, int base) {
    return DigitsToInt(text, base, true);
}

// Reads from the last character and stops at the first non-digit, so "x11" gives 3. Positions from
// 64 on weigh 0 instead of shifting out of range.
std::int64_t BinToInt(std::string_view text) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[text.size() - 1 - k];
        if (c < '0' || c > '9')
            break;
        const std::uint64_t weight = k < 64 ? std::uint64_t{1} << k : 0;
        sum += static_cast<std::uint64_t>(c - '0') * weight;
    }
    return static_cast<std::int64_t>(sum);
}

bool IsValidInBase(std::string_view text, int base) {
    // An empty text passes for every base.
    return std::all_of(text.begin(), text.end(), [base](char c) {
        const int digit = DigitValue(c);
        return digit >= 0 && digit < base;
    });
}

std::string IntToHexForBits(int bits, bool evenDigits, std::int64_t value) {
    // Only the low byte of bits counts. With 12 bits there are 3 digits, or 4 with evenDigits, so
    // 0xABC gives "0ABC".
    int digits = ((bits & 0xFF) + 3) / 4;
    if (evenDigits && digits % 2 != 0)
        ++digits;
    return IntToBase(16, digits, value);
}

std::int32_t InvertBits(std::int32_t value, int width, bool doIt) {
    if (!doIt)
        return value;
    // Bits above the width are cleared, not kept: width 8 turns 0x1234 into ~0x34 & 0xFF = 0xCB.
    // Widths over 32 use the full 32-bit mask.
    const auto mask = static_cast<std::uint32_t>(LowBitMask(std::min(width, 32)));
    return static_cast<std::int32_t>(~static_cast<std::uint32_t>(value) & mask);
}

std::int64_t InvertBits64(int width, bool doIt, std::int64_t value) {
    if (!doIt)
        return value;
    return static_cast<std::int64_t>(~static_cast<std::uint64_t>(value) & LowBitMask(width));
}

std::int64_t ReverseDigits(int width, int base, bool skip, std::int64_t value) {
    // The flag here skips the reversal when true, unlike doIt in InvertBits. Base 2, width 4,
    // value 1 gives "0001", reversed "1000", which is 8.
    if (skip)
        return value;
    return BaseToInt(IntToBaseReversed(base, width, value), base);
}

std::int64_t ExtractBitField(std::string_view range, int width, int base, std::int64_t value, int& count) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    // Digits are counted from the least significant one. Width 8, base 2, value 10110100, range
    // "2-4": the slice starts at 8 - 1 - 4 = 3 and reads "101", so the result is 5 and count is 3.
    // On any failure the value is returned and count is left untouched.
    if (!ParseRange(range, a, b) || a < 0 || b > width - 1)
        return value;
    // Digit 0 is the last character of the Width-digit text.
    const std::string digits = IntToBase(base, width, value);
    // With a positive width IntToBase returns exactly width digits, so only a base outside 2 to 36
    // gives a different length here.
    if (digits.size() != static_cast<std::size_t>(width))
        return value;
    count = b - a + 1;
    return BaseToInt(std::string_view(digits).substr(static_cast<std::size_t>(width - 1 - b),
                                                     static_cast<std::size_t>(count)),
                     base);
}

std::string BitPairText(int v) {
    switch (v) {
    case 1:
        return "01";
    case 2:
        return "10";
    case 3:
        return "11";
    // Values outside 1 to 3 all give "00".
    default:
        return "00";
    }
}

bool TestBit(std::int64_t value, int bit) {
    // Positions outside 0 to 63 read as unset rather than shifting out of range.
    if (bit < 0 || bit > 63)
        return false;
    return ((static_cast<std::uint64_t>(value) >> bit) & 1) == 1;
}

bool IsMultipleOf(std::int64_t a, std::int64_t b) {
    if (b == 0)
        return false;
    if (b == -1) // INT64_MIN % -1 overflows; every number is a multiple of -1
        return true;
    return a % b == 0;
}

bool NearlyEqual(double a, double b) {
    // The test is strict: 10 and 11.9 are nearly equal, 10 and 12 are not.
    return a - 2 < b && b < a + 2;
}

void MergeRuns(const UserStrArray& list, int count, UserStrArray& merged) {
    count = ClampCount(list, count);
    // A zero count leaves `merged` as it was instead of clearing it.
    if (count == 0)
        return;
    merged = BuildRuns(list, 0, count, false);
}

int MergeRunsCount(const UserStrArray& list, int count) {
    count = ClampCount(list, count);
    // The runs are built only to count them.
    return count == 0 ? 0 : static_cast<int>(BuildRuns(list, 0, count, false).size());
}

void MergeRunsFromFirstMark(const UserStrArray& list, int count, UserStrArray& merged) {
    count = ClampCount(list, count);
    if (count == 0)
        return;
    const auto firstMark =
        std::find_if(list.begin(), list.begin() + count, [](std::int32_t e) { return e > 0; });
    // Leading spaces are skipped; with no mark in range the runs start at 0.
    const int first = firstMark == list.begin() + count ? 0 : static_cast<int>(firstMark - list.begin());
    // Zeros are dropped here so they never split a run, and a final space run is removed. {-3, 5,
    // 0, 2, -4} gives {7}, and a list without marks gives an empty result.
    UserStrArray runs = BuildRuns(list, first, count, true);
    if (runs.back() < 0)
        runs.pop_back();
    merged = std::move(runs);
}

void PairPeriods(const UserStrArray& list, UserStrArray& periods) {
    periods.clear();
    const int n = static_cast<int>(list.size()) - 1;
    if (n <= 0)
        return;
    // s skips a leading space. m counts the entries from s to the end, leaving out a final mark,
    // so each period is the absolute sum of two neighbouring entries. Examples: {5, -3, 4, -2, 6}
    // and {-1, 5, -3, 4, -2} both give {8, 6}.
    const int s = list[0] < 0 ? 1 : 0;
    const int m = n + (list[n] <= 0 ? 1 : 0) - s;
    if (m <= 1)
        return;
    periods.resize(static_cast<std::size_t>(m / 2));
    for (int i = 0; i < m / 2; ++i) {
        const std::int64_t mark = list[2 * i + s];
        const std::int64_t space = list[2 * i + s + 1];
        periods[i] = ClampToInt32(std::abs(mark) + std::abs(space));
    }
}

void PairPeriodsOfRuns(const UserStrArray& list, int count, UserStrArray& periods) {
    UserStrArray runs;
    // Merging first makes several same-sign entries count as one run; a zero count leaves runs
    // empty, so the periods come out cleared.
    MergeRuns(list, count, runs);
    PairPeriods(runs, periods);
}

std::int64_t SumAbs(const UserStrArray& list, int n) {
    // Sums entries 0 to n inclusive, so n = 2 adds three entries; n below 0 gives 0.
    const int last = std::min(n, static_cast<int>(list.size()) - 1);
    std::int64_t sum = 0;
    for (int i = 0; i <= last; ++i)
        sum += std::abs(std::int64_t{list[i]});
    return sum;
}

int LastIndexAdjusted(const UserStrArray& list) {
    if (list.empty())
        return 0;
    const int length = static_cast<int>(list.size());
    // A trailing space is not counted: {5, -3} gives 1 and {5, -3, 4} gives 3.
    return list.back() < 0 ? length - 1 : length;
}

void PrependValue(const UserStrArray& list, std::int32_t value, UserStrArray& out) {
    // Building a separate array lets `out` be the same object as `list`.
    UserStrArray result;
    result.reserve(list.size() + 1);
    result.push_back(value);
    result.insert(result.end(), list.begin(), list.end());
    out = std::move(result);
}
