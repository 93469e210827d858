/*
 * Converts the waveform views' colour schemes between their file bytes and a header plus scheme
 * list, and loads or saves them at ColorFilePath. WriteColorFile and ReadColorFile are the byte
 * codec; LoadColorItems reads the file, or creates it with the default scheme when it is missing.
 * GetCurrentColorScheme loads the file again on each call and returns the scheme at the header's
 * current index.
 */
#include "widgets/ColorSchemes.h"

#include "data/AppGlobals.h"
#include "platform/DayCount.h"
#include "platform/FileBytes.h"

#include <QFileInfo>

namespace {

constexpr std::size_t AuthorCapacity = 35;
constexpr std::size_t OriginCapacity = 17;
constexpr std::size_t NameCapacity = 19;
// The most a file can hold: its header and 65535 schemes.
constexpr std::uint64_t MaxColorFileSize = ColorFileHeader::Size + 0xFFFFull * ColorFileHeader::SchemeSize;

} // namespace

ColorScheme DefaultColorScheme() {
    return ColorScheme{"Default",
                       {0x808080, 0xC0C0C0, 0xFFFFFF, 0x00FFFF, 0x00FFFF, 0xFF00FF, 0x008000, 0xFFFFFF,
                        0xFFFFFF, 0xFFFFFF, 0xFF00FF, 0x0000FF, 0x0000FF, 0x000000, 0x000000, 0xFFFFFF,
                        0x808000, 0xFF00FF, 0x800000}};
}

ColorFileHeader DefaultColorFileHeader() {
    ColorFileHeader header;
    header.Created = platform::CurrentDayCount();
    header.Origin = "system";
    header.Count = 1;
    header.Current = 0;
    return header;
}

platform::Bytes WriteColorFile(const ColorFileHeader& header, const std::vector<ColorScheme>& schemes) {
    platform::ByteWriter out;
    // The leading Int32 is always written as 0; ReadColorFile skips it.
    out.i32(0);
    out.shortStr(header.Author, AuthorCapacity);
    out.f64(header.Created);
    out.shortStr(header.Origin, OriginCapacity);
    // The count comes from the schemes given, not from header.Count.
    out.u16(static_cast<std::uint16_t>(schemes.size()));
    out.u16(header.Current);
    // The 2 padding bytes fill the header out to 72 bytes. With each text taking its capacity plus
    // one byte, the fields add up to 4+36+8+18+2+2+2.
    out.zeros(2);
    for (const ColorScheme& scheme : schemes) {
        out.shortStr(scheme.Name, NameCapacity);
        for (std::uint32_t color : scheme.Colors)
            out.u32(color);
        out.zeros(4);
    }
    return out.take();
}

bool ReadColorFile(std::span<const std::uint8_t> bytes, ColorFileHeader& header,
                   std::vector<ColorScheme>& schemes) {
    schemes.clear();
    platform::ByteReader in(bytes);
    in.skip(4);
    header.Author = in.shortStr(AuthorCapacity);
    header.Created = in.f64();
    header.Origin = in.shortStr(OriginCapacity);
    header.Count = in.u16();
    header.Current = in.u16();
    in.skip(2);
    // ok() is false when the bytes end before the 72-byte header does.
    if (!in.ok())
        return false;
    // A count larger than the bytes can hold is trimmed. For example, a count of 5 with 250 bytes
    // left reads 2 schemes, and the partial third is ignored.
    const std::size_t held =
        std::min<std::size_t>(header.Count, in.remaining() / ColorFileHeader::SchemeSize);
    schemes.resize(held);
    for (ColorScheme& scheme : schemes) {
        scheme.Name = in.shortStr(NameCapacity);
        for (std::uint32_t& color : scheme.Colors)
            color = in.u32();
        in.skip(4);
    }
    return true;
}

QString ColorFilePath() {
    return UserFilePath(u"Binn\\ColorItems.clr");
}

bool LoadColorItems(ColorFileHeader& header, std::vector<ColorScheme>& schemes) {
    const QString path = ColorFilePath();
    if (QFileInfo::exists(path)) {
        const auto bytes = platform::ReadFileBytes(path, MaxColorFileSize);
        if (!bytes || !ReadColorFile(*bytes, header, schemes)) {
            header = ColorFileHeader{};
            schemes.clear();
        }
        // An unreadable file leaves no schemes, so GetCurrentColorScheme falls back to the
        // default.
        return false;
    }
    header = DefaultColorFileHeader();
    schemes = {DefaultColorScheme()};
    // The save's result is ignored.
    SaveColorItems(header, schemes); // a read-only folder keeps working with the defaults
    return true;
}

bool SaveColorItems(const ColorFileHeader& header, const std::vector<ColorScheme>& schemes) {
    return platform::WriteFileBytes(ColorFilePath(), WriteColorFile(header, schemes)).ok();
}

ColorScheme GetCurrentColorScheme() {
    ColorFileHeader header;
    std::vector<ColorScheme> schemes;
    LoadColorItems(header, schemes);
    if (header.Current < schemes.size())
        return schemes[header.Current];
    return DefaultColorScheme();
}
