#include "data/Identify.h"

#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/DurationMatch.h"
#include "ircode/Durations.h"
#include "ircode/ProtocolDecoder.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

constexpr std::size_t ResultNameCapacity = 18;

// Pair periods are what formats without a carrier are compared on; they are
// formed when no carrier was measured or the carrier test is off.
DurationList PairsForCarrier(const DurationList& wave, std::int32_t carrierHz) {
    DurationList pairs;
    if (static_cast<std::uint32_t>(carrierHz) < 1000 || carrierHz == AnyCarrier)
        PairPeriodsOfRuns(wave, static_cast<int>(wave.size()), pairs);
    return pairs;
}

// Decodes the signal with one table entry on the shared engine. With
// `skipRuledOut` a format whose first mark the signal's does not fit is not
// set up at all; the engine then keeps its state of the format before.
bool DecodeEntry(const LibraryFormat& entry, const DurationList& wave, const DurationList& pairs,
                 double spaceTol, double markTol, double waveTol, std::vector<FormatParam>& params,
                 bool skipRuledOut) {
    const bool hasCarrier = entry.Tree->RootRecord()->CarrierHz() > 1000;
    const auto space = static_cast<float>(spaceTol);
    const auto mark = static_cast<float>(markTol);
    if (skipRuledOut && hasCarrier && entry.FirstMark != 0 &&
        FirstMarkRulesOut(entry.FirstMark, wave, space, mark))
        return false;
    SharedEngine.SetFormat(entry.Tree.get());
    return SharedEngine.Decode(wave, pairs, space, mark, static_cast<float>(waveTol), params, hasCarrier,
                               entry.HasLeadSpace, entry.LeadSpace, entry.MarkFirst != 0);
}

Identification DecodedResult(int index, std::int32_t carrierHz, double decodedAt,
                             const std::vector<FormatParam>& params) {
    const FormatRoot& root = *ProtocolTable[static_cast<std::size_t>(index)].Tree->RootRecord();
    Identification result;
    result.FormatIndex = index;
    result.ProtocolId = root.ProtocolId();
    result.Name = platform::CutCp936(root.Name(), ResultNameCapacity);
    result.CarrierHz = carrierHz;
    result.FrameRepeat = SharedEngine.FrameRepeat;
    result.DecodedAt = decodedAt;
    result.Params = params;
    return result;
}

bool HasFormat(const LibraryFormat& entry) {
    return entry.Tree != nullptr && entry.Tree->RootRecord() != nullptr;
}

// The tolerances of one decoding run.
struct Tolerances {
    double Space;
    double Mark;
    double Wave;
};

// Whether a capture that a format read as cut short may be a key press of
// another format whose key the learner did not record: a format that keeps its
// key in a later frame (a prefix frame, then a key frame) reads the capture,
// completed as the format that read it sends the frame it stops in, and its
// last parameter lies in the runs the capture lacks or in its last run, which
// the learner may have cut. The capture then agrees with that format's key
// frame as far as it goes, whatever key the frame holds, and every key of such
// a remote would be read as one code. `cutFrameRests` are the rests of the
// frames (ProtocolEngine::CutFrameRest) of the results, empty for a reading
// that did not take the capture as cut short; `keyFormats` the table indices
// of the formats tried that keep their key in a later frame.
bool MayHoldUnrecordedKey(const DurationList& wave, std::int32_t carrierHz, const Tolerances& tol,
                          const std::vector<Identification>& results,
                          const std::vector<DurationList>& cutFrameRests,
                          const std::vector<std::size_t>& keyFormats) {
    if (wave.empty() || keyFormats.empty())
        return false;
    const int lastRun = static_cast<int>(wave.size()) - 1;
    for (std::size_t k = 0; k < results.size(); ++k) {
        const DurationList& rest = cutFrameRests[k];
        // Formats that send the same frame leave the same rest: it is tried once.
        const auto here = cutFrameRests.begin() + static_cast<std::ptrdiff_t>(k);
        if (rest.empty() || std::find(cutFrameRests.begin(), here, rest) != here)
            continue;
        DurationList completed(wave.begin(), wave.end() - 1);
        completed.insert(completed.end(), rest.begin(), rest.end());
        const DurationList pairs = PairsForCarrier(completed, carrierHz);
        for (const std::size_t index : keyFormats) {
            // A format that read the capture as cut short read its parameters
            // from the whole frames.
            if (static_cast<std::size_t>(results[k].FormatIndex) == index)
                continue;
            std::vector<FormatParam> params;
            if (DecodeEntry(ProtocolTable[index], completed, pairs, tol.Space, tol.Mark, tol.Wave, params,
                            true) &&
                SharedEngine.LastParameterRun >= lastRun)
                return true;
        }
    }
    return false;
}

} // namespace

