/*
 * Helpers that the image decoders share. Protocol numbers become protocol table indices through
 * their PID text, a replayed duration list is identified against one format, and the result is
 * written into a ColumnCode. SingleFrameTry caps the shared engine's frame tries for a scope, and
 * ReplayList bounds the total length of a replay as it grows.
 */
#include "image/ReplayDecoding.h"

#include "data/ProtocolLibrary.h"
#include "ircode/ProtocolEngine.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <cstdlib>

std::vector<int> FormatsOfProtocolNumbers(std::span<const std::uint16_t> numbers) {
    std::vector<int> formats;
    for (const std::uint16_t number : numbers) {
        char pid[16];
        // 119 gives "PID0119" and 12345 gives "PID12345"; a -1 from the lookup is kept, so
        // positions stay matched to the numbers.
        std::snprintf(pid, sizeof pid, "PID%04u", static_cast<unsigned>(number));
        formats.push_back(FindFormatByPid(pid));
    }
    return formats;
}

std::optional<Identification> IdentifyReplay(const DurationList& micros, std::int32_t carrierHz,
                                             int formatIndex, double tolerance) {
    if (micros.size() <= 1)
        return std::nullopt;
    DurationList merged;
    MergeRunsFromFirstMark(micros, static_cast<int>(micros.size()), merged);
    if (merged.empty())
        return std::nullopt;
    // Each merged duration lies within the replay's total, at most 100,000,000 for a ReplayList,
    // so ten times that still fits 32 bits.
    for (std::int32_t& d : merged)
        d *= 10;
    std::vector<Identification> results;
    try {
        // Exceptions of other types propagate to the caller.
        DecodeWithFormat(merged, results, carrierHz, tolerance, tolerance, 0.18, 0.25, formatIndex, false);
    } catch (const EncodeError&) {
        return std::nullopt;
    } catch (const FormulaError&) {
        return std::nullopt;
    }
    // Only the first result counts; a negative FormatIndex there means no match.
    if (results.empty() || results.front().FormatIndex < 0)
        return std::nullopt;
    return results.front();
}

void PutFormatOnly(int formatIndex, ColumnCode& key) {
    // The index is not range-checked, so it must name a table entry that has a tree.
    const FormatRoot& root = *ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree->RootRecord();
    key.FormatIndex = formatIndex;
    key.Pid = platform::CutCp936(root.ProtocolId(), kPidCapacity);
    key.ProtocolName = platform::CutCp936(root.Name(), kKeyTextCapacity);
}

void PutDecodedKey(const Identification& result, ColumnCode& key) {
    PutFormatOnly(result.FormatIndex, key);
    // Kind-4 values are skipped without taking a slot, so later values move up.
    std::size_t next = 0;
    for (const FormatParam& param : result.Params)
        if (param.IsKind4 == 0 && next < key.Params.size())
            key.Params[next++] = param.Value;
}

SingleFrameTry::SingleFrameTry() : saved_(SharedEngine.MaxFrameTries) {
    // Guards nest: each restores the value it saved, in reverse order of construction.
    SharedEngine.MaxFrameTries = 1;
}

SingleFrameTry::~SingleFrameTry() {
    SharedEngine.MaxFrameTries = saved_;
}

bool ReplayList::Append(std::int64_t micros) {
    // The rejected duration stays counted in total_, so every later Append fails as well.
    total_ += std::llabs(micros);
    if (total_ > kMaxReplayMicroseconds)
        return false;
    list_.push_back(static_cast<std::int32_t>(micros));
    return true;
}

std::int64_t ReplayList::SumFrom(std::size_t from) const {
    // A `from` at or past the end gives 0.
    std::int64_t sum = 0;
    for (std::size_t i = from; i < list_.size(); ++i)
        sum += std::llabs(std::int64_t{list_[i]});
    return sum;
}
