// Writes a protocol library file from its source:
//   gen_protocol_library SOURCE.txt OUTPUT.lib
// Exits with 1, naming file and line of every fault, when the source does not
// check out.

#include "ProtocolSource.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.lib\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const QByteArray text = source.readAll();

    protocolsource::SourceLibrary library;
    std::vector<std::string> errors;
    if (!protocolsource::ParseProtocolSource(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), argv[1], library,
            errors)) {
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::Bytes bytes;
    if (!WriteProtocolLibrary(library.Name, library.WithCheckValue, library.Formats, bytes)) {
        std::fprintf(stderr, "%s: a format does not fit the library layout\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
