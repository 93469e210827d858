// Turns a protocol library file back into its source form:
//   dump_protocol_library LIBRARY.lib [OUTPUT.txt]
// Generating a library from the dump gives the same file again.

#include "ProtocolSource.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY.lib [OUTPUT.txt]\n", argv[0]);
        return 2;
    }
    LibraryFileContent content;
    const int result = ReadProtocolLibraryFile(QString::fromLocal8Bit(argv[1]), false, content);
    if (result != LibLoaded) {
        std::fprintf(stderr, "%s: cannot be read (result %d)\n", argv[1], result);
        return 1;
    }
    const std::string text = protocolsource::ProtocolSourceText(content, content.CheckValueValid);
    if (argc == 2) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
