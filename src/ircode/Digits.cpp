/*
 * Converts between integers and digit text in bases 2 to 36, and works on bit and digit fields of
 * such values. Reading funnels through DigitsToInt and writing through IntToBase. The reversed,
 * binary, hex and field helpers only choose a digit order, base or width before calling them. The
 * sums run in unsigned 64 bits, so overlong input wraps around rather than overflowing a signed
 * type.
 */
#include "ircode/Digits.h"

#include "ircode/Durations.h"
#include "ircode/TextFields.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view DigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Widths of 64 or more give the full mask, because shifting a 64-bit one by 64 is undefined; width
// 5 gives 0x1F.
std::uint64_t LowBitMask(int width) {
    if (width <= 0)
        return 0;
    if (width >= 64)
        return ~std::uint64_t{0};
    return (std::uint64_t{1} << width) - 1;
}

// Adds each digit value times a rising power of the base, starting from the end that firstIsLeast
// picks. For example, "1F" in base 16, read with the last character least, gives 15 + 1 x 16 = 31.
// A character outside the alphabet adds -1, which in unsigned arithmetic subtracts its weight.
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

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char letter = UpperAscii(c);
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 10 : -1;
}

bool ParseRange(std::string_view text, std::int32_t& lo, std::int32_t& hi) {
    bool ok = false;
    DurationList items;
    ParseIntList(text, '-', ok, items);
    if (!ok || items.empty() || items.size() > 2)
        return false;
    lo = items.front();
    hi = items.back();
    if (hi < lo)
        std::swap(lo, hi);
    return true;
}

std::string IntToBase(int base, int width, std::int64_t value) {
    if (base < 2 || base > static_cast<int>(DigitAlphabet.size()))
        return {};
    std::string digits;
    auto v = static_cast<std::uint64_t>(value);
    // The do-while writes at least one digit, so zero gives "0". Each remainder is put in front,
    // so the most significant digit ends up first.
    do {
        digits.insert(digits.begin(), DigitAlphabet[v % static_cast<std::uint64_t>(base)]);
        v /= static_cast<std::uint64_t>(base);
    } while (v != 0);
    if (width > 0) {
        const auto w = static_cast<std::size_t>(width);
        // Extra digits are cut from the front, so IntToBase(16, 2, 0x1234) gives "34"; missing
        // digits are padded on the left with '0'.
        return digits.size() >= w ? digits.substr(digits.size() - w)
                                  : std::string(w - digits.size(), '0') + digits;
    }
    if (width < 0)
        return digits.size() > 1 ? digits.substr(1) : std::string("0");
    return digits;
}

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

std::int64_t BinToInt(std::string_view text) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[text.size() - 1 - k];
        if (c < '0' || c > '9')
            break;
        // Positions 64 and beyond get weight 0 and add nothing; "12" reads as 2 x 1 + 1 x 2 = 4.
        const std::uint64_t weight = k < 64 ? std::uint64_t{1} << k : 0;
        sum += static_cast<std::uint64_t>(c - '0') * weight;
    }
    return static_cast<std::int64_t>(sum);
}

bool IsValidInBase(std::string_view text, int base) {
    return std::all_of(text.begin(), text.end(), [base](char c) {
        const int digit = DigitValue(c);
        return digit >= 0 && digit < base;
    });
}

int HexDigitsForBits(int bits, bool evenDigits) {
    // Only the low byte of bits counts: 12 bits need 3 digits (4 when made even), and 260 bits
    // read as 4 bits, one digit.
    int digits = ((bits & 0xFF) + 3) / 4;
    if (evenDigits && digits % 2 != 0)
        ++digits;
    return digits;
}

std::string IntToHexForBits(int bits, bool evenDigits, std::int64_t value) {
    return IntToBase(16, HexDigitsForBits(bits, evenDigits), value);
}

std::int32_t InvertBits(std::int32_t value, int width, bool doIt) {
    if (!doIt)
        return value;
    // The width is capped at 32 to fit the 32-bit value; width 8 turns 5 into 250.
    const auto mask = static_cast<std::uint32_t>(LowBitMask(std::min(width, 32)));
    return static_cast<std::int32_t>(~static_cast<std::uint32_t>(value) & mask);
}

std::int64_t InvertBits64(int width, bool doIt, std::int64_t value) {
    if (!doIt)
        return value;
    return static_cast<std::int64_t>(~static_cast<std::uint64_t>(value) & LowBitMask(width));
}

std::int64_t ReverseDigits(int width, int base, bool skip, std::int64_t value) {
    if (skip)
        return value;
    return BaseToInt(IntToBaseReversed(base, width, value), base);
}

std::int64_t ExtractBitField(std::string_view range, int width, int base, std::int64_t value, int& count) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    // Since b >= a >= 0, the test against width - 1 also rejects every width of 0 or less.
    if (!ParseRange(range, a, b) || a < 0 || b > width - 1)
        return value;
    // Digit 0 is the last character of the Width-digit text.
    const std::string digits = IntToBase(base, width, value);
    // IntToBase returns empty text for a base outside 2 to 36, and this check catches that.
    if (digits.size() != static_cast<std::size_t>(width))
        return value;
    count = b - a + 1;
    // Digit b sits at index width - 1 - b. For example, range "4-7", width 8, base 2 and value
    // 0xA5 ("10100101") take "1010", which gives 10 and count 4.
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
    default:
        return "00";
    }
}

bool TestBit(std::int64_t value, int bit) {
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
    return a - 2 < b && b < a + 2;
}
