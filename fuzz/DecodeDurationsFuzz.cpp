// Identification of a learned signal against the default protocol table: a
// carrier in hertz, then durations in microseconds (marks positive, spaces negative).
#include "FuzzSupport.h"

#include "data/Identify.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Learned signals hold at most a few hundred durations; more only slows the run.
    constexpr std::size_t maxDurations = 512;
    fuzz::FieldReader fields(fuzz::Input(data, size));
    const std::int32_t carrier = fields.i32();
    DurationList wave;
    while (!fields.empty() && wave.size() < maxDurations)
        wave.push_back(fields.i32());
    std::vector<Identification> results;
    DecodeDurations(wave, carrier, results);
    return 0;
}
