// A protocol library file as it lies on disk: a zlib stream of the library.
#include "FuzzSupport.h"

#include "data/ProtocolLibrary.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LibraryFileContent content;
    const auto result = ReadProtocolLibraryBytes(fuzz::Input(data, size), false, content);
    if (result != LibLoaded)
        return 0;
    // What was read writes and reads back to the same formats.
    platform::Bytes written;
    if (!WriteProtocolLibrary(content.Name, true, content.Formats, written))
        return 0;
    LibraryFileContent again;
    fuzz::Require(ReadProtocolLibraryBytes(written, true, again) == LibLoaded, "written library reads back");
    fuzz::Require(again.Formats.size() == content.Formats.size(), "same format count");
    for (std::size_t i = 0; i < content.Formats.size(); ++i) {
        platform::Bytes a, b;
        fuzz::Require(WriteFormatBlob(content.Formats[i].Tree, a) &&
                          WriteFormatBlob(again.Formats[i].Tree, b) && a == b,
                      "same format after the round trip");
    }
    return 0;
}
