// Writes a protocol library file from its source:
//   gen_protocol_library SOURCE.txt OUTPUT.lib
// Exits with 1, naming file and line of every fault, when the source does not
// check out.

#include "ProtocolSource.h"

#include "platform/FileBytes.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.lib\n", argv[0]);
        return 2;
    }
    protocolsource::SourceLibrary library;
    std::vector<std::string> errors;
    if (!protocolsource::ParseProtocolSourceFile(argv[1], library, errors)) {
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::Bytes bytes;
    if (!WriteProtocolLibrary(library.Name, library.WithCheckValue, library.Formats, bytes)) {
        std::fprintf(stderr, "%s: a format does not fit the library layout\n", argv[1]);
        return 1;
    }
    if (!platform::WriteFileBytes(QString::fromLocal8Bit(argv[2]), bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
