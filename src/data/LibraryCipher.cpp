#include "data/LibraryCipher.h"

#include "data/AppGlobals.h"
#include "ircode/Digits.h"
#include "ircode/TextFields.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// The constants of the library check value. They guard no secret and grant no
// access: they only mark a library as written for this program. Every place
// that computes a check value must use these same values, and every library
// written with them carries check values that depend on them, so they are part
// of the file format and stay constants rather than settings.
constexpr char kCheckPassword[] = "QuzProtoLib"; // 11 characters
constexpr std::int32_t kCheckMultKey = 0x2F6B19C5;
constexpr std::int32_t kCheckAddKey = 0x5D3A7E21;
constexpr std::uint32_t kGeneratorMultiplier = 1664525u;
constexpr std::uint32_t kGeneratorIncrement = 1013904223u;

// Defaults of a fresh cipher object; every use in the program replaces them.
constexpr char kDefaultPassword[] = "default";
constexpr std::int32_t kDefaultMultKey = 0x0019660D;
constexpr std::int32_t kDefaultAddKey = 0x3C6EF35F;

constexpr std::size_t kPasswordLength = 12;
constexpr std::size_t kBlockSize = 32768;

// 32-bit linear congruential generator; a draw below m is the upper half of
// the 64-bit product of the new state and m.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Below(std::uint32_t m) {
        state_ = state_ * kGeneratorMultiplier + kGeneratorIncrement;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * m) >> 32);
    }

private:
    std::uint32_t state_;
};

// Characters first..first+3 of the password as a little-endian word, missing
// characters as 0.
std::uint32_t PasswordWord(const std::string& password, std::size_t first) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (first + i < password.size())
            word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(password[first + i])) << (8 * i);
    }
    return word;
}

std::uint8_t XorOfBytes(std::uint32_t w) {
    return static_cast<std::uint8_t>(w ^ (w >> 8) ^ (w >> 16) ^ (w >> 24));
}

// The cipher with the fixed check keys.
LibraryCipher CheckCipher() {
    LibraryCipher cipher;
    cipher.SetMultKey(kCheckMultKey);
    cipher.SetPassword(kCheckPassword);
    cipher.SetAddKey(kCheckAddKey);
    return cipher;
}

} // namespace

LibraryCipher::LibraryCipher()
    : password_(kDefaultPassword), multKey_(kDefaultMultKey), addKey_(kDefaultAddKey) {}

void LibraryCipher::SetPassword(std::string_view password) {
    password_ = std::string(password.substr(0, kPasswordLength));
}

void LibraryCipher::SetMultKey(std::int32_t value) {
    if (value == 0) {
        multKey_ = 1;
        throw std::invalid_argument("LibraryCipher.MultKey is too big");
    }
    multKey_ = value;
}

void LibraryCipher::SetAddKey(std::int32_t value) {
    if (value == 0) {
        addKey_ = 1;
        throw std::invalid_argument("LibraryCipher.AddKey is too big");
    }
    addKey_ = value;
}

std::string LibraryCipher::EncipherString(std::string_view text) const {
    // Characters 1-4, 5-8 and 9-12 of the password; a short password leaves the
    // later words 0.
    const std::uint32_t w1 = PasswordWord(password_, 0);
    std::uint32_t w2 = PasswordWord(password_, 4);
    const std::uint32_t w3 = PasswordWord(password_, 8);
    const std::uint32_t mult = static_cast<std::uint32_t>(multKey_);
    const std::uint32_t add = static_cast<std::uint32_t>(addKey_);
    Generator generator(w1);

    std::string out(text);
    std::vector<std::uint32_t> targets;
    for (std::size_t start = 0; start < out.size(); start += kBlockSize) {
        const std::size_t n = std::min(kBlockSize, out.size() - start);
        char* block = out.data() + start;
        targets.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            targets[i] = generator.Below(static_cast<std::uint32_t>(n - 1));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t r = static_cast<std::uint8_t>(generator.Below(255));
            const std::uint8_t c = static_cast<std::uint8_t>(block[i]) ^ XorOfBytes(w2) ^ r;
            block[i] = static_cast<char>(c);
            w2 = (c + w2 + w3) * mult + add;
        }
        for (std::size_t i = 0; i < n; ++i)
            std::swap(block[i], block[targets[i]]);
    }
    return out;
}

std::string CryptStringToHex(std::string_view text) {
    std::string hex;
    StrToHexStr(CheckCipher().EncipherString(text), hex);
    return hex;
}

std::int32_t LibraryCheckValue(std::int32_t count, std::int32_t magic, std::string_view name,
                               std::int64_t size) {
    std::string text = IntToBase(16, 8, static_cast<std::uint32_t>(count));
    text += IntToBase(16, 8, static_cast<std::uint32_t>(magic));
    text += TrimBlanks(name);
    text += IntToBase(16, 16, size);
    // The first four bytes of the text enciphered twice (the second time as
    // hexadecimal digits), least significant first.
    const std::string twice = CheckCipher().EncipherString(CryptStringToHex(text));
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < twice.size(); ++i)
        value |= std::uint32_t{static_cast<std::uint8_t>(twice[i])} << (8 * i);
    return static_cast<std::int32_t>(value);
}
