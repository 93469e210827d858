/*
 * Helpers shared by the image tests: hex formatting, ready-made protocol formats, CodeSet
 * builders, a decoder for the three gap bytes, a hex file reader, and two functions that model
 * what reading a remote returns for a written image. The read-back functions take the same offsets
 * the image stores in its head or trailer and pad any memory the image does not reach with FF.
 */
#include "ImageFixtures.h"

#include "data/DeviceChecksums.h"
#include "support/CodeSets.h"

#include <QByteArray>
#include <QFile>

namespace imagetest {

std::string Hex(const Bytes& bytes, std::size_t from, std::size_t to) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Clamping makes the npos default mean "to the end" and turns a range past the end into a
    // shorter or empty string.
    to = std::min(to, bytes.size());
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += ' ';
        // High nibble first, so 0x0C prints as "0C".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

testsupport::FormatBuilder PulseDistance(std::string_view pid, int secondDigits) {
    testsupport::FormatBuilder b = testsupport::FormatBuilder()
                                       .Pid(pid)
                                       .Name("Distance")
                                       .Carrier(38000)
                                       .Unit(500)
                                       .Symbols({"1,-1", "1,-3"})
                                       .LsbFirst()
                                       .Frame(1)
                                       .Period(100000)
                                       .Fixed(1, "9000,-4500")
                                       .Field(2, 8)
                                       .Param();
    // The optional second parameter field is part 4; the gap part stays last either way.
    if (secondDigits > 0)
        b.Field(4, secondDigits).Param();
    return b.Fixed(3, "500,-x");
}

FormatTree WideFields(int fields) {
    testsupport::FormatBuilder b = testsupport::FormatBuilder()
                                       .Pid("PID0901")
                                       .Carrier(38000)
                                       .Unit(300)
                                       .Symbols({"1,-1", "1,-2", "1,-3", "1,-4"})
                                       .LsbFirst()
                                       .Frame(1)
                                       .Fixed(1, "3000,-3000");
    for (int i = 0; i < fields; ++i)
        b.Field(static_cast<std::uint32_t>(2 + i), 32).Param();
    return b.Build();
}

std::int64_t GapTicks(const Bytes& codes, std::size_t at) {
    // The low 16 bits are stored negated modulo 0x10000 and the third byte holds the bits from 16
    // up; for example 18 FC 00 gives 0x10000 - 0xFC18 = 1000 ticks, and 00 00 01 gives 65536.
    const unsigned low = (0x10000U - (codes.at(at) | (codes.at(at + 1) << 8))) & 0xFFFFU;
    return static_cast<std::int64_t>(low) | (static_cast<std::int64_t>(codes.at(at + 2)) << 16);
}

testsupport::FormatBuilder ShortPulseDistance(std::string_view pid) {
    return testsupport::FormatBuilder(PulseDistance(pid)).Unit(1).Symbols({"560,-560", "560,-1690"});
}

CodeSet Pages(int pageCount, int keyCount, bool hasShift) {
    CodeSet info = testsupport::CodeSetWithKeys(keyCount, hasShift);
    info.PageCount = static_cast<std::uint8_t>(pageCount);
    // Every page's keys are reset, so no key has a code until Code sets one.
    for (int p = 0; p < pageCount; ++p)
        ResetPageKeys(info, p, true);
    return info;
}

void Code(CodeSet& info, int page, int entry, int format, std::int64_t value) {
    // at() throws when the entry lies beyond the page's keys.
    ColumnCode& key = info.Keys[static_cast<std::size_t>(page)].at(static_cast<std::size_t>(entry));
    key.FormatIndex = format;
    key.Params[0] = value;
}

namespace {

std::size_t WordOf(const Bytes& bytes, std::size_t at) {
    // Returns 0 instead of reading past the end.
    return at + 1 < bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
}

void AppendRange(const Bytes& from, std::size_t at, std::size_t count, Bytes& out) {
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(at + i < from.size() ? from[at + i] : 0xFF);
}

} // namespace

Bytes ClassicReadBack(const Bytes& image, std::size_t& secondAreaOffset) {
    secondAreaOffset = 0;
    // Eight FF bytes, then the image's first 32 bytes, then four more FF bytes.
    Bytes data(8, 0xFF);
    AppendRange(image, 0, 32, data);
    data.insert(data.end(), 4, 0xFF);
    const std::size_t t = WordOf(image, 12);
    const std::size_t protocols = image.at(29);
    // Rounds up to whole 4-byte words: byte 14 = 10 with 2 protocols gives (10 + 4 + 3) / 4 = 4
    // words, 16 bytes.
    const std::size_t words = (image.at(14) + 2 * protocols + 3) / 4;
    AppendRange(image, t, 4 * words, data);
    // The key code area runs from byte 32 up to the word at byte 30, also rounded up to words, and
    // is read only when protocols are listed.
    const std::size_t areaWords = (WordOf(image, 30) - 32 + 3) / 4;
    if (protocols > 0 && areaWords > 0) {
        secondAreaOffset = data.size();
        AppendRange(image, 32, 4 * areaWords, data);
    }
    return data;
}

Bytes UsbReadBack(const Bytes& image, std::size_t& secondAreaOffset) {
    secondAreaOffset = 0;
    const Bytes block(image.begin() + 8, image.end());
    const Bytes head(block.end() - 16, block.end());
    // from is the slot block offset and to is the trailer offset, the same words Image reads.
    const std::size_t from = WordOf(head, 2);
    const std::size_t to = WordOf(head, 4);
    Bytes data = head;
    // The range is inclusive, so it also takes the first byte at to.
    AppendRange(block, from, to - from + 1, data);
    // The data before the slot block is read only when the slot block passes Check47 and its byte
    // 44, the format count, is nonzero.
    if (Check47(std::span<const std::uint8_t, 47>(&block.at(from), 47)) && block.at(from + 44) > 0) {
        secondAreaOffset = data.size();
        AppendRange(block, 0, from, data);
    }
    return data;
}

Bytes ReadHexFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Bytes bytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype comment = line.indexOf('#');
        // Text after "#" is dropped, and simplified() collapses runs of whitespace into single
        // blanks.
        const QByteArray data = (comment < 0 ? line : line.left(comment)).simplified();
        for (const QByteArray& item : data.split(' '))
            if (!item.isEmpty())
                bytes.push_back(static_cast<std::uint8_t>(item.toUInt(nullptr, 16)));
    }
    return bytes;
}

} // namespace imagetest
