/*
 * Builds one format for each protocol of the generated library, with that protocol's pid and a
 * single frame, and gives each of its parameters a field numbered from 1 in order.
 */
#include "LargeLibraryFormats.h"

#include "LargeLibrary.h"
#include "support/FormatBuilder.h"

namespace searchtest {

std::vector<FormatTree> LargeLibraryFormats() {
    std::vector<FormatTree> formats;
    for (const tools::LargeLibraryProtocol& protocol : tools::LargeLibraryProtocols()) {
        testsupport::FormatBuilder format;
        format.Pid(protocol.pid).Frame(1);
        for (int p = 0; p < protocol.params; ++p)
            format.Field(static_cast<std::uint32_t>(p + 1), 8).Param();
        formats.push_back(format.Build());
    }
    return formats;
}

} // namespace searchtest
