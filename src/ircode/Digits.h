#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Values as digit text in bases 2 to 36, bit fields and digit ranges of the
// code fields of a format. The digit routines are defined for values >= 0.

// "a-b" or "a": Lo <= Hi. False (Lo and Hi untouched) for anything else.
bool ParseRange(std::string_view text, std::int32_t& lo, std::int32_t& hi);

// The low byte of a value, as part ids and field widths are stored.
inline std::uint8_t LowByte(std::int64_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The value of a digit character 0 to 9 or A to Z (any case); -1 for any other.
int DigitValue(char c);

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
// The number of digits IntToHexForBits gives at least.
int HexDigitsForBits(int bits, bool evenDigits);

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
