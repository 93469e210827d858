// The share service's list and file replies, as sent (a zlib stream) and
// unpacked, and the share index read from them.
#include "FuzzSupport.h"

#include "online/ShareIndex.h"
#include "online/ShareRecords.h"
#include "platform/Zlib.h"

namespace {

// Runs one reply through the list reader, the index loader and the file reader. Each result is
// checked against the reply's size or against the list.
void ReadReply(std::span<const std::uint8_t> reply) {
    using online::ShareReplyStatus;
    const online::ShareListReply list = online::ReadShareListReply(reply);
    if (list.Status == ShareReplyStatus::Ok)
        fuzz::Require(online::kShareReplyHeaderSize + online::kShareItemSize * list.Items.size() ==
                          reply.size(),
                      "a list holds exactly its items");
    else
        fuzz::Require(list.Items.empty(), "a list that does not read gives no items");

    std::vector<online::ShareItem> index;
    online::LoadShareIndex(reply, index);
    // The index loader may drop items, but it must not find more than the list reader did.
    fuzz::Require(index.size() <= list.Items.size(), "the index takes no more items than the list");

    const online::ShareFileReply file = online::ReadShareFileReply(reply);
    // A file's key text must fit in the bytes after the header.
    if (file.Status == ShareReplyStatus::Ok)
        fuzz::Require(online::kShareReplyHeaderSize + file.KeyText.size() <= reply.size(),
                      "a file's text lies within the reply");
    else
        fuzz::Require(file.KeyText.empty(), "a file that does not read gives no text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::Input(data, size);
    ReadReply(input);
    platform::Bytes unpacked;
    // Inflation is limited to 1 << 20 bytes. Only a stream that inflates with Ok is read again, as
    // an unpacked reply.
    if (platform::InflateZlib(input, unpacked, 1u << 20) == platform::InflateResult::Ok)
        ReadReply(unpacked);
    return 0;
}
