#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The byte layouts the share service and the program exchange (little-endian;
// texts are code page 936 in length-prefixed fields of a fixed capacity):
//
//   upload header, 440 bytes, in front of the key-map text of an upload:
//     UInt8 logged in (1 when a user name is known), text[31] user name,
//     text[31] password, text[6] device, text[32] brand, text[64] model,
//     UInt8 number of coded keys, text[255] note, Int32 length of the whole
//     request body (header included), text[8] kind;
//   reply header, 293 bytes, at the start of an unpacked list or file reply:
//     24 bytes not read, Int32 payload length (file reply: the key-map text),
//     Int32 item count (list reply) or the user's score (file reply), Int32
//     length of the whole unpacked reply, UInt8 1 = success, text[255] the
//     service's message;
//   share item, 286 bytes, one per shared remote after a list reply's header:
//     Int32 item id, text[6] device, text[32] brand, text[64] model, 130 bytes
//     not read, text[46] provider.
//
// The readers take what the service sent and check every count and length
// against the bytes there before they read anything it describes.
namespace online {

inline constexpr std::size_t kUploadHeaderSize = 440;
inline constexpr std::size_t kShareReplyHeaderSize = 293;
inline constexpr std::size_t kShareItemSize = 286;
// The user name and the password each, in an upload header.
inline constexpr std::size_t kUploadLoginCapacity = 31;

// The text the user sees for a reply that does not add up.
inline const QString kTransmissionError = QStringLiteral("Network transmission error!");

struct UploadHeader {
    std::string UserName; // empty when nobody is logged in
    std::string Password;
    std::string Device;
    std::string Brand;
    std::string Model;
    int KeyCount = 0; // coded keys of the text, kept to one byte
    std::string Note;
    std::string Kind; // "0" for a device page or an entry of the user database
};

// The header of an upload whose key-map text is `textLength` bytes long.
// Texts are cut to their fields on a character boundary.
platform::Bytes EncodeUploadHeader(const UploadHeader& header, std::size_t textLength);

struct ShareReplyHeader {
    std::int32_t PayloadLength = 0;
    std::int32_t CountOrScore = 0;
    std::int32_t WholeLength = 0;
    bool Success = false;
    std::string Message;
};

// The header at the start of `reply`; false when the reply is shorter than one.
bool ReadShareReplyHeader(std::span<const std::uint8_t> reply, ShareReplyHeader& header);

struct ShareItem {
    std::int32_t Id = 0;
    std::string Device;
    std::string Brand;
    std::string Model;
    std::string Provider;
    bool operator==(const ShareItem&) const = default;
};

// How the service's reply to a list or file request reads.
enum class ShareReplyStatus {
    Ok,
    Damaged, // shorter than its header, or a length or count that does not match the bytes
    Refused, // the service said no; its message says why
};

struct ShareListReply {
    ShareReplyStatus Status = ShareReplyStatus::Damaged;
    std::string Message;          // the service's message when refused
    std::vector<ShareItem> Items; // as sent
};

// An unpacked list reply: its whole-reply length and 293 + 286 x its item count
// must both be the number of bytes received.
ShareListReply ReadShareListReply(std::span<const std::uint8_t> reply);

struct ShareFileReply {
    ShareReplyStatus Status = ShareReplyStatus::Damaged;
    std::string Message;
    std::int32_t Score = 0;
    std::string KeyText; // the payload
};

// An unpacked file reply: its whole-reply length must be the number of bytes
// received, and the payload must lie within them.
ShareFileReply ReadShareFileReply(std::span<const std::uint8_t> reply);

// Whether 293 + 286 x the header's item count is `replySize`.
bool ItemCountFits(const ShareReplyHeader& header, std::size_t replySize);

// The items of a list reply whose item count fits the bytes after its header
// exactly; false, with no items, for any other.
bool ReadShareItems(std::span<const std::uint8_t> reply, const ShareReplyHeader& header,
                    std::vector<ShareItem>& items);

} // namespace online