bool CarrierAdmitsFormat(std::int32_t learnedHz, std::uint32_t formatHz, double carrierTol) {
    const auto learned = static_cast<std::uint32_t>(learnedHz);
    if (learnedHz == AnyCarrier)
        return true;
    if (learned <= 1000)
        return formatHz <= 1000;
    const auto tol = static_cast<float>(carrierTol);
    return formatHz >= 1000 && WithinTolerance(learnedHz, static_cast<std::int32_t>(formatHz), tol, tol);
}

int DecodeWithAllFormats(const DurationList& Wave, std::vector<Identification>& Results,
                         std::int32_t CarrierHz, double SpaceTol, double MarkTol, double WaveTol,
                         double CarrierTol, bool Only34) {
    Results.clear();
    // The moment of the call, taken when the first format decodes.
    std::optional<double> decodedAt;
    const DurationList pairs = PairsForCarrier(Wave, CarrierHz);
    std::vector<std::size_t> keyFormats;
    std::vector<DurationList> cutFrameRests; // one per result
    for (std::size_t i = 0; i < ProtocolTable.size(); ++i) {
        const LibraryFormat& entry = ProtocolTable[i];
        if ((entry.FormatClass >= 3) != Only34 || !HasFormat(entry))
            continue;
        if (!CarrierAdmitsFormat(CarrierHz, entry.Tree->RootRecord()->CarrierHz(), CarrierTol))
            continue;
        if (entry.KeyInLaterFrame)
            keyFormats.push_back(i);
        std::vector<FormatParam> params;
        if (!DecodeEntry(entry, Wave, pairs, SpaceTol, MarkTol, WaveTol, params, true))
            continue;
        if (!decodedAt)
            decodedAt = platform::CurrentDayCount();
        Results.push_back(DecodedResult(static_cast<int>(i), CarrierHz, *decodedAt, params));
        cutFrameRests.push_back(SharedEngine.CutFrameRest);
    }
    // A capture that may hold another remote's key press cut before its key
    // gives no reading that takes it as cut short.
    if (MayHoldUnrecordedKey(Wave, CarrierHz, {SpaceTol, MarkTol, WaveTol}, Results, cutFrameRests,
                             keyFormats)) {
        std::vector<Identification> whole;
        for (std::size_t k = 0; k < Results.size(); ++k)
            if (cutFrameRests[k].empty())
                whole.push_back(std::move(Results[k]));
        Results = std::move(whole);
    }
    return 1;
}

bool DecodeWithFormat(const DurationList& Wave, std::vector<Identification>& Results, std::int32_t CarrierHz,
                      double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, int FormatIndex,
                      bool AllowEmpty) {
    Results.clear();
    if (FormatIndex < 0 || static_cast<std::size_t>(FormatIndex) >= ProtocolTable.size())
        return false;
    const LibraryFormat& entry = ProtocolTable[static_cast<std::size_t>(FormatIndex)];
    if (!HasFormat(entry) ||
        !CarrierAdmitsFormat(CarrierHz, entry.Tree->RootRecord()->CarrierHz(), CarrierTol))
        return false;
    std::vector<FormatParam> params;
    // The empty result reports the engine's try, so the format is always tried.
    if (DecodeEntry(entry, Wave, PairsForCarrier(Wave, CarrierHz), SpaceTol, MarkTol, WaveTol, params,
                    false)) {
        Results.push_back(DecodedResult(FormatIndex, CarrierHz, platform::CurrentDayCount(), params));
    } else if (AllowEmpty) {
        Identification empty;
        empty.FrameRepeat = SharedEngine.FrameRepeat;
        empty.Params = params;
        Results.push_back(std::move(empty));
    }
    return true;
}

void DecodeAtStep(const DurationList& Wave, std::int32_t CarrierHz, const ToleranceStep& Step,
                  std::vector<Identification>& Results) {
    SharedEngine.MaxFrameTries = Step.MaxFrameTries;
    DecodeWithAllFormats(Wave, Results, CarrierHz, Step.SpaceTol, Step.MarkTol, Step.WaveTol, Step.CarrierTol,
                         false);
}

void DecodeDurations(const DurationList& Wave, std::int32_t CarrierHz, std::vector<Identification>& Results) {
    try {
        for (const ToleranceStep& rung : ToleranceLadder) {
            DecodeAtStep(Wave, CarrierHz, rung, Results);
            if (!Results.empty())
                break;
        }
    } catch (const std::exception&) {
        platform::ShowError(LangText(19), QStringLiteral("Error"));
        return;
    }
    ResolvePid43Family(Wave, Results);
    PreferClosestCarrier(Results);
}

