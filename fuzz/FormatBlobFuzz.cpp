// A format as the libraries store it: the tree's text form and its records.
#include "FuzzSupport.h"

#include "data/ProtocolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FormatTree format;
    if (!ReadFormatBlob(fuzz::Input(data, size), format))
        return 0;
    platform::Bytes written;
    if (!WriteFormatBlob(format, written))
        return 0;
    FormatTree again;
    fuzz::Require(ReadFormatBlob(written, again), "a written blob reads back");
    platform::Bytes rewritten;
    fuzz::Require(WriteFormatBlob(again, rewritten) && rewritten == written, "the blob is stable");
    FormatTreeCopy copy;
    FormatToTreeCopy(format, copy);
    return 0;
}
