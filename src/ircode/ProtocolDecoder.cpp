// The decoding side of the protocol engine: analysis through synthesis. A pass
// walks the format's frame sequence part by part with the encoder and, after
// every part and for a parameter field after every digit, compares what was
// sent (merged into mark and space runs) with the learned signal.
//
// Four decoders share one pass: formats with a carrier are compared on the
// learned durations, formats without on pair periods (a mark plus the space
// after it); mark-first formats choose each digit by the smallest symbol
// error, space-first formats take the first symbol that matches, and binary
// space-first fields can go back one bit, or one part.
#include "ircode/ProtocolEngine.h"

#include "ircode/Digits.h"
#include "ircode/DurationMatch.h"
#include "ircode/Durations.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::size_t ParamNameCapacity = 12;

// The verdict on lengths once every frame has matched: whether the learned
// signal ends where the encoded one does, runs on, or ends too early.
int CompareLengths(const DurationList& encodedRuns, const DurationList& wave, const DurationList& pairs,
                   bool carrier, bool hasRepeat, float spaceTol, float markTol) {
    const int runsOn = hasRepeat ? ProtocolEngine::DecodeSignalRunsOn : ProtocolEngine::DecodeSignalTooLong;
    if (carrier) {
        const int n = static_cast<int>(wave.size());
        const int e = encodedRuns.empty() ? 0 : LastIndexAdjusted(encodedRuns);
        if (e < n)
            return runsOn;
        if (e > n)
            return ProtocolEngine::DecodeSignalTooShort;
        const bool lastFits = n > 0 && WithinTolerance(wave[n - 1], encodedRuns[n - 1], spaceTol, markTol);
        return lastFits ? ProtocolEngine::DecodeMatched : ProtocolEngine::DecodeLastRunOff;
    }
    DurationList periods;
    PairPeriods(encodedRuns, periods);
    const int n = static_cast<int>(pairs.size());
    const int e = static_cast<int>(periods.size());
    if (e < n)
        return runsOn;
    if (e > n + 1)
        return ProtocolEngine::DecodeSignalTooShort;
    return ProtocolEngine::DecodeMatched;
}

// Output position, label count and part time: what trying a symbol sets back.
struct OutputMark {
    int Durations = 0;
    int Labels = 0;
    std::int64_t PartTime = 0;
};

// The state of a pass before the last bit of a binary field, to which a
// space-first pass can return once when the next part does not match.
struct StepBackPoint {
    bool Valid = false;
    std::size_t FrameIndex = 0;
    std::size_t PartIndex = 0;
    ProtocolEngine::FrameProgress Frame;
    int ParamCount = 0;
    int Start = 0;
    int PartStart = 0; // output position where the field began
    OutputMark BeforeLastBit;
};

struct FramePlan {
    ProtocolEngine::FrameToSend Frame;
    std::vector<ProtocolEngine::PartToSend> Parts;
};

// One decoding pass over the frame sequence of one repetition count.
class DecodePass {
public:
    DecodePass(ProtocolEngine& engine, const DurationList& wave, const DurationList& pairs, bool carrier,
               bool markFirst, float spaceTol, float markTol, std::vector<FormatParam>& params)
        : engine_(engine), root_(*engine.Format->RootRecord()), wave_(wave), pairs_(pairs), carrier_(carrier),
          markFirst_(markFirst), spaceTol_(spaceTol), markTol_(carrier ? markTol : spaceTol),
          params_(params) {
        for (int k = 0; k < FormatRoot::SymbolListSlots; ++k) {
            symbols_[static_cast<std::size_t>(k)] = root_.SymbolTiming(k);
            hasSymbol_[static_cast<std::size_t>(k)] = root_.HasSymbolTiming(k);
        }
        // The space-first carrier decoder searches digits with tolerances capped
        // below those it checks fixed parts with.
        bool ok = false;
        DurationList zero;
        ParseIntList(Symbol(0), ',', ok, zero);
        const float cap = ok && zero.size() >= 2 ? 0.2f : 0.15f;
        digitSpaceTol_ = std::min(spaceTol_, cap);
        digitMarkTol_ = std::min(markTol_, cap);
    }

    bool HasRepeat = false;
    bool HasTail = false;

