#include "ImageFixtures.h"

#include "support/CodeSets.h"

#include <QByteArray>
#include <QFile>

namespace imagetest {

std::string Hex(const Bytes& bytes, std::size_t from, std::size_t to) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    to = std::min(to, bytes.size());
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

testsupport::FormatBuilder PulseDistance(std::string_view pid) {
    return testsupport::FormatBuilder()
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
        .Param()
        .Fixed(3, "500,-x");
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
    const unsigned low = (0x10000U - (codes.at(at) | (codes.at(at + 1) << 8))) & 0xFFFFU;
    return static_cast<std::int64_t>(low) | (static_cast<std::int64_t>(codes.at(at + 2)) << 16);
}

testsupport::FormatBuilder ShortPulseDistance(std::string_view pid) {
    return testsupport::FormatBuilder(PulseDistance(pid)).Unit(1).Symbols({"560,-560", "560,-1690"});
}

CodeSet Pages(int pageCount, int keyCount, bool hasShift) {
    CodeSet info = testsupport::CodeSetWithKeys(keyCount, hasShift);
    info.PageCount = static_cast<std::uint8_t>(pageCount);
    for (int p = 0; p < pageCount; ++p)
        ResetPageKeys(info, p, true);
    return info;
}

void Code(CodeSet& info, int page, int entry, int format, std::int64_t value) {
    ColumnCode& key = info.Keys[static_cast<std::size_t>(page)].at(static_cast<std::size_t>(entry));
    key.FormatIndex = format;
    key.Params[0] = value;
}

Bytes ReadHexFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Bytes bytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype comment = line.indexOf('#');
        const QByteArray data = (comment < 0 ? line : line.left(comment)).simplified();
        for (const QByteArray& item : data.split(' '))
            if (!item.isEmpty())
                bytes.push_back(static_cast<std::uint8_t>(item.toUInt(nullptr, 16)));
    }
    return bytes;
}

} // namespace imagetest
