// Turns a protocol library file back into its source form:
//   dump_protocol_library LIBRARY.lib [OUTPUT.txt]
// Generating a library from the dump gives the same file again.

#include "ProtocolSource.h"

#include "platform/FileBytes.h"

#include <QString>

#include <cstdio>
#include <span>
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
    const platform::FileWriteResult written =
        platform::WriteFileBytes(QString::fromLocal8Bit(argv[2]),
                                 std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written) {
        std::fprintf(stderr, "%s: cannot write: %s\n", argv[2], qPrintable(written.error()));
        return 1;
    }
    return 0;
}
