// The text form of a format tree: one line a node, its level in leading TABs.
#include "FuzzSupport.h"

#include "ircode/FormatTree.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FormatTree format;
    format.LoadFromStream(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string saved = format.SaveToStream();
    FormatTree again;
    again.LoadFromStream(saved);
    fuzz::Require(again.SaveToStream() == saved, "the text form is stable");
    fuzz::Require(again.NodeCount() == format.NodeCount(), "same node count");
    return 0;
}
