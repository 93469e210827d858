/*
 * Encodes the upload header and decodes list and file replies as fixed-size records through
 * RecordWriter and RecordReader. Reading runs from ReadShareReplyHeader through ReadSuccessHeader,
 * which checks the success flag and the whole length, and then on to ReadShareItems or to taking
 * the payload. Each public reader starts from a Damaged result and sets Ok only at its end, so
 * every early return reports damage unless the service refused.
 */
#include "online/ShareRecords.h"

#include "userdata/RecordCodec.h"

#include <algorithm>

namespace online {
namespace {

constexpr std::size_t kDeviceCapacity = 6;
constexpr std::size_t kBrandCapacity = 32;
constexpr std::size_t kModelCapacity = 64;
constexpr std::size_t kNoteCapacity = 255;
constexpr std::size_t kKindCapacity = 8;
constexpr std::size_t kMessageCapacity = 255;
constexpr std::size_t kProviderCapacity = 46;
// These fields add up to the record sizes when each text takes its capacity plus one byte. Reply
// header: 24 + 4 + 4 + 4 + 1 + 256 = 293. Item: 4 + 7 + 33 + 65 + 130 + 47 = 286.
constexpr std::size_t kReplyHeaderUnread = 24;
constexpr std::size_t kItemUnread = 130;

bool WholeLengthMatches(std::span<const std::uint8_t> reply, const ShareReplyHeader& header) {
    return header.WholeLength >= 0 && static_cast<std::size_t>(header.WholeLength) == reply.size();
}

// The header of a successful reply that is as long as it says. A reply the
// service refused gives its status and message to `result`; one that does not
// read leaves it damaged.
template <typename Reply>
bool ReadSuccessHeader(std::span<const std::uint8_t> reply, ShareReplyHeader& header, Reply& result) {
    // If the header does not read, `result` keeps its Damaged default.
    if (!ReadShareReplyHeader(reply, header))
        return false;
    // A refusal is reported before the length check, so the service's message still reaches the
    // user when the length does not match.
    if (!header.Success) {
        result.Status = ShareReplyStatus::Refused;
        result.Message = header.Message;
        return false;
    }
    return WholeLengthMatches(reply, header);
}

} // namespace

platform::Bytes EncodeUploadHeader(const UploadHeader& header, std::size_t textLength) {
    platform::ByteWriter out;
    RecordWriter rec(out, kUploadHeaderSize);
    // The logged-in byte is 1 only for a non-empty user name.
    rec.u8(header.UserName.empty() ? 0 : 1);
    rec.text(header.UserName, kUploadLoginCapacity);
    rec.text(header.Password, kUploadLoginCapacity);
    rec.text(header.Device, kDeviceCapacity);
    rec.text(header.Brand, kBrandCapacity);
    rec.text(header.Model, kModelCapacity);
    // The key count is clamped to one byte, so 300 is written as 255 and -5 as 0.
    rec.u8(static_cast<std::uint8_t>(std::clamp(header.KeyCount, 0, 255)));
    rec.text(header.Note, kNoteCapacity);
    // The whole body length, header included: a 1000-byte text gives 1440.
    rec.i32(static_cast<std::int32_t>(kUploadHeaderSize + textLength));
    rec.text(header.Kind, kKindCapacity);
    return out.take();
}

bool ReadShareReplyHeader(std::span<const std::uint8_t> reply, ShareReplyHeader& header) {
    platform::ByteReader input(reply);
    RecordReader rec(input, kShareReplyHeaderSize);
    rec.skip(kReplyHeaderUnread);
    header.PayloadLength = rec.i32();
    header.CountOrScore = rec.i32();
    header.WholeLength = rec.i32();
    // Only the byte value 1 means success; 0 or 2 both read as failure.
    header.Success = rec.u8() == 1;
    header.Message = rec.text(kMessageCapacity);
    // A reply shorter than 293 bytes makes ok() false, and some header fields may already have
    // been filled.
    return rec.ok();
}

bool ItemCountFits(const ShareReplyHeader& header, std::size_t replySize) {
    // A negative count is refused before the cast, and the size is checked against the header
    // before subtracting, so the unsigned difference cannot wrap. Example: count 2 with 865 bytes
    // gives 572 / 286 == 2, remainder 0, so it fits; 864 bytes gives 571 / 286 == 1, so it does
    // not.
    return header.CountOrScore >= 0 && replySize >= kShareReplyHeaderSize &&
           (replySize - kShareReplyHeaderSize) / kShareItemSize ==
               static_cast<std::size_t>(header.CountOrScore) &&
           (replySize - kShareReplyHeaderSize) % kShareItemSize == 0;
}

bool ReadShareItems(std::span<const std::uint8_t> reply, const ShareReplyHeader& header,
                    std::vector<ShareItem>& items) {
    items.clear();
    if (!ItemCountFits(header, reply.size()))
        return false;
    platform::ByteReader input(reply);
    input.skip(kShareReplyHeaderSize);
    const std::int32_t count = header.CountOrScore;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Each item gets its own 286-byte RecordReader, so skipping the 130 unread bytes keeps the
        // next item aligned.
        RecordReader rec(input, kShareItemSize);
        ShareItem& item = items.emplace_back();
        item.Id = rec.i32();
        item.Device = rec.text(kDeviceCapacity);
        item.Brand = rec.text(kBrandCapacity);
        item.Model = rec.text(kModelCapacity);
        rec.skip(kItemUnread);
        item.Provider = rec.text(kProviderCapacity);
    }
    return true;
}

ShareListReply ReadShareListReply(std::span<const std::uint8_t> reply) {
    ShareListReply result;
    ShareReplyHeader header;
    // Items are read only after a successful header whose whole length matched.
    if (ReadSuccessHeader(reply, header, result) && ReadShareItems(reply, header, result.Items))
        result.Status = ShareReplyStatus::Ok;
    return result;
}

ShareFileReply ReadShareFileReply(std::span<const std::uint8_t> reply) {
    ShareFileReply result;
    ShareReplyHeader header;
    // A negative payload length is refused before it is cast to size_t.
    if (!ReadSuccessHeader(reply, header, result) || header.PayloadLength < 0)
        return result;
    platform::ByteReader input(reply);
    input.skip(kShareReplyHeaderSize);
    const auto payload = input.take(static_cast<std::size_t>(header.PayloadLength));
    // Taking past the end of the reply fails here, so the payload must lie within the bytes after
    // the 293-byte header.
    if (!input.ok())
        return result;
    result.Status = ShareReplyStatus::Ok;
    // The score is set only for a reply that read as Ok.
    result.Score = header.CountOrScore;
    result.KeyText.assign(payload.begin(), payload.end());
    return result;
}

} // namespace online