    int Run(int repeatCount);

private:
    bool Plan(const std::vector<SequencedFrame>& sequence);
    bool DecodePart(const ProtocolEngine::FrameToSend& frame, const ProtocolEngine::PartToSend& part,
                    std::int64_t& time);
    bool DecodeFixedPart(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    bool SearchMarkFirst(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    bool SearchDigits(const ProtocolEngine::PartToSend& part, int radix, std::int64_t& time);
    bool SearchBits(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    void FinishField(const ProtocolEngine::PartToSend& part, int partStart, std::int64_t time,
                     std::int64_t value, int width, int labelBits);

    std::string MarkFirstSymbol(int symbol, int position, int count,
                                const ProtocolEngine::PartToSend& part) const;
    bool NextPartStartsWithSpace(const FormatPart& field) const;

    // Merges the output into runs and compares it from the start position;
    // a match moves the start position to its end.
    bool Matches();
    bool MeasureSymbol(double& error) const;
    int MeasureSpaceFirst();
    void MergeOutput();
    void Advance() { start_ = carrier_ ? LastIndex(merged_) : LastIndex(merged_) / 2 - 1; }

    // The root's symbol lists, read once for the pass.
    const std::string& Symbol(int k) const { return symbols_[static_cast<std::size_t>(k)]; }
    bool HasSymbol(int k) const {
        return k >= 0 && k < FormatRoot::SymbolListSlots && hasSymbol_[static_cast<std::size_t>(k)];
    }

    OutputMark Mark(std::int64_t partTime) const {
        return {engine_.DurationCount, engine_.LabelCount, partTime};
    }
    void Reset(const OutputMark& mark) {
        engine_.DurationCount = mark.Durations;
        engine_.LabelCount = mark.Labels;
    }
    StepBackPoint Capture() const;
    void Restore(const StepBackPoint& point);

    ProtocolEngine& engine_;
    const FormatRoot& root_;
    const DurationList& wave_;
    const DurationList& pairs_;
    const bool carrier_;
    const bool markFirst_;
    const float spaceTol_;
    const float markTol_;
    float digitSpaceTol_;
    float digitMarkTol_;
    std::vector<FormatParam>& params_;
    std::array<std::string, FormatRoot::SymbolListSlots> symbols_;
    std::array<bool, FormatRoot::SymbolListSlots> hasSymbol_{};

    std::vector<FramePlan> plans_;
    std::size_t frameIndex_ = 0;
    std::size_t partIndex_ = 0;
    ProtocolEngine::FrameProgress frame_;
    int paramCount_ = 0;
    int start_ = 0;
    DurationList merged_;

    // Space-first passes: the point built for the current part, the one of the
    // part before, and the point a resumed field continues from.
    StepBackPoint pending_;
    StepBackPoint saved_;
    StepBackPoint resumedFrom_;
    bool resumed_ = false;
};

int DecodePass::Run(int repeatCount) {
    engine_.MatchIndex = -1;
    engine_.DurationCount = 0;
    engine_.LabelCount = 0;
    engine_.FrameRepeat = static_cast<std::uint8_t>(repeatCount);
    std::vector<SequencedFrame> sequence;
    if (!engine_.BuildSequence(sequence, HasRepeat, HasTail) || !Plan(sequence)) {
        HasRepeat = false;
        HasTail = false;
        return ProtocolEngine::DecodeBadFormat;
    }
    paramCount_ = 0;
    start_ = 0;
    pending_ = {};
    saved_ = {};
    resumed_ = false;
    frameIndex_ = 0;
    partIndex_ = 0;
    frame_ = {engine_.DurationCount, 0, 0};
    while (frameIndex_ < plans_.size()) {
        const FramePlan& plan = plans_[frameIndex_];
        if (partIndex_ == plan.Parts.size()) {
            engine_.EndFrame(plan.Frame, static_cast<int>(frameIndex_), frame_);
            ++frameIndex_;
            partIndex_ = 0;
            frame_ = {engine_.DurationCount, 0, 0};
            continue;
        }
        const ProtocolEngine::PartToSend& part = plan.Parts[partIndex_];
        if (!markFirst_ && !resumed_) {
            saved_ = pending_;
            pending_ = Capture();
        }
        std::int64_t time = 0;
        if (DecodePart(plan.Frame, part, time)) {
            ProtocolEngine::AccountPart(part, time, frame_);
            ++partIndex_;
            continue;
        }
        if (saved_.Valid) {
            Restore(saved_);
            saved_.Valid = false;
            continue;
        }
        if (frameIndex_ + 1 < plans_.size())
            HasTail = false;
        return ProtocolEngine::DecodePartFailed - static_cast<int>(partIndex_);
    }
    MergeOutput();
    return CompareLengths(merged_, wave_, pairs_, carrier_, HasRepeat, spaceTol_, markTol_);
}

bool DecodePass::Plan(const std::vector<SequencedFrame>& sequence) {
    plans_.clear();
    if (!engine_.IsEncodable(sequence))
        return false;
    for (const SequencedFrame& item : sequence) {
        FramePlan plan{*engine_.ResolveFrame(*item.Node), {}};
        for (std::size_t i = 0; i < plan.Frame.PartsOf->Count(); ++i)
            plan.Parts.push_back(*engine_.ResolvePart(plan.Frame, *plan.Frame.PartsOf->Nodes(i)));
        plans_.push_back(std::move(plan));
    }
    return true;
}

bool DecodePass::DecodePart(const ProtocolEngine::FrameToSend& frame, const ProtocolEngine::PartToSend& part,
                            std::int64_t& time) {
    const FormatPart& content = *part.Content->PartRecord();
    if (content.IsData() == 0)
        return DecodeFixedPart(part, time);
    // Fields whose value is known are encoded in the format's own coding, as any
    // encoding sends them, and checked; only parameter fields of a frame sent as
    // itself are searched digit by digit.
    const bool searched =
        !frame.Repeats && part.Content == part.Part && !content.HasFormula() && content.IsParameter() != 0;
    if (!searched) {
        time = engine_.EncodeCodeField(part, frame_.Digits, engine_.FormatCoding());
        return Matches();
    }
    if (markFirst_)
        return SearchMarkFirst(part, time);
    if (HasSymbol(9))
        return SearchDigits(part, 16, time);
    if (HasSymbol(2))
        return SearchDigits(part, 4, time);
    return SearchBits(part, time);
}

bool DecodePass::DecodeFixedPart(const ProtocolEngine::PartToSend& part, std::int64_t& time) {
    const std::string timing = part.Content->PartRecord()->TimingOrDigits();
    if (timing.find('|') == std::string::npos) {
        time = engine_.EncodeFixedPart(part, frame_.Time);
        return Matches();
    }
    // Alternatives are tried in turn; the first that matches is the one a
    // later encoding sends.
    std::vector<std::string> alternatives;
    SplitStr(timing, '|', alternatives);
    const OutputMark before = Mark(0);
    const std::uint8_t previous = engine_.AltIndex;
    for (std::size_t k = 0; k < alternatives.size(); ++k) {
        Reset(before);
        engine_.AltIndex = static_cast<std::uint8_t>(k);
        time = engine_.EncodeFixedPart(part, frame_.Time);
        if (Matches())
            return true;
    }
    engine_.AltIndex = previous;
    return false;
}

bool DecodePass::SearchMarkFirst(const ProtocolEngine::PartToSend& part, std::int64_t& time) {
    const FormatPart& content = *part.Content->PartRecord();
    const int count = ProtocolEngine::FieldDigitCount(content);
    const int radix = engine_.SymbolCount;
    const bool lsbFirst = root_.LsbFirst() != 0;
    const int partStart = engine_.DurationCount;
    std::string digits(static_cast<std::size_t>(count), '0');
    time = 0;
    for (int p = 1; p <= count; ++p) {
        const OutputMark before = Mark(time);
        int lastMatch = -1;
        int best = -1;
        double bestError = NoFitError;
        for (int k = 0; k < radix && k < static_cast<int>(ProtocolEngine::HexDigits.size()); ++k) {
            if (!HasSymbol(k))
                continue;
            Reset(before);
            engine_.SendScaledTiming(MarkFirstSymbol(k, p, count, part));
            MergeOutput();
            double error = NoFitError;
            bool fits = MeasureSymbol(error);
            // The last digit's final space may run into a space that begins the
            // next part: measure the symbol without it.
            if (!fits && lastMatch < 0 && carrier_ && p == count && !merged_.empty() &&
                NextPartStartsWithSpace(content)) {
                merged_.pop_back();
                fits = MeasureSymbol(error);
            }
            if (!fits) {
                if (lastMatch >= 0)
                    break;
                continue;
            }
            lastMatch = k;
            if (error < bestError || best < 0) {
                best = k;
                bestError = error;
            }
        }
        if (best < 0) {
            engine_.MatchIndex = carrier_ ? engine_.DurationCount - 1 : engine_.DurationCount / 2 - 1;
            return false;
        }
        Reset(before);
        const int digitStart = engine_.DurationCount;
        time = before.PartTime + engine_.SendScaledTiming(MarkFirstSymbol(best, p, count, part));
        const int significance = lsbFirst ? p - 1 : count - p;
        digits[static_cast<std::size_t>(count - 1 - significance)] =
            ProtocolEngine::HexDigits[static_cast<std::size_t>(best)];
        engine_.AddMark(digitStart, engine_.DurationCount - 1, 2, LowByte(p), 1,
                        ProtocolEngine::DigitLabelName(significance), best);
    }
    const FieldCoding coding = engine_.FormatCoding();
    const int labelBits = coding == FieldCoding::Radix ? 4 : coding == FieldCoding::Base4 ? 2 : 1;
    FinishField(part, partStart, time, BaseToInt(digits, radix), count * engine_.SymbolBits,
                count * labelBits);
    return true;
}

bool DecodePass::SearchDigits(const ProtocolEngine::PartToSend& part, int radix, std::int64_t& time) {
    const FormatPart& content = *part.Content->PartRecord();
    const int count = ProtocolEngine::FieldDigitCount(content);
    const bool hex = radix == 16;
    const int bitsPerDigit = hex ? 4 : 2;
    const bool lsbFirst = root_.LsbFirst() != 0;
    const bool firstPartOfFrame = partIndex_ == 0;
    const int partStart = engine_.DurationCount;
    // Hexadecimal digits one character each; base-4 digits two binary characters each.
    std::string text(static_cast<std::size_t>(hex ? count : 2 * count), '0');
    time = 0;
    for (int p = 1; p <= count; ++p) {
        const OutputMark before = Mark(time);
        int found = -1;
        for (int k = radix - 1; k >= 0 && found < 0; --k) {
            if (hex && !HasSymbol(k))
                continue;
            Reset(before);
            const int runsBefore =
                firstPartOfFrame ? MergeRunsCount(engine_.Durations, engine_.DurationCount) : 0;
            const std::int64_t symbolTime = engine_.SendScaledTiming(Symbol(k));
            // At the start of a frame a symbol that only lengthens the run
            // before it cannot be told from that run.
            if (firstPartOfFrame && MergeRunsCount(engine_.Durations, engine_.DurationCount) == runsBefore)
                continue;
            if (MeasureSpaceFirst() > 0) {
                found = k;
                time = before.PartTime + symbolTime;
            }
        }
        if (found < 0)
            return false;
        const int significance = lsbFirst ? p - 1 : count - p;
        const auto place = static_cast<std::size_t>(count - 1 - significance);
        if (hex)
            text[place] = ProtocolEngine::HexDigits[static_cast<std::size_t>(found)];
        else
            text.replace(2 * place, 2, BitPairText(found));
        engine_.AddMark(before.Durations, engine_.DurationCount - 1, 2, LowByte(p), 1,
                        ProtocolEngine::DigitLabelName(significance), 0);
    }
    FinishField(part, partStart, time, BaseToInt(text, hex ? 16 : 2), count * bitsPerDigit,
                count * bitsPerDigit);
    return true;
}

bool DecodePass::SearchBits(const ProtocolEngine::PartToSend& part, std::int64_t& time) {
    const FormatPart& content = *part.Content->PartRecord();
    const FormatFrame& frame = *part.FrameRecord;
    const int count = ProtocolEngine::FieldDigitCount(content);
    const bool lsbFirst = root_.LsbFirst() != 0;
    const bool alternateOne = HasSymbol(3);
    // The bits not decoded again keep the field's value, which matters when a
    // field is resumed at its last bit.
    std::string bits = IntToBin(count, std::max<std::int64_t>(content.Value(), 0));
    const bool resumed = resumed_;
    resumed_ = false;
    const int partStart = resumed ? resumedFrom_.PartStart : engine_.DurationCount;
    time = resumed ? resumedFrom_.BeforeLastBit.PartTime : 0;
    int p = resumed ? count : 1;
    bool onlyOne = resumed;
    // The point before an earlier bit that was taken as 0 on a partial match.
    bool backUpSet = false;
    int backUpBit = 0;
    OutputMark backUp;

    while (p <= count) {
        const int significance = lsbFirst ? p - 1 : count - p;
        const auto place = static_cast<std::size_t>(count - 1 - significance);
        const bool patterns = part.IsLast && p == count && frame.PlainLastBit() == 0;
        const OutputMark before = Mark(time);
        auto accept = [&](char bit, std::int64_t symbolTime, std::int64_t labelValue) {
            time = before.PartTime + symbolTime;
            bits[place] = bit;
            engine_.AddMark(before.Durations, engine_.DurationCount - 1, 2, LowByte(p), 1,
                            ProtocolEngine::DigitLabelName(significance), labelValue);
        };
        if (!onlyOne) {
            const std::int64_t symbolTime =
                engine_.SendScaledTiming(patterns ? frame.LastZeroTiming() : Symbol(0));
            const int r = MeasureSpaceFirst();
            if (r > 0) {
                accept('0', symbolTime, 0);
                if (p == count) {
                    // A last 0 whose learned run goes on may really be a 1: the
                    // next part decides, and a failure there comes back here.
                    pending_.Valid = r == 2;
                    pending_.BeforeLastBit = before;
                } else if (r == 2 || (p == 1 && carrier_)) {
                    backUpSet = true;
                    backUpBit = p;
                    backUp = before;
                } else {
                    backUpSet = false;
                }
                ++p;
                continue;
            }
            Reset(before);
        }
        onlyOne = false;
        const bool odd = (frame_.Digits + p) % 2 == 1;
        const std::string one = alternateOne && odd         ? Symbol(3)
                                : patterns && !alternateOne ? frame.LastOneTiming()
                                                            : Symbol(1);
        const std::int64_t symbolTime = engine_.SendScaledTiming(one);
        if (MeasureSpaceFirst() > 0) {
            accept('1', symbolTime, lsbFirst ? 1 : 0);
            // A bit taken as 1 is certain: an earlier back-up point would
            // restore the state of an older bit at a newer position.
            backUpSet = false;
            ++p;
            continue;
        }
        if (!backUpSet)
            return false;
        Reset(backUp);
        time = backUp.PartTime;
        p = backUpBit;
        backUpSet = false;
        onlyOne = true;
    }
    FinishField(part, partStart, time, BaseToInt(bits, 2), count, count);
    return true;
}

void DecodePass::FinishField(const ProtocolEngine::PartToSend& part, int partStart, std::int64_t time,
                             std::int64_t value, int width, int labelBits) {
    FormatPart& content = *part.Content->PartRecord();
    FormatPart& sent = *part.Part->PartRecord();
    content.SetValue(value);
    params_.resize(static_cast<std::size_t>(paramCount_) + 1);
    FormatParam& entry = params_[static_cast<std::size_t>(paramCount_++)];
    entry = FormatParam{};
    entry.Name = platform::CutCp936(content.Name(), ParamNameCapacity);
    entry.Value = value;
    entry.Width = static_cast<std::uint8_t>(width);
    entry.IsKind4 = content.Kind() == FormatPart::OptionalParameterKind ? 1 : 0;
    sent.SetDuration(static_cast<std::int32_t>(time));
    engine_.AddMark(partStart, engine_.DurationCount - 1, 1, LowByte(sent.Id()),
                    static_cast<std::uint8_t>(labelBits), part.LabelName, value);
    MergeOutput();
    Advance();
}

std::string DecodePass::MarkFirstSymbol(int symbol, int position, int count,
                                        const ProtocolEngine::PartToSend& part) const {
    const FormatFrame& frame = *part.FrameRecord;
    if (part.IsLast && position == count && frame.PlainLastBit() == 0 && symbol < 2)
        return symbol == 0 ? frame.LastZeroTiming() : frame.LastOneTiming();
    if (engine_.SymbolCount == 2 && symbol == 1 && HasSymbol(3) && (frame_.Digits + position) % 2 == 1)
        return Symbol(3);
    return Symbol(symbol);
}

bool DecodePass::NextPartStartsWithSpace(const FormatPart& field) const {
    const FormatNode* next = FindFormatPart(static_cast<std::int64_t>(field.Id()) + 1, *engine_.Format);
    const FormatPart* record = next != nullptr ? next->PartRecord() : nullptr;
    if (record == nullptr || record->IsData() != 0)
        return false;
    bool ok = false;
    DurationList timing;
    ParseIntList(record->TimingOrDigits(), ',', ok, timing);
    return ok && !timing.empty() && timing.front() < 0;
}

void DecodePass::MergeOutput() {
    merged_.clear();
    MergeRuns(engine_.Durations, engine_.DurationCount, merged_);
}

bool DecodePass::Matches() {
    MergeOutput();
    const int result = carrier_
                           ? CompareDurations(merged_, wave_, start_, spaceTol_, markTol_, engine_.MatchIndex)
                           : ComparePairs(merged_, pairs_, start_, spaceTol_);
    if (result <= 0)
        return false;
    Advance();
    return true;
}

bool DecodePass::MeasureSymbol(double& error) const {
    if (carrier_)
        return SymbolError(merged_, wave_, start_, spaceTol_, markTol_, engine_.SymbolShape, error);
    return CompareDurationsMaxDev(merged_, pairs_, start_, spaceTol_, error);
}

int DecodePass::MeasureSpaceFirst() {
    MergeOutput();
    if (carrier_)
        return CompareDurations(merged_, wave_, start_, digitSpaceTol_, digitMarkTol_, engine_.MatchIndex);
    return ComparePairs(merged_, pairs_, start_, spaceTol_);
}

StepBackPoint DecodePass::Capture() const {
    StepBackPoint point;
    point.FrameIndex = frameIndex_;
    point.PartIndex = partIndex_;
    point.Frame = frame_;
    point.ParamCount = paramCount_;
    point.Start = start_;
    point.PartStart = engine_.DurationCount;
    return point;
}

void DecodePass::Restore(const StepBackPoint& point) {
    frameIndex_ = point.FrameIndex;
    partIndex_ = point.PartIndex;
    frame_ = point.Frame;
    paramCount_ = point.ParamCount;
    start_ = point.Start;
    Reset(point.BeforeLastBit);
    resumedFrom_ = point;
    resumed_ = true;
}

} // namespace

bool ProtocolEngine::Decode(const DurationList& Wave, const DurationList& Merged, float SpaceTol,
                            float MarkTol, float WaveTol, std::vector<FormatParam>& Params, bool HasCarrier,
                            bool HasLeadSpace, std::int32_t LeadSpace, bool MarkFirst) {
    if (Format == nullptr || Format->RootRecord() == nullptr || Format->NodeCount() < 3)
        return false;
    DecodePass pass(*this, Wave, Merged, HasCarrier, MarkFirst, SpaceTol, MarkTol, Params);
    DurationList runs;
    DurationList periods;
    int start = 0;
    int result = DecodeSignalTooShort;
    for (int i = 1; i <= MaxFrameTries; ++i) {
        if (i == 1 || pass.HasTail) {
            result = pass.Run(i);
        } else {
            // A format without frames after its repeat group: the repetitions
            // are known once the first try decoded, so the whole encoding is
            // compared.
            FrameRepeat = static_cast<std::uint8_t>(i);
            Encode();
            runs.clear();
            MergeRuns(Durations, DurationCount, runs);
            if (HasCarrier) {
                result = CompareDurations(runs, Wave, start, SpaceTol, MarkTol, MatchIndex);
                if (result > 0)
                    result = CompareTotal(runs, Wave, WaveTol);
                start = LastIndex(runs);
            } else {
                PairPeriods(runs, periods);
                result = CompareDurationsAt(periods, Merged, start, SpaceTol, MatchIndex);
                if (result > 0)
                    result = CompareTotal(runs, Wave, WaveTol);
                start = LastIndex(periods) - 1;
            }
            if (result <= 0)
                break;
            result = CompareLengths(runs, Wave, Merged, HasCarrier, pass.HasRepeat, SpaceTol, MarkTol);
        }
        if (!pass.HasRepeat || result == DecodeMatched)
            break;
        if (result > 0)
            continue;
        // A format with frames after its repeat group also decodes when its last
        // try fails only in the last frame.
        if (!pass.HasTail)
            break;
        if (i == MaxFrameTries)
            result = DecodeMatched;
    }
    if (result < 0 && HasCarrier && HasLeadSpace) {
        // A learned signal begins with a mark: try again with the format's
        // leading space put in front.
        Params.clear();
        DurationList shifted;
        PrependValue(Wave, LeadSpace, shifted);
        DecodePass retry(*this, shifted, Merged, true, false, SpaceTol, MarkTol, Params);
        result = retry.Run(1);
    }
    return result >= 0;
}
