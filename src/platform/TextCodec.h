#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// Code page 936 text, the encoding of every text inside the binary data files
// and format records. Core code keeps such texts as raw bytes in std::string;
// these routines convert at the edges where Unicode is needed.
namespace platform {

// Decodes code page 936 bytes. Invalid sequences and a dangling lead byte at the
// end become "?".
QString FromCp936(std::string_view bytes);

// Encodes to code page 936. Characters the code page lacks become "?".
std::string ToCp936(const QString& text);

// Number of bytes of the longest prefix of `bytes` that fits in `capacity` bytes
// without splitting a double-byte character.
std::size_t Cp936PrefixLength(std::string_view bytes, std::size_t capacity);

// The longest prefix that fits in `capacity` bytes on a character boundary.
std::string CutCp936(std::string_view bytes, std::size_t capacity);

// Encodes and cuts in one step, for fixed-capacity fields.
std::string ToCp936Fixed(const QString& text, std::size_t capacity);

// The letters a to z in upper case; the bytes of double-byte characters stay
// as they are, also where a second byte looks like a letter.
std::string UpperCp936(std::string_view bytes);

// True when `b` starts a double-byte character.
inline bool IsCp936LeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// The bytes of the character at `at`: 2 for a lead byte with a byte after it, else 1.
inline std::size_t Cp936CharWidth(std::string_view bytes, std::size_t at) {
    return IsCp936LeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
}

// The text without every character (a whole single- or double-byte character)
// that occurs in `chars`; characters are compared exactly.
std::string StripCp936Chars(std::string_view bytes, std::string_view chars);

// True when `part` occurs in `text` starting on a character boundary, so that
// a match never begins on the second byte of a double-byte character. An empty
// part occurs nowhere.
bool ContainsCp936(std::string_view text, std::string_view part);

} // namespace platform
