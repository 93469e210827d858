#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splitting and trimming the text fields of format records, timing lists and
// settings. Texts are code page 936 bytes unless a routine takes a QString.

// The most parts SplitStr gives.
inline constexpr std::size_t MaxSplitParts = 1024;

// Splits the trimmed text at `separator`. Pieces are kept as they are (empty
// pieces in the middle too); the piece after the last separator only when it is
// not blank. A blank text, or one of more than MaxSplitParts parts, gives no parts.
// The byte version never splits a double-byte character.
void SplitStr(std::string_view text, char separator, std::vector<std::string>& parts);
void SplitStr(const QString& text, QChar separator, QStringList& parts);

// As SplitStr, but the text is not trimmed first and any number of parts fits.
void SplitStrUntrimmed(std::string_view text, char separator, std::vector<std::string>& parts);
void SplitStrUntrimmed(const QString& text, QChar separator, QStringList& parts);

// The text without the spaces and control characters at both ends.
std::string_view TrimBlanks(std::string_view text);
QStringView TrimBlanks(QStringView text);

// True when the text holds nothing but spaces and control characters.
inline bool IsBlank(std::string_view text) {
    return TrimBlanks(text).empty();
}

// Every "(" and ")" replaced by a blank, then trimmed.
std::string StripParens(std::string_view text);

// "pidNNNN" (any case, exactly 7 characters) gives NNNN kept to 16 bits; -1 for
// anything else.
std::int16_t ParsePid(std::string_view text);

// A decimal integer: leading blanks and tabs and a sign allowed, nothing after
// the digits; nothing for a value outside 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The letters a to z in upper case, every other byte as it is.
char UpperAscii(char c);

// Equal texts when the letters a to z are compared without regard to case;
// every other byte, code page 936 bytes included, must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
