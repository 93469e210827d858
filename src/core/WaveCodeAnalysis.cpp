/*
 * Compares measured signal durations with a format's reference durations and decodes a learned
 * signal against the protocol table. Durations are signed, positive for marks and negative for
 * spaces. WithinTolerance is the single-duration test that the list comparisons build on: a
 * tolerance below 1 is read as a fraction of the reference, and from 1 up as an absolute amount.
 * The decoders run the shared IRDecoder once per admitted table entry, DecodeDurations widens the
 * tolerances rung by rung until some format fits, and ResolvePid43Family then reduces the results
 * to one when that family is among them.
 */
#include "core/WaveCodeAnalysis.h"

#include "core/LanByIniFunc.h"
#include "core/vanduData.h"
#include "platform/DayCount.h"
#include "platform/MessageService.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

namespace {

bool IsMark(std::int32_t duration) {
    return duration > 0;
}

// Zero has no sign here, so it is opposite to nothing.
bool OppositeSigns(std::int64_t a, std::int64_t b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// The length of a duration, in 64 bits: a learned duration may be the most
// negative 32-bit value, whose length does not fit 32 bits.
std::int64_t Length(std::int32_t duration) {
    return std::llabs(static_cast<std::int64_t>(duration));
}

// The tolerances are single precision in the data, but the product with the
// reference is formed and rounded in double precision, so that 30 x 0.15 gives
// 5 (the float product 4.5 would round to 4).
std::int64_t RoundedProduct(std::int64_t reference, float tol) {
    return platform::RoundHalfEvenToInt64(static_cast<double>(reference) * static_cast<double>(tol));
}

// Shared core of SymbolError and CompareDurationsMaxDev: the largest counted
// deviation over the positions from `start` to the last one both lists have.
template <typename CountsFn>
bool LargestDeviation(const UserStrArray& reference, const UserStrArray& measured, int start, float spaceTol,
                      float markTol, CountsFn counts, double& error) {
    // error keeps NoFitError on every false return.
    error = NoFitError;
    start = std::max(start, 0);
    const int last = std::min(High(reference), High(measured));
    // When there is no common position, the result is a fit with an error of 0.
    if (last < start) {
        error = 0;
        return true;
    }
    // Below 1 the deviation is a fraction of the reference, so reference 100 and measured 110 give
    // 0.1; a zero reference is not divided. The tolerance follows the reference's sign, every
    // position must pass it, and counts chooses which positions feed the maximum.
    const bool relative = spaceTol < 1.0f;
    double largest = 0;
    for (int i = start; i <= last; ++i) {
        const std::int64_t a = reference[i];
        const std::int64_t b = measured[i];
        if (OppositeSigns(a, b))
            return false;
        double d = static_cast<double>(std::llabs(b - a));
        if (relative && a != 0)
            d /= static_cast<double>(std::llabs(a));
        const bool mark = a > 0;
        if (d > static_cast<double>(mark ? markTol : spaceTol))
            return false;
        if (counts(mark))
            largest = std::max(largest, d);
    }
    error = largest;
    return true;
}

} // namespace

bool WithinTolerance(std::int32_t measured, std::int32_t reference, float spaceTol, float markTol) {
    if (OppositeSigns(measured, reference))
        return false;
    std::int64_t t;
    // From 1 up the tolerance is absolute and chosen by the measured value's sign. Below 1 it is
    // the reference times the fraction, negated for a space because the reference is then
    // negative.
    if (spaceTol >= 1.0f)
        t = platform::RoundHalfEvenToInt64(measured > 0 ? markTol : spaceTol);
    else
        t = measured > 0 ? RoundedProduct(reference, markTol) : -RoundedProduct(reference, spaceTol);
    const std::int64_t m = Length(measured);
    const std::int64_t r = Length(reference);
    // The bounds are strict: reference 1000 with a fraction of 0.1 gives a tolerance of 100, so
    // 1090 fits and 1100 does not.
    return r - t < m && m < r + t;
}

int CompareDurations(const UserStrArray& reference, const UserStrArray& measured, int start, float spaceTol,
                     float markTol, int& matchIndex, bool acceptLongerMeasured) {
    const int highA = High(reference);
    const int highB = High(measured);
    if (highA < 0 || highB < 0) {
        matchIndex = -1;
        return -1;
    }
    const int m = std::min(highA, highB);
    // Every common position from start except the last must fit; the last one, m, is judged below
    // by the lengths.
    for (int i = std::max(start, 0); i < m; ++i) {
        if (!WithinTolerance(measured[i], reference[i], spaceTol, markTol)) {
            matchIndex = i;
            return -1;
        }
    }
    // Long signals that end alike are taken as matching without their last run.
    if (highA >= 409 && highA == highB && !IsMark(reference[highA]))
        return 1;

    const std::int32_t a = reference[m];
    const std::int32_t b = measured[m];
    const bool lastFits = WithinTolerance(b, a, spaceTol, markTol);
    int result = 1;
    // Codes at m: -3 for opposite signs, -5 when the reference is longer by two or more, -6 when
    // it is longer by one and ends in a mark, -4 when the last duration is off, 2 when a longer
    // measured list is accepted, otherwise 1. With reference high 4 and measured high 6, the
    // result is 2 under acceptLongerMeasured or with a longer measured value at m, otherwise 1 or
    // -4 by the fit.
    if (OppositeSigns(a, b))
        result = -3;
    else if (highA < highB)
        result = (acceptLongerMeasured || Length(a) < Length(b)) ? 2 : (lastFits ? 1 : -4);
    else if (highA == highB)
        result = (!IsMark(a) || Length(a) < Length(b) || lastFits) ? 1 : -4;
    else if (highA == highB + 1)
        result = IsMark(reference[highA]) ? -6 : (lastFits ? 1 : -4);
    else
        result = -5;
    // matchIndex changes only on failure; a success leaves the caller's value.
    if (result < 0)
        matchIndex = m;
    return result;
}

bool SymbolError(const UserStrArray& reference, const UserStrArray& measured, int start, float spaceTol,
                 float markTol, int shape, double& error) {
    return LargestDeviation(
        reference, measured, start, spaceTol, markTol,
        [shape](bool mark) { return mark ? shape != 0 : shape != 1; }, error);
}

int ComparePairs(const UserStrArray& reference, const UserStrArray& measuredPairs, int start, float tol,
                 bool skipLast) {
    start = std::max(start, 0);
    UserStrArray periods;
    PairPeriods(reference, periods);
    const int highP = High(periods);
    const int highB = High(measuredPairs);
    // When the periods are longer, the last measured entry is left out of the check, and skipLast
    // drops one more. The result is -2 when the measured list is shorter by two or more, as with 5
    // entries against 7.
    int last = highP > highB ? highB - 1 : highP;
    if (skipLast)
        --last;
    for (int i = start; i <= last; ++i)
        if (!WithinTolerance(measuredPairs[i], periods[i], tol, tol))
            return -1;
    return highB + 1 < highP ? -2 : 1;
}

bool CompareDurationsMaxDev(const UserStrArray& reference, const UserStrArray& measuredPairs, int start,
                            float tol, double& error) {
    UserStrArray periods;
    PairPeriods(reference, periods);
    return LargestDeviation(
        periods, measuredPairs, start, tol, tol, [](bool) { return true; }, error);
}

int CompareDurationsAt(const UserStrArray& referencePairs, const UserStrArray& measuredPairs, int start,
                       float tol, int& matchIndex) {
    start = std::max(start, 0);
    const int highA = High(referencePairs);
    const int highB = High(measuredPairs);
    // Same bounds and result as ComparePairs, on pairs already formed, with the failing position
    // stored in matchIndex.
    const int last = highB < highA ? highB - 1 : highA;
    for (int i = start; i <= last; ++i) {
        if (!WithinTolerance(measuredPairs[i], referencePairs[i], tol, tol)) {
            matchIndex = i;
            return -1;
        }
    }
    return highB + 1 < highA ? -2 : 1;
}

int CompareTotal(const UserStrArray& a, const UserStrArray& b, float tol) {
    const int last = std::min(High(a), High(b)) - 1;
    // When either list has at most one entry, nothing is summed and the totals count as equal.
    if (last < 0)
        return 1;
    const auto sumA = static_cast<std::int32_t>(SumAbs(a, last));
    const auto sumB = static_cast<std::int32_t>(SumAbs(b, last));
    // The sums are narrowed to 32 bits, and b's total serves as the reference.
    return WithinTolerance(sumA, sumB, tol, tol) ? 1 : -1;
}

namespace {

constexpr std::size_t ResultNameCapacity = 18;

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Pair periods are what formats without a carrier are compared on; they are
// formed when no carrier was measured or the carrier test is off.
UserStrArray PairsForCarrier(const UserStrArray& wave, std::int32_t carrierHz) {
    UserStrArray pairs;
    // After the cast a negative rate is not below 1000, so it forms pairs only when it equals
    // AnyCarrier; in every other case the result is empty.
    if (static_cast<std::uint32_t>(carrierHz) < 1000 || carrierHz == AnyCarrier)
        PairPeriodsOfRuns(wave, static_cast<int>(wave.size()), pairs);
    return pairs;
}

// Decodes the signal with one table entry on the shared engine.
bool DecodeEntry(const TMyClientGs& entry, const UserStrArray& wave, const UserStrArray& pairs,
                 double spaceTol, double markTol, double waveTol, TTrueParaArray& params) {
    // The engine is shared: its format and FrameRepeat belong to the last decode, so DecodedResult
    // has to run before the next DecodeEntry.
    IRDecoder.SetFormat(entry.FormatTree.get());
    const bool hasCarrier = entry.FormatTree->RootRecord()->CarrierHz() > 1000;
    return IRDecoder.Decode(wave, pairs, static_cast<float>(spaceTol), static_cast<float>(markTol),
                            static_cast<float>(waveTol), params, hasCarrier, entry.HasLeadSpace,
                            entry.LeadSpace, entry.MarkFirst != 0);
}

TMyParamsList DecodedResult(int index, std::int32_t carrierHz, double decodedAt,
                            const TTrueParaArray& params) {
    const TFormatRoot& root = *ProtocolTable[static_cast<std::size_t>(index)].FormatTree->RootRecord();
    TMyParamsList result;
    result.FormatIndex = index;
    result.ProtocolId = root.ProtocolId();
    result.Name = platform::CutCp936(root.Name(), ResultNameCapacity);
    result.CarrierHz = carrierHz;
    result.FrameRepeat = IRDecoder.FrameRepeat;
    result.DecodedAt = decodedAt;
    result.Params = params;
    return result;
}

bool HasFormat(const TMyClientGs& entry) {
    return entry.FormatTree != nullptr && entry.FormatTree->RootRecord() != nullptr;
}

} // namespace

bool CarrierAdmitsFormat(std::int32_t learnedHz, std::uint32_t formatHz, double carrierTol) {
    const auto learned = static_cast<std::uint32_t>(learnedHz);
    // AnyCarrier admits every format. A learned rate up to 1000 (negative rates are large after
    // the cast) admits only formats up to 1000. Otherwise the format's carrier must be within
    // tolerance: learned 38000 against 36000 at 0.1 gives 32400 < 38000 < 39600.
    if (learnedHz == AnyCarrier)
        return true;
    if (learned <= 1000)
        return formatHz <= 1000;
    const auto tol = static_cast<float>(carrierTol);
    return formatHz >= 1000 && WithinTolerance(learnedHz, static_cast<std::int32_t>(formatHz), tol, tol);
}

int DecodeWithAllFormats(const UserStrArray& Wave, TMyParamsListArr& Results, std::int32_t CarrierHz,
                         double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, bool Only34) {
    Results.clear();
    const double decodedAt = platform::CurrentDayCount();
    const UserStrArray pairs = PairsForCarrier(Wave, CarrierHz);
    for (std::size_t i = 0; i < ProtocolTable.size(); ++i) {
        const TMyClientGs& entry = ProtocolTable[i];
        // Only34 selects either the entries of class 3 and up or those below. All results share
        // one decode time, and the return value is always 1.
        if ((entry.FormatClass >= 3) != Only34 || !HasFormat(entry))
            continue;
        if (!CarrierAdmitsFormat(CarrierHz, entry.FormatTree->RootRecord()->CarrierHz(), CarrierTol))
            continue;
        TTrueParaArray params;
        if (DecodeEntry(entry, Wave, pairs, SpaceTol, MarkTol, WaveTol, params))
            Results.push_back(DecodedResult(static_cast<int>(i), CarrierHz, decodedAt, params));
    }
    return 1;
}

bool DecodeWithFormat(const UserStrArray& Wave, TMyParamsListArr& Results, std::int32_t CarrierHz,
                      double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, int FormatIndex,
                      bool AllowEmpty) {
    Results.clear();
    if (FormatIndex < 0 || static_cast<std::size_t>(FormatIndex) >= ProtocolTable.size())
        return false;
    const TMyClientGs& entry = ProtocolTable[static_cast<std::size_t>(FormatIndex)];
    // false only for a bad index, a missing format or a carrier that does not admit the format; a
    // failed decode still returns true.
    if (!HasFormat(entry) ||
        !CarrierAdmitsFormat(CarrierHz, entry.FormatTree->RootRecord()->CarrierHz(), CarrierTol))
        return false;
    TTrueParaArray params;
    if (DecodeEntry(entry, Wave, PairsForCarrier(Wave, CarrierHz), SpaceTol, MarkTol, WaveTol, params)) {
        Results.push_back(DecodedResult(FormatIndex, CarrierHz, platform::CurrentDayCount(), params));
    } else if (AllowEmpty) {
        TMyParamsList empty;
        empty.FrameRepeat = IRDecoder.FrameRepeat;
        empty.Params = params;
        Results.push_back(std::move(empty));
    }
    return true;
}

void DecodeDurations(const UserStrArray& Wave, std::int32_t CarrierHz, TMyParamsListArr& Results) {
    try {
        // Rungs are tried in order until one yields results, and each rung first sets the
        // decoder's frame-try limit.
        for (const TToleranceSet& rung : ToleranceLadder) {
            IRDecoder.MaxFrameTries = rung.MaxFrameTries;
            DecodeWithAllFormats(Wave, Results, CarrierHz, rung.SpaceTol, rung.MarkTol, rung.WaveTol,
                                 rung.CarrierTol, false);
            if (!Results.empty())
                break;
        }
    } catch (const std::exception&) {
        // On an exception the results of the rung that threw stay as they are, and no family
        // resolution runs.
        platform::ShowError(LangText(19), QStringLiteral("Error"));
        return;
    }
    ResolvePid43Family(Wave, Results);
}

bool IsPid43Family(std::string_view pid) {
    return SameTextIgnoringCase(pid, "PID0043") || SameTextIgnoringCase(pid, "PID0044") ||
           SameTextIgnoringCase(pid, "PID0045");
}

void ResolvePid43Family(const UserStrArray& Wave, TMyParamsListArr& Results) {
    const auto isFamily = [](const TMyParamsList& r) { return IsPid43Family(r.ProtocolId); };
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
    // A mean nearer 8890 than 8440 chooses between PID0045 and PID0043 by carrier; otherwise
    // PID0044 stays.
    if (std::llabs(mean - 8890) < std::llabs(mean - 8440)) {
        const std::int64_t carrier = Results.front().CarrierHz;
        // The distance from 38000 is compared with the carrier minus 36000: a carrier of 38000
        // gives 0 < 2000 and PID0045, while 36000 gives 2000 < 0, which is false, and PID0043.
        chosen = std::llabs(carrier - 38000) < carrier - 36000 ? "PID0045" : "PID0043";
    }
    auto kept = std::find_if(Results.begin(), Results.end(), [&](const TMyParamsList& r) {
        return SameTextIgnoringCase(r.ProtocolId, chosen);
    });
    // When the chosen id was decoded nowhere, the first family result is kept instead.
    if (kept == Results.end())
        kept = firstFamily;
    TMyParamsList only = std::move(*kept);
    // Every other result, of the family or not, is dropped.
    Results.clear();
    Results.push_back(std::move(only));
}
