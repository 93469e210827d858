/*
 * Inflates and deflates whole zlib streams held in memory. InflateZlib feeds the input in pieces
 * that fit zlib's counter type, grows the output one 64 KiB chunk at a time, and sorts how the
 * stream ended into four results. On any result but Ok the output is left empty. DeflateZlib
 * compresses in one call into a buffer of the size zlib gives as the worst case.
 */
#include "platform/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform {

InflateResult InflateZlib(std::span<const std::uint8_t> input, Bytes& output, std::size_t maxOutput) {
    output.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::NotZlib;

    constexpr std::size_t kChunk = 64 * 1024;
    // Room for what the data files inflate to, taken at once: a buffer grown by
    // doubling copies itself each time into fresh memory, which at start-up cost
    // more than the inflating. Memory not written to is never touched.
    constexpr std::size_t kExpectedRatio = 16;
    // Example: a 100 KiB input reserves 1600 KiB plus one chunk, unless maxOutput is lower; the
    // extra chunk covers the last step, which can pass the cap.
    output.reserve(std::min(maxOutput, std::max(kChunk, input.size() * kExpectedRatio)) + kChunk);
    std::size_t consumed = 0;
    InflateResult result = InflateResult::Truncated;
    for (;;) {
        // avail_in is a uInt, so an input larger than its maximum is handed over in several
        // pieces, each once the last is used up.
        if (zs.avail_in == 0 && consumed < input.size()) {
            const std::size_t n =
                std::min<std::size_t>(input.size() - consumed, std::numeric_limits<uInt>::max());
            zs.next_in = const_cast<Bytef*>(input.data() + consumed);
            zs.avail_in = static_cast<uInt>(n);
            consumed += n;
        }
        const std::size_t before = output.size();
        output.resize(before + kChunk);
        zs.next_out = output.data() + before;
        zs.avail_out = static_cast<uInt>(kChunk);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // Shrinks to what inflate wrote, so the output holds only real bytes.
        output.resize(before + (kChunk - zs.avail_out));
        // Checked before the end of the stream, so a stream that ends beyond the cap is still too
        // large.
        if (output.size() > maxOutput) {
            result = InflateResult::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = InflateResult::Ok;
            break;
        }
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
            // A failure within the first two bytes, with nothing written, means the zlib header
            // itself is wrong; a later failure is damaged data after a valid start.
            result =
                zs.total_out == 0 && zs.total_in <= 2 ? InflateResult::NotZlib : InflateResult::Truncated;
            break;
        }
        if (rc == Z_MEM_ERROR) {
            result = InflateResult::TooLarge;
            break;
        }
        // Z_BUF_ERROR with no input left: the stream ends early.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed >= input.size()) {
            result = zs.total_in == 0 ? InflateResult::NotZlib : InflateResult::Truncated;
            break;
        }
    }
    inflateEnd(&zs);
    // Callers never see partly inflated data.
    if (result != InflateResult::Ok)
        output.clear();
    return result;
}

Bytes DeflateZlib(std::span<const std::uint8_t> input, int level) {
    // compressBound is the largest size compress2 can need; the buffer is cut to the real size
    // afterwards.
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    Bytes out(size);
    // Any other return, such as one for a level zlib does not accept, throws.
    if (compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

} // namespace platform
