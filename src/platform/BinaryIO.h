#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Little-endian fixed-layout records. The reader never reads past its input:
// a read that does not fit fails, leaves its output zeroed and makes the reader
// fail from then on, so a loader can read a whole record and check once.
namespace platform {

using Bytes = std::vector<std::uint8_t>;

template <typename T> T GetLE(const std::uint8_t* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, p, sizeof(T)); // the host is little-endian, like the files
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

template <typename T> void PutLE(std::uint8_t* p, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p, &value, sizeof(T));
}

// A length-prefixed string field of `capacity` bytes (capacity + 1 bytes in all):
// the length byte is clamped to the capacity.
std::string GetShortStr(const std::uint8_t* field, std::size_t capacity);

// Writes the length byte and the text, cut to the capacity at a code page 936
// character boundary. Bytes behind the new length keep what they held.
void PutShortStr(std::uint8_t* field, std::size_t capacity, std::string_view text);

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    bool atEnd() const { return remaining() == 0; }

    // Moves to an absolute position; fails past the end.
    bool seek(std::size_t pos);
    bool skip(std::size_t count);

    // The next `count` bytes, or an empty span (and failure) when they do not fit.
    std::span<const std::uint8_t> take(std::size_t count);
    bool readBytes(void* out, std::size_t count);

    template <typename T> T read() {
        T value{};
        auto raw = take(sizeof(T));
        if (!raw.empty())
            value = GetLE<T>(raw.data());
        return value;
    }
    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::int16_t i16() { return read<std::int16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::int64_t i64() { return read<std::int64_t>(); }
    double f64() { return read<double>(); }
    float f32() { return read<float>(); }

    // A length-prefixed string field of `capacity` bytes: consumes capacity + 1 bytes.
    std::string shortStr(std::size_t capacity);

    // Makes the reader fail, for callers that find the content invalid.
    void fail() { ok_ = false; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    const Bytes& bytes() const { return data_; }
    Bytes take() { return std::move(data_); }
    std::size_t size() const { return data_.size(); }

    template <typename T> void write(T value) {
        const std::size_t at = data_.size();
        data_.resize(at + sizeof(T));
        PutLE<T>(data_.data() + at, value);
    }
    void u8(std::uint8_t v) { write(v); }
    void u16(std::uint16_t v) { write(v); }
    void i16(std::int16_t v) { write(v); }
    void u32(std::uint32_t v) { write(v); }
    void i32(std::int32_t v) { write(v); }
    void i64(std::int64_t v) { write(v); }
    void f64(double v) { write(v); }
    void f32(float v) { write(v); }
    void bytes(const void* data, std::size_t count);
    void bytes(std::span<const std::uint8_t> data) { bytes(data.data(), data.size()); }
    void zeros(std::size_t count) { data_.resize(data_.size() + count, 0); }
    // A length-prefixed field of `capacity` bytes, zero-padded.
    void shortStr(std::string_view text, std::size_t capacity);
    // Overwrites bytes already written, e.g. a size field known only at the end.
    void patch(std::size_t at, const void* data, std::size_t count);
    template <typename T> void patchLE(std::size_t at, T value) { patch(at, &value, sizeof(T)); }

private:
    Bytes data_;
};

} // namespace platform
