/*
 * Implements the bounds-checked little-endian reader, the growing writer and the length-prefixed
 * string fields. Every read on ByteReader goes through take, the single bounds check, whose
 * failure sets ok_ for good. ByteWriter only appends, except through patch, which may touch only
 * bytes already written.
 */
#include "platform/BinaryIO.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

std::string GetShortStr(const std::uint8_t* field, std::size_t capacity) {
    // The length byte is clamped, e.g. length 200 with capacity 20 yields 20 bytes. The caller
    // must provide capacity + 1 readable bytes.
    const std::size_t length = std::min<std::size_t>(field[0], capacity);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void PutShortStr(std::uint8_t* field, std::size_t capacity, std::string_view text) {
    // The length is capped at 255 because it must fit the length byte.
    const std::size_t length = Cp936PrefixLength(text, std::min<std::size_t>(capacity, 255));
    field[0] = static_cast<std::uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

bool ByteReader::seek(std::size_t pos) {
    if (!ok_ || pos > data_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = pos;
    return true;
}

bool ByteReader::skip(std::size_t count) {
    // A count of 0 gives an empty span even on success, so ok_ tells that case from a failure.
    return !take(count).empty() || (ok_ && count == 0);
}

std::span<const std::uint8_t> ByteReader::take(std::size_t count) {
    // Comparing with size - pos avoids overflowing pos + count; pos_ never exceeds the size, since
    // seek and take keep it there.
    if (!ok_ || count > data_.size() - pos_) {
        ok_ = false;
        return {};
    }
    auto piece = data_.subspan(pos_, count);
    pos_ += count;
    return piece;
}

bool ByteReader::readBytes(void* out, std::size_t count) {
    auto piece = take(count);
    if (piece.size() != count || !ok_) {
        std::memset(out, 0, count);
        return false;
    }
    if (count != 0)
        std::memcpy(out, piece.data(), count);
    return true;
}

std::string ByteReader::shortStr(std::size_t capacity) {
    // capacity + 1 is never 0, so an empty span means the read failed, and "" is returned.
    auto field = take(capacity + 1);
    if (field.empty())
        return {};
    return GetShortStr(field.data(), capacity);
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    data_.insert(data_.end(), p, p + count);
}

void ByteWriter::shortStr(std::string_view text, std::size_t capacity) {
    const std::size_t at = data_.size();
    // The field is zero-filled first, so the bytes behind the text are zero.
    data_.resize(at + capacity + 1, 0);
    PutShortStr(data_.data() + at, capacity, text);
}

void ByteWriter::patch(std::size_t at, const void* data, std::size_t count) {
    // Written as a subtraction to avoid overflow; patch throws instead of growing the buffer.
    if (at > data_.size() || count > data_.size() - at)
        throw std::out_of_range("ByteWriter::patch past the end");
    std::memcpy(data_.data() + at, data, count);
}

} // namespace platform
