#pragma once

#include "data/CodeSet.h"
#include "data/Identify.h"
#include "ircode/Durations.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the image decoders of both remote families share: the formats that an
// image's protocol numbers name, the identification of a replayed key with its
// own format, and writing the result into a key of the code set.

// A replayed key longer than this (microseconds in all) is no key a remote
// sends; its replay is dropped, so that tenths of a microsecond stay in 32 bits.
inline constexpr std::int64_t kMaxReplayMicroseconds = 100000000;

// The protocol table index of each protocol number ("PID" and the number in at
// least four digits); -1 for a number that names no loaded protocol.
std::vector<int> FormatsOfProtocolNumbers(std::span<const std::uint16_t> numbers);

// Identifies a replayed key (microseconds, marks positive) with the one format
// at `formatIndex`: the durations are merged from their first mark on, scaled
// to tenths of a microsecond and decoded with the space and mark tolerance
// `tolerance`, wave tolerance 0.18 and carrier tolerance 0.25. Nothing for a
// replay of one duration or less, or when the format does not decode it.
std::optional<Identification> IdentifyReplay(const DurationList& micros, std::int32_t carrierHz,
                                             int formatIndex, double tolerance);

// The key takes the format with its protocol id and name.
void PutFormatOnly(int formatIndex, ColumnCode& key);
// PutFormatOnly, and the values of the parameters that are not optional (at
// most eight; the rest keep theirs).
void PutDecodedKey(const Identification& result, ColumnCode& key);

// Decodings try one repetition count: the shared engine's frame tries are 1
// while an object of this class lives, and as they were afterwards.
class SingleFrameTry {
public:
    SingleFrameTry();
    ~SingleFrameTry();
    SingleFrameTry(const SingleFrameTry&) = delete;
    SingleFrameTry& operator=(const SingleFrameTry&) = delete;

private:
    int saved_;
};

// Appends a duration to a replay while the replay stays a plausible length;
// false once it would not.
class ReplayList {
public:
    bool Append(std::int64_t micros);
    // Sum of the magnitudes from `from` to the end.
    std::int64_t SumFrom(std::size_t from) const;
    std::size_t size() const { return list_.size(); }
    DurationList Take() { return std::move(list_); }

private:
    DurationList list_;
    std::int64_t total_ = 0;
};
