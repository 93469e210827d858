#pragma once

#include "platform/BinaryIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The record codec of the user's code files (the user database, the download
// history): records of a fixed size whose fields follow each other without gaps,
// integers little-endian, texts as length-prefixed code page 936 strings of a
// fixed capacity (capacity + 1 bytes: a length byte, then the text), date-times
// as day counts (platform/DayCount.h) in an 8-byte double.
//
// A record is read from a slice of its own, so no field reaches past the record
// or past the file whatever the file holds; a stored text length above the
// field's capacity is clamped. A record is written whole with every byte it
// does not set zeroed (reserved fields, the bytes behind a text), so the same
// content always gives the same bytes.
//
// Typical use:
//
//   RecordReader rec(input, kBodySize);      RecordWriter rec(output, kBodySize);
//   entry.Id = rec.text(5);                  rec.text(entry.Id, 5);
//   entry.Count = rec.i32();                 rec.i32(entry.Count);
//   rec.skip(64);                            rec.skip(64);
//   if (!rec.ok()) ...fail...

class RecordReader {
public:
    // Takes the next `size` bytes of `input` as the record. When fewer are left,
    // `input` fails, and so does the record: its fields read as zero and empty.
    RecordReader(platform::ByteReader& input, std::size_t size);

    // False when the record did not fit its input or a field ran past its end.
    bool ok() const { return fields_.ok(); }

    std::uint8_t u8() { return fields_.u8(); }
    std::int16_t i16() { return fields_.i16(); }
    std::int32_t i32() { return fields_.i32(); }
    std::int64_t i64() { return fields_.i64(); }
    double dayCount() { return fields_.f64(); }
    // A text field of `capacity` bytes (capacity + 1 in the record).
    std::string text(std::size_t capacity) { return fields_.shortStr(capacity); }
    // Reserved bytes, not read.
    void skip(std::size_t count) { fields_.skip(count); }

private:
    platform::ByteReader fields_;
};

class RecordWriter {
public:
    // Appends a record of `size` zero bytes to `output`; the fields are then
    // written into it in order. A field that would reach past the record is a
    // fault of the caller's layout and throws std::logic_error.
    RecordWriter(platform::ByteWriter& output, std::size_t size);

    void u8(std::uint8_t value) { put(value); }
    void i16(std::int16_t value) { put(value); }
    void i32(std::int32_t value) { put(value); }
    void i64(std::int64_t value) { put(value); }
    void dayCount(double value) { put(value); }
    // A text field of `capacity` bytes: the text cut to the capacity without
    // splitting a double-byte character, the bytes behind it zero.
    void text(std::string_view value, std::size_t capacity);
    // Reserved bytes, left zero.
    void skip(std::size_t count);

    // Bytes of the record not yet written.
    std::size_t remaining() const { return size_ - written_; }

private:
    template <typename T> void put(T value) { output_.patchLE(claim(sizeof(T)), value); }
    // The position in `output_` of the next `count` bytes of the record.
    std::size_t claim(std::size_t count);

    platform::ByteWriter& output_;
    std::size_t start_;
    std::size_t size_;
    std::size_t written_ = 0;
};

// True when `count` records of at least `recordSize` bytes each can still
// follow in `input`: a count read from a file is checked with it before
// anything is read or allocated for it. A negative count never fits.
bool CountFits(const platform::ByteReader& input, std::int64_t count, std::size_t recordSize);