bool AcceptedAtStricterTolerances(const DurationList& Wave, std::int32_t CarrierHz, int FormatIndex) {
    // Only a result counts: the call is also true when the carrier alone
    // admits the format.
    std::vector<Identification> again;
    try {
        return DecodeWithFormat(Wave, again, CarrierHz, 0.15, 0.1, 0.3, 0.2, FormatIndex, false) &&
               !again.empty();
    } catch (const std::exception&) {
        return false;
    }
}

int ChooseLearnedResult(const std::vector<Identification>& Results, int SlotFormat, int& PreferredFormat,
                        const std::function<bool(int FormatIndex)>& PassesStrictCheck) {
    if (Results.size() <= 1)
        return Results.empty() ? -1 : 0;
    const auto firstWhere = [&](const auto& holds) {
        for (std::size_t i = 0; i < Results.size(); ++i)
            if (holds(Results[i]))
                return static_cast<int>(i);
        return -1;
    };
    int chosen = firstWhere([&](const Identification& r) { return PassesStrictCheck(r.FormatIndex); });
    if (chosen < 0 && SlotFormat >= 0)
        chosen = firstWhere([&](const Identification& r) { return r.FormatIndex == SlotFormat; });
    if (chosen < 0)
        chosen = firstWhere([](const Identification& r) { return r.ProtocolId == "PID0045"; });
    if (chosen < 0 && PreferredFormat >= 0)
        chosen = firstWhere([&](const Identification& r) { return r.FormatIndex == PreferredFormat; });
    if (chosen < 0) {
        PreferredFormat = Results.front().FormatIndex;
        chosen = 0;
    }
    return chosen;
}

int ChooseLearnedResult(const DurationList& Wave, std::int32_t CarrierHz,
                        const std::vector<Identification>& Results) {
    int preferred = -1;
    return ChooseLearnedResult(Results, -1, preferred, [&](int format) {
        return AcceptedAtStricterTolerances(Wave, CarrierHz, format);
    });
}

bool IsPid43Family(std::string_view pid) {
    return EqualsIgnoringCase(pid, "PID0043") || EqualsIgnoringCase(pid, "PID0044") ||
           EqualsIgnoringCase(pid, "PID0045");
}

void ResolvePid43Family(const DurationList& Wave, std::vector<Identification>& Results) {
    const auto isFamily = [](const Identification& r) { return IsPid43Family(r.ProtocolId); };
    const auto firstFamily = std::find_if(Results.begin(), Results.end(), isFamily);
    if (firstFamily == Results.end())
        return;
    // The mean of the first durations, a long one counted as two: about 889 us
    // for the 889 us half-bit, 844 us for the short one.
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < Wave.size() && i < 6; ++i) {
        const std::int64_t length = std::llabs(static_cast<std::int64_t>(Wave[i]));
        sum += length;
        count += length > 12000 ? 2 : 1;
    }
    const std::int64_t mean = count > 0 ? sum / count : 0;
    std::string_view chosen = "PID0044";
    if (std::llabs(mean - 8890) < std::llabs(mean - 8440)) {
        const std::int64_t carrier = Results.front().CarrierHz;
        chosen = std::llabs(carrier - 38000) < carrier - 36000 ? "PID0045" : "PID0043";
    }
    auto kept = std::find_if(Results.begin(), Results.end(), [&](const Identification& r) {
        return EqualsIgnoringCase(r.ProtocolId, chosen);
    });
    if (kept == Results.end())
        kept = firstFamily;
    Identification only = std::move(*kept);
    Results.clear();
    Results.push_back(std::move(only));
}

void PreferClosestCarrier(std::vector<Identification>& Results) {
    const auto distance = [](const Identification& r) {
        const FormatRoot& root = *ProtocolTable[static_cast<std::size_t>(r.FormatIndex)].Tree->RootRecord();
        return std::llabs(static_cast<std::int64_t>(root.CarrierHz()) - r.CarrierHz);
    };
    const auto sameValues = [](const Identification& a, const Identification& b) {
        return std::ranges::equal(a.Params, b.Params, {}, &FormatParam::Value, &FormatParam::Value);
    };
    std::vector<Identification> kept;
    for (const Identification& result : Results) {
        const bool measured =
            static_cast<std::uint32_t>(result.CarrierHz) > 1000 && result.CarrierHz != AnyCarrier;
        const bool fartherThanAnother =
            measured && std::ranges::any_of(Results, [&](const Identification& other) {
                return sameValues(result, other) && distance(other) < distance(result);
            });
        if (!fartherThanAnother)
            kept.push_back(result);
    }
    Results = std::move(kept);
}

std::array<std::int64_t, kColumnCodeParamCount> KeyValuesOfResult(const Identification& Result) {
    std::array<std::int64_t, kColumnCodeParamCount> values{};
    std::size_t taken = 0;
    for (const FormatParam& param : Result.Params) {
        if (param.IsKind4 != 0)
            continue;
        if (taken == values.size())
            break;
        values[taken++] = param.Value;
    }
    return values;
}
