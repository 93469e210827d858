// A stored format driven through the encoder and the decoder: a repeat count and
// eight bytes from which the parameter values are taken, then the format blob.
#include "FuzzSupport.h"

#include "data/ProtocolLibrary.h"
#include "ircode/Durations.h"
#include "ircode/Formula.h"
#include "ircode/ProtocolEngine.h"

#include <array>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FieldReader fields(fuzz::Input(data, size));
    // The first byte mod 4 gives 0 to 3 repeats; an input shorter than nine bytes reads its
    // missing fields as 0.
    const std::uint8_t repeat = fields.u8() % 4;
    std::array<std::uint8_t, 8> seeds{};
    for (std::uint8_t& seed : seeds)
        seed = fields.u8();
    FormatTree format;
    if (!ReadFormatBlob(fields.rest(), format))
        return 0;

    std::vector<std::int64_t> values(static_cast<std::size_t>(format.ParamCount()));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = seeds[i % seeds.size()] * static_cast<std::int64_t>(i + 1);
    ProtocolEngine engine;
    engine.MaxFrameTries = 2;
    // EncodeError and FormulaError count as rejections of a format, not findings; any other
    // exception still reaches libFuzzer.
    try {
        engine.SetFormat(&format);
        engine.SetParameterValues(values, false);
        engine.FrameRepeat = repeat;
        if (!engine.Encode())
            return 0;
        // Only the first DurationCount entries of Durations are the encoded signal.
        DurationList wave(engine.Durations.begin(), engine.Durations.begin() + engine.DurationCount);
        DurationList pairs;
        PairPeriodsOfRuns(wave, static_cast<int>(wave.size()), pairs);
        std::int32_t leadSpace = 0;
        const bool hasLeadSpace = format.FirstNegativeTiming(leadSpace);
        std::vector<FormatParam> params;
        // The same wave, pairs and lead space are decoded twice, once with asCarrier true and once
        // with it false.
        for (const bool asCarrier : {true, false})
            engine.Decode(wave, pairs, 0.2f, 0.2f, 0.8f, params, asCarrier, hasLeadSpace, leadSpace,
                          format.IsMarkFirst());
    } catch (const EncodeError&) {
    } catch (const FormulaError&) {
    }
    return 0;
}
