#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The keyed byte cipher behind the header check value of protocol libraries.
// It marks a library as written for this program; it protects nothing.

// Enciphers strings with a password and two 32-bit keys. The output of one
// encipherment depends on the whole key state, so the same text with the same
// keys always gives the same bytes.
class LibraryCipher {
public:
    LibraryCipher();

    const std::string& Password() const { return password_; }
    // Only the first 12 characters take part in the key.
    void SetPassword(std::string_view password);

    std::int32_t MultKey() const { return multKey_; }
    std::int32_t AddKey() const { return addKey_; }
    // Zero would collapse the key schedule: it is stored as 1 and refused with
    // std::invalid_argument.
    void SetMultKey(std::int32_t value);
    void SetAddKey(std::int32_t value);

    // Enciphers the bytes of `text` and returns the cipher bytes.
    std::string EncipherString(std::string_view text) const;

private:
    std::string password_;
    std::int32_t multKey_;
    std::int32_t addKey_;
};

// Enciphers `text` with the fixed check keys and returns the cipher bytes as
// upper-case hexadecimal digits.
std::string CryptStringToHex(std::string_view text);

// The 32-bit check value stored in the header of a protocol library, computed
// from the header's format count, magic, library name and inflated length.
std::int32_t LibraryCheckValue(std::int32_t count, std::int32_t magic, std::string_view name,
                               std::int64_t size);
