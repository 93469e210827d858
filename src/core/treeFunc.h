#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small stateless routines shared by the format model, the protocol engine and the
// image compilers: list types, timing-list and range parsing, digit text in bases 2
// to 36, bit fields, and the merging of duration lists into runs and periods.
// Texts are code page 936 bytes unless a routine takes a QString.

// A duration list in tenths of a microsecond (positive: mark, zero or negative:
// space), or any list of integers.
using UserStrArray = std::vector<std::int32_t>;
using TStrArray = std::vector<std::string>;
using TKWByteArray = std::vector<std::uint8_t>;
using TIRIntegerArr = std::vector<std::int32_t>;
using TIRWORDArry = std::vector<std::uint16_t>;
using TInt64Arr = std::vector<std::int64_t>;
// One duration list per symbol or literal.
using TWaveGroupData = std::vector<UserStrArray>;

// Timing-list items "x" and "-x": a mark or a space lasting up to the frame period
// inside a fixed part, a plain number anywhere else.
inline constexpr std::int32_t FillMarkValue = 16777215;
inline constexpr std::int32_t FillSpaceValue = -16777215;

// The most items ParseIntList stores and the most parts SplitStr gives.
inline constexpr std::size_t MaxIntListItems = 10240;
inline constexpr std::size_t MaxSplitParts = 1024;

// --- Text and list parsing ---

// Parses items separated by `separator`. A trailing separator is allowed; an empty
// piece in the middle, a blank after a number or a non-number fails. On failure
// (and on more than MaxIntListItems items) `ok` is false and `list` holds
// MaxIntListItems entries: the items parsed so far followed by its former
// entries (zeros where it had none). An empty or blank text empties the list.
void ParseIntList(std::string_view text, char separator, bool& ok, UserStrArray& list);

// Comma-separated items: the number parsed, 0 on failure. A blank text returns 0
// and leaves `list` untouched; otherwise `list` is replaced by ParseIntList's.
int ParseIntListCount(std::string_view text, UserStrArray& list);

// "a-b" or "a": Lo <= Hi. False (Lo and Hi untouched) for anything else.
bool ParseRange(std::string_view text, std::int32_t& lo, std::int32_t& hi);

// Splits the trimmed text at `separator`. Pieces are kept as they are (empty
// pieces in the middle too); the piece after the last separator only when it is
// not blank. A blank text, or one of more than MaxSplitParts parts, gives no parts.
// The byte version never splits a double-byte character.
void SplitStr(std::string_view text, char separator, TStrArray& parts);
void SplitStr(const QString& text, QChar separator, QStringList& parts);

// As SplitStr, but the text is not trimmed first and any number of parts fits.
void SplitStrUntrimmed(std::string_view text, char separator, TStrArray& parts);
void SplitStrUntrimmed(const QString& text, QChar separator, QStringList& parts);

// The text without the spaces and control characters at both ends.
std::string_view TrimBlanks(std::string_view text);
QStringView TrimBlanks(QStringView text);

// True when the text holds nothing but spaces and control characters.
inline bool IsBlank(std::string_view text) {
    return TrimBlanks(text).empty();
}

// The index of the last entry of a list, -1 for an empty one.
inline int High(const UserStrArray& list) {
    return static_cast<int>(list.size()) - 1;
}

// The low byte of a value, as part ids and field widths are stored.
inline std::uint8_t LowByte(std::int64_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Every "(" and ")" replaced by a blank, then trimmed.
std::string StripParens(std::string_view text);

// "pidNNNN" (any case, exactly 7 characters) gives NNNN kept to 16 bits; -1 for
// anything else.
std::int16_t ParsePid(std::string_view text);

// --- Digit text and values (defined for Value >= 0) ---

// Digits of Value in Base (2 to 36), most significant first. Width > 0: exactly
// Width least significant digits, zero-padded; 0: all digits; < 0: all digits but
// the most significant one ("0" when none is left).
std::string IntToBase(int base, int width, std::int64_t value);
// The same digits least significant first.
std::string IntToBaseReversed(int base, int width, std::int64_t value);
// Binary digits padded on the left to Width, or the rightmost Width of them.
std::string IntToBin(int width, std::int64_t value);
// Reads digit text, last character least significant. Characters outside the
// digit alphabet count as -1; digits are not checked against Base.
std::int64_t BaseToInt(std::string_view text, int base);
// The same with the first character least significant.
std::int64_t BaseToIntReversed(std::string_view text, int base);
// Binary text read backwards up to the first character that is no decimal digit;
// each decimal digit is weighted by its power of two.
std::int64_t BinToInt(std::string_view text);
// True when every character is one of the first Base digits (true for "").
bool IsValidInBase(std::string_view text, int base);
// Hexadecimal text wide enough for the low 8 bits of Bits, optionally made even.
std::string IntToHexForBits(int bits, bool evenDigits, std::int64_t value);

// The complement of the low Width bits of Value when doIt, else Value.
std::int32_t InvertBits(std::int32_t value, int width, bool doIt);
std::int64_t InvertBits64(int width, bool doIt, std::int64_t value);
// The Width least significant base-Base digits of Value in reversed order.
std::int64_t ReverseDigits(int width, int base, bool skip, std::int64_t value);
// Digits a to b (range text "a-b", 0 = least significant) of Value written with
// Width base-Base digits; sets Count to b - a + 1. A range that does not parse or
// lies outside the Width digits returns Value and leaves Count untouched.
std::int64_t ExtractBitField(std::string_view range, int width, int base, std::int64_t value, int& count);

// 1: "01", 2: "10", 3: "11", else "00".
std::string BitPairText(int v);
bool TestBit(std::int64_t value, int bit);
// False for a zero divisor.
bool IsMultipleOf(std::int64_t a, std::int64_t b);
// |A - B| < 2.
bool NearlyEqual(double a, double b);

// --- Duration lists ---

// Merges the first Count entries into alternating mark and space runs (a 0 after
// a space starts a mark run). Count 0 leaves `merged` untouched.
void MergeRuns(const UserStrArray& list, int count, UserStrArray& merged);
int MergeRunsCount(const UserStrArray& list, int count);
// Merges from the first mark on, skipping zeros; a final space run is dropped.
void MergeRunsFromFirstMark(const UserStrArray& list, int count, UserStrArray& merged);
// Each mark plus the space after it; a leading space and a final lone mark are
// left out.
void PairPeriods(const UserStrArray& list, UserStrArray& periods);
void PairPeriodsOfRuns(const UserStrArray& list, int count, UserStrArray& periods);
// Sum of the absolute values of entries 0 to n.
std::int64_t SumAbs(const UserStrArray& list, int n);
// The number of entries not counting a final space.
int LastIndexAdjusted(const UserStrArray& list);
void PrependValue(const UserStrArray& list, std::int32_t value, UserStrArray& out);
