#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The colour schemes of the waveform views, kept in "Binn\ColorItems.clr" beside
// the program: a 72-byte header and 100 bytes a scheme, little-endian. Colours
// are stored as 0x00BBGGRR.

// What each of a scheme's colours paints.
enum class ColorRole : int {
    Background,
    RulerLines,
    RulerText,
    Wave,
    DurationText,
    CursorLines,
    Captions, // title and header captions
    ProtocolText,
    CodeValueText,
    CarrierText, // carrier and level count
    CursorText,
    HoveredLevel,
    HoveredDurationText,
    ScopeRectangle,
    FocusRectangle,
    LabelText,
    FrameLabelBox,
    FieldLabelBox,
    DigitLabelBox,
};
inline constexpr int ColorRoleCount = 19;

// One scheme: a name (code page 936, at most 19 bytes) and a colour per role.
struct ColorScheme {
    std::string Name;
    std::array<std::uint32_t, ColorRoleCount> Colors{};

    std::uint32_t operator[](ColorRole role) const { return Colors[static_cast<std::size_t>(role)]; }
    bool operator==(const ColorScheme&) const = default;
};

// The file's header. Only the scheme count and the current index are read back.
struct ColorFileHeader {
    static constexpr std::size_t Size = 72;
    static constexpr std::size_t SchemeSize = 100;

    std::string Author;      // at most 35 bytes
    double Created = 0;      // day count, see platform::DayCountFromDateTime
    std::string Origin;      // at most 17 bytes
    std::uint16_t Count = 0; // schemes in the file
    std::uint16_t Current = 0;
};

// The built-in scheme "Default".
ColorScheme DefaultColorScheme();
// The header of a new file holding the default scheme, made now.
ColorFileHeader DefaultColorFileHeader();

// The file's bytes; the header's count is the number of schemes given.
platform::Bytes WriteColorFile(const ColorFileHeader& header, const std::vector<ColorScheme>& schemes);
// Reads a file's bytes. A file shorter than its header gives false; otherwise
// the schemes are read, at most as many as the header counts and the bytes hold.
bool ReadColorFile(std::span<const std::uint8_t> bytes, ColorFileHeader& header,
                   std::vector<ColorScheme>& schemes);

// The path of the colour file "Binn\ColorItems.clr" in the user's folder
// (UserFilePath: the folder "Binn" is created when it can be).
QString ColorFilePath();
// Reads the colour file. When it is missing, the header and schemes become the
// default and the file is written with them where the folder allows it; the
// result is then true. A file that cannot be read counts as one without schemes.
bool LoadColorItems(ColorFileHeader& header, std::vector<ColorScheme>& schemes);
// Writes the colour file; false when it cannot be written.
bool SaveColorItems(const ColorFileHeader& header, const std::vector<ColorScheme>& schemes);
// The current scheme of the colour file; the default scheme when the file holds
// no scheme at the current index.
ColorScheme GetCurrentColorScheme();
