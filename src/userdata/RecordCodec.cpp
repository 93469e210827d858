/*
 * Implements the record reader, the record writer and the count check. The reader confines every
 * field to a slice that is exactly one record long. The writer appends the whole record as zeros
 * up front and then patches each field at the next offset it claims.
 */
#include "userdata/RecordCodec.h"

#include <stdexcept>

RecordReader::RecordReader(platform::ByteReader& input, std::size_t size) : fields_(input.take(size)) {
    // When the slice could not be taken, the slice itself is failed too, so later fields read as
    // zero and ok() reports it.
    if (!input.ok())
        fields_.fail();
}

RecordWriter::RecordWriter(platform::ByteWriter& output, std::size_t size)
    : output_(output), start_(output.size()), size_(size) {
    output_.zeros(size);
}

std::size_t RecordWriter::claim(std::size_t count) {
    if (count > remaining())
        throw std::logic_error("RecordWriter: field past the end of the record");
    const std::size_t at = start_ + written_;
    written_ += count;
    return at;
}

void RecordWriter::text(std::string_view value, std::size_t capacity) {
    // A text field takes one length byte plus its capacity.
    const std::size_t at = claim(capacity + 1);
    std::string field(capacity + 1, '\0');
    platform::PutShortStr(reinterpret_cast<std::uint8_t*>(field.data()), capacity, value);
    output_.patch(at, field.data(), field.size());
}

void RecordWriter::skip(std::size_t count) {
    claim(count);
}

bool CountFits(const platform::ByteReader& input, std::int64_t count, std::size_t recordSize) {
    if (count < 0)
        return false;
    if (recordSize == 0)
        return true;
    // Dividing the remaining bytes instead of multiplying the count avoids overflow. For example,
    // 1000 bytes left with 100-byte records allows at most 10.
    return static_cast<std::uint64_t>(count) <= input.remaining() / recordSize;
}
