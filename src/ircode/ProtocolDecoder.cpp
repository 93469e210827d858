#include "ircode/ProtocolDecoder.h"

#include "ircode/Digits.h"
#include "ircode/DurationMatch.h"
#include "ircode/EncodingMatch.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <limits>
#include <span>

namespace {

// A run kept to 32 bits, as MergeRuns keeps it.
std::int32_t ClampedRun(std::int64_t sum) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool IsRepeatFrame(const FormatNode& frame) {
    const FormatFrame* record = frame.FrameRecord();
    return record != nullptr && record->IsRepeat() != 0;
}

// Only parameter fields of a frame sent as itself are searched digit by digit.
bool IsSearchedField(const ProtocolEngine::FrameToSend& frame, const ProtocolEngine::PartToSend& part) {
    const FormatPart& content = *part.Content->PartRecord();
    return content.IsData() != 0 && !frame.Repeats && part.Content == part.Part && !content.HasFormula() &&
           content.IsParameter() != 0;
}

// What a signal that runs on after `tried` repetitions of the group holds:
// further repetitions (CheckLaterRepetitions), or, for a format with frames
// before its group, its first pass sent again (CheckRepeatedPasses).
int CheckLaterFrames(ProtocolEngine& engine, const SignalToDecode& signal, const DecodePass& pass, int tried,
                     int start) {
    const int result = CheckLaterRepetitions(engine, signal, tried, start);
    if (result >= 0 || !pass.BeginsBeforeRepeatGroup())
        return result;
    return CheckRepeatedPasses(engine, signal);
}

// A learned signal that begins with a mark, tried again with the format's
// leading space put in front. What follows the first repetition must repeat
// it as on the first try.
int RetryWithLeadSpace(ProtocolEngine& engine, const SignalToDecode& signal, std::int32_t leadSpace,
                       std::vector<FormatParam>& params) {
    params.clear();
    DurationList shifted;
    PrependValue(signal.Wave, leadSpace, shifted);
    DecodePass retry(engine, shifted, signal.Pairs, true, false, signal.SpaceTol, signal.MarkTol, params, 1);
    const int result = retry.Run(1);
    if (result != ProtocolEngine::DecodeSignalRunsOn || retry.HasTail)
        return result;
    const SignalToDecode withLeadSpace{shifted,        signal.Pairs,   signal.SpaceTol,
                                       signal.MarkTol, signal.WaveTol, signal.Carrier};
    return CheckLaterFrames(engine, withLeadSpace, retry, 1, 0);
}

// A first try that matched every frame before the repeat group and failed in
// the group may have met a signal holding those frames alone (a short key
// press, a capture that stopped): they are decoded again without the group,
// and count only when the signal ends where they do, or goes on with the
// group as the format sends it up to where the learner stopped.
int DecodeWithoutRepeatGroup(ProtocolEngine& engine, const SignalToDecode& signal, DecodePass& pass,
                             std::vector<FormatParam>& params, int failure) {
    params.clear();
    int result = pass.RunWithoutRepeatGroup();
    if (result == ProtocolEngine::DecodeSignalRunsOn)
        result = CheckLaterRepetitions(engine, signal, 0, 0);
    return result >= 0 ? result : failure;
}

} // namespace

bool ReadsParametersAfterFirstFrame(ProtocolEngine& engine) {
    if (engine.Format == nullptr)
        return false;
    // One repetition of the group: every frame after the first is another one.
    const std::uint8_t repeat = engine.FrameRepeat;
    engine.FrameRepeat = 1;
    std::vector<SequencedFrame> sequence;
    bool hasRepeat = false;
    bool hasTail = false;
    const bool built = engine.BuildSequence(sequence, hasRepeat, hasTail);
    engine.FrameRepeat = repeat;
    if (!built)
        return false;
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        const auto frame = engine.ResolveFrame(*sequence[i].Node);
        if (!frame)
            return false;
        for (std::size_t k = 0; k < frame->PartsOf->Count(); ++k) {
            const auto part = engine.ResolvePart(*frame, *frame->PartsOf->Nodes(k));
            if (!part)
                return false;
            if (IsSearchedField(*frame, *part))
                return true;
        }
    }
    return false;
}

bool FirstMarkRulesOut(std::int32_t firstMark, const DurationList& wave, float spaceTol, float markTol) {
    // The first position is compared on its own only when the signal has more.
    return wave.size() >= 2 && !WithinTolerance(wave[0], firstMark, spaceTol, markTol);
}

DecodePass::DecodePass(ProtocolEngine& engine, const DurationList& wave, const DurationList& pairs,
                       bool carrier, bool markFirst, float spaceTol, float markTol,
                       std::vector<FormatParam>& params, int captureStart)
    : engine_(engine), root_(*engine.Format->RootRecord()), wave_(wave), pairs_(pairs), carrier_(carrier),
      markFirst_(markFirst), spaceTol_(spaceTol), markTol_(carrier ? markTol : spaceTol),
      captureStart_(captureStart), captureFirstRunsEnd_(captureStart + 2), params_(params) {
    // The space-first carrier decoder searches digits with tolerances capped
    // below those it checks fixed parts with.
    const ProtocolEngine::SymbolList& zero = engine_.FormatSymbolList(0);
    const float cap = zero.Parsed && zero.Items.size() >= 2 ? 0.2f : 0.15f;
    digitSpaceTol_ = std::min(spaceTol_, cap);
    digitMarkTol_ = std::min(markTol_, cap);
}

int DecodePass::Run(int repeatCount) {
    if (!Begin(repeatCount, false))
        return ProtocolEngine::DecodeBadFormat;
    return DecodeFrames();
}

int DecodePass::RunWithoutRepeatGroup() {
    if (!Begin(1, true))
        return ProtocolEngine::DecodeBadFormat;
    return DecodeFrames();
}

bool DecodePass::BeginsBeforeRepeatGroup() const {
    return HasRepeat && !plans_.empty() && !IsRepeatFrame(*plans_.front().Frame.Frame);
}

bool DecodePass::StoppedAtRepeatGroup() const {
    if (frameIndex_ == 0 || frameIndex_ >= plans_.size() ||
        !IsRepeatFrame(*plans_[frameIndex_].Frame.Frame) ||
        IsRepeatFrame(*plans_[frameIndex_ - 1].Frame.Frame))
        return false;
    return std::ranges::none_of(plans_, [](const FramePlan& plan) {
        return IsRepeatFrame(*plan.Frame.Frame) &&
               std::ranges::any_of(plan.Parts, [&](const ProtocolEngine::PartToSend& part) {
                   return IsSearchedField(plan.Frame, part);
               });
    });
}

// Decodes the planned frames part by part, then compares the lengths.
int DecodePass::DecodeFrames() {
    while (frameIndex_ < plans_.size()) {
        const FramePlan& plan = plans_[frameIndex_];
        if (partIndex_ == plan.Parts.size()) {
            EndFrame(plan);
            continue;
        }
        if (DecodeNextPart(plan) || StepBackToSavedPoint())
            continue;
        if (frameIndex_ + 1 < plans_.size())
            HasTail = false;
        return ProtocolEngine::DecodePartFailed - static_cast<int>(partIndex_);
    }
    MergeOutput();
    return CompareLengths(merged_, wave_, pairs_, carrier_, HasRepeat, spaceTol_, markTol_);
}

// Clears the engine's output, plans the frames of the repetition count, or
// those outside the repeat group, and starts at the first part; false for a
// format that cannot be encoded.
bool DecodePass::Begin(int repeatCount, bool withoutRepeatGroup) {
    engine_.MatchIndex = -1;
    engine_.LastParameterRun = -1;
    engine_.DurationCount = 0;
    mergedDurations_ = 0;
    // Room for an encoding as long as most signals, merged or not.
    const std::size_t room = std::min<std::size_t>(wave_.size(), 1024) + 16;
    merged_.reserve(room);
    runOf_.reserve(2 * room);
    runSum_.reserve(2 * room);
    engine_.LabelCount = 0;
    engine_.FrameRepeat = static_cast<std::uint8_t>(repeatCount);
    std::vector<SequencedFrame> sequence;
    const bool built = engine_.BuildSequence(sequence, HasRepeat, HasTail);
    if (withoutRepeatGroup) {
        std::erase_if(sequence, [](const SequencedFrame& item) { return IsRepeatFrame(*item.Node); });
        engine_.FrameRepeat = 0;
    }
    if (!built || !Plan(sequence)) {
        HasRepeat = false;
        HasTail = false;
        return false;
    }
    paramCount_ = 0;
    start_ = 0;
    pending_ = {};
    saved_ = {};
    resumed_ = false;
    frameIndex_ = 0;
    partIndex_ = 0;
    frame_ = {engine_.DurationCount, 0, 0};
    return true;
}

// Resolves every frame of the sequence and every part it sends; false when a
// link names no frame or part, as then the format cannot be encoded.
bool DecodePass::Plan(const std::vector<SequencedFrame>& sequence) {
    plans_.clear();
    plans_.reserve(sequence.size());
    for (const SequencedFrame& item : sequence) {
        const auto frame = engine_.ResolveFrame(*item.Node);
        if (!frame)
            return false;
        FramePlan plan{*frame, {}};
        plan.Parts.reserve(frame->PartsOf->Count());
        for (std::size_t i = 0; i < frame->PartsOf->Count(); ++i) {
            const auto part = engine_.ResolvePart(plan.Frame, *frame->PartsOf->Nodes(i));
            if (!part)
                return false;
            plan.Parts.push_back(*part);
        }
        plans_.push_back(std::move(plan));
    }
    return true;
}

// Closes the frame whose parts all matched and moves to the next one.
void DecodePass::EndFrame(const FramePlan& plan) {
    engine_.EndFrame(plan.Frame, static_cast<int>(frameIndex_), frame_);
    ++frameIndex_;
    partIndex_ = 0;
    frame_ = {engine_.DurationCount, 0, 0};
}

// Decodes the current part and moves past it when it matches. A space-first
// pass first keeps the point to come back to should the part after it fail.
bool DecodePass::DecodeNextPart(const FramePlan& plan) {
    const ProtocolEngine::PartToSend& part = plan.Parts[partIndex_];
    if (!markFirst_ && !resumed_) {
        saved_ = pending_;
        pending_ = Capture();
    }
    std::int64_t time = 0;
    if (!DecodePart(plan.Frame, part, time))
        return false;
    ProtocolEngine::AccountPart(part, time, frame_);
    ++partIndex_;
    return true;
}

// A part that fails after a field whose last bit was read as 0 on a partial
// match sends the pass back to read that bit as 1, once.
bool DecodePass::StepBackToSavedPoint() {
    if (!saved_.Valid)
        return false;
    Restore(saved_);
    saved_.Valid = false;
    return true;
}

bool DecodePass::DecodePart(const ProtocolEngine::FrameToSend& frame, const ProtocolEngine::PartToSend& part,
                            std::int64_t& time) {
    if (part.Content->PartRecord()->IsData() == 0)
        return DecodeFixedPart(part, time);
    // Fields whose value is known are encoded in the format's own coding, as any
    // encoding sends them, and checked.
    if (!IsSearchedField(frame, part)) {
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
    const int partStart = engine_.DurationCount;
    std::string digits(static_cast<std::size_t>(count), '0');
    time = 0;
    sharedRunsStart_ = -1; // measured afresh for every field
    for (int p = 1; p <= count; ++p) {
        const OutputMark before = Mark(time);
        const int best = BestMarkFirstSymbol(part, p, count, before);
        if (best < 0) {
            engine_.MatchIndex = carrier_ ? engine_.DurationCount - 1 : engine_.DurationCount / 2 - 1;
            return false;
        }
        Reset(before);
        const int digitStart = engine_.DurationCount;
        time = before.PartTime + engine_.SendScaledValues(MarkFirstSymbol(best, p, count, part));
        const int significance = DigitSignificance(p, count);
        digits[static_cast<std::size_t>(count - 1 - significance)] =
            ProtocolEngine::HexDigits[static_cast<std::size_t>(best)];
        engine_.AddMark(digitStart, engine_.DurationCount - 1, 2, LowByte(p), 1,
                        ProtocolEngine::DigitLabelName(significance), best);
    }
    const int labelBits = BitsPerDigit(engine_.FormatCoding());
    FinishField(part, partStart, time, BaseToInt(digits, radix), count * engine_.SymbolBits,
                count * labelBits);
    return true;
}

// Sends every symbol at digit `position` and measures it; of the symbols that
// fit, the one with the smallest error where they differ wins (on equal
// errors the lower one). The search stops at the first misfit after a fit, as
// symbols are ordered by length. -1 when no symbol fits, or when the digit is
// ambiguous (BetweenSymbols).
int DecodePass::BestMarkFirstSymbol(const ProtocolEngine::PartToSend& part, int position, int count,
                                    const OutputMark& before) {
    const int radix = std::min(engine_.SymbolCount, static_cast<int>(fits_.size()));
    // The symbols that fit, in order, and what each sent over the measured runs.
    std::array<int, std::tuple_size_v<decltype(fits_)>> fitting{};
    std::array<const DurationList*, std::tuple_size_v<decltype(fits_)>> sent{};
    std::size_t fitCount = 0;
    MeasureRunsBeforeDigit(before);
    for (int k = 0; k < radix; ++k) {
        if (!HasSymbol(k))
            continue;
        Reset(before);
        engine_.SendScaledValues(MarkFirstSymbol(k, position, count, part));
        MergeOutput();
        bool fits = SymbolFits();
        // The last digit's final space may run into a space that begins the
        // next part: measure the symbol without it.
        if (!fits && fitCount == 0 && carrier_ && position == count && !merged_.empty() &&
            NextPartStartsWithSpace(*part.Content->PartRecord())) {
            merged_.pop_back();
            mergedDurations_ = 0;
            fits = SymbolFits();
        }
        if (!fits) {
            if (fitCount > 0)
                break;
            continue;
        }
        DurationList& runs = fits_[static_cast<std::size_t>(k)];
        KeepMeasuredRuns(runs);
        fitting[fitCount] = k;
        sent[fitCount++] = &runs;
    }
    if (fitCount == 0)
        return -1;
    // The choice looks only where the symbols differ: the runs before the
    // digit and a run every symbol sends alike (the mark of a code carried in
    // its spaces) have only to fit. A deviation there larger than the
    // symbols' own would make their errors equal, and the lowest would win
    // however much nearer the signal lies to another.
    std::array<double, std::tuple_size_v<decltype(fits_)>> errors{};
    const std::size_t best =
        NearestSymbol(std::span(sent.data(), fitCount), spaceTol_, std::span(errors.data(), fitCount));
    if (spaceTol_ >= 1.0f)
        return fitting[best];
    for (std::size_t i = 0; i < fitCount; ++i) {
        // Only a duration at least twice as close to one symbol as to the other is that symbol.
        if (i != best && 2 * errors[best] > errors[i] && BetweenSymbols(*sent[best], *sent[i]))
            return -1;
    }
    return fitting[best];
}

// The runs a digit's symbols share: from the start position up to the last
// run before the digit, which the digit's first run may still lengthen. With
// a carrier they are measured once for every symbol tried.
void DecodePass::MeasureRunsBeforeDigit(const OutputMark& before) {
    Reset(before);
    MergeOutput();
    digitFrom_ = std::max(start_, LastIndex(merged_));
    if (!carrier_)
        return;
    // The runs measured for the digits before this one are final up to its
    // first run: only the runs since are measured again.
    if (sharedRunsStart_ != start_ || sharedRunsEnd_ > digitFrom_) {
        sharedRunsStart_ = start_;
        sharedRunsEnd_ = start_;
        sharedRunsFit_ = true;
    }
    if (!sharedRunsFit_ || sharedRunsEnd_ == digitFrom_)
        return;
    double error = 0;
    sharedRunsFit_ = SymbolErrorUpTo(merged_, wave_, sharedRunsEnd_, digitFrom_ - 1, spaceTol_, markTol_,
                                     engine_.SymbolShape, error);
    sharedRunsEnd_ = digitFrom_;
}

// Keeps what a symbol sent over the positions the signal was measured at: with
// a carrier the digit's runs, without the pair periods from the start position.
void DecodePass::KeepMeasuredRuns(DurationList& sent) const {
    const DurationList* runs = &merged_;
    DurationList periods;
    if (!carrier_) {
        PairPeriods(merged_, periods);
        runs = &periods;
    }
    std::size_t end = std::min(runs->size(), Measured().size());
    // ComparePairs leaves out the last measured period, which may still grow,
    // while the reference has more.
    if (!carrier_ && !markFirst_ && runs->size() > Measured().size() && end > 0)
        --end;
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(FirstDigitRun(), 0)), end);
    sent.assign(runs->begin() + static_cast<std::ptrdiff_t>(from),
                runs->begin() + static_cast<std::ptrdiff_t>(end));
}

// Of symbols that all fit the digit, given by what each sent over the measured
// positions (KeepMeasuredRuns), the position of the one with the smallest
// error where they differ, their errors in `errors`; the first of equal ones.
// `tol` is the space tolerance they were held to, relative below 1.0.
std::size_t DecodePass::NearestSymbol(std::span<const DurationList* const> sent, float tol,
                                      std::span<double> errors) const {
    if (sent.size() < 2) {
        std::ranges::fill(errors, 0.0);
        return 0;
    }
    ErrorsWhereSymbolsDiffer(sent, Measured(), FirstDigitRun(), tol, carrier_ ? engine_.SymbolShape : 2,
                             errors);
    std::size_t best = 0;
    for (std::size_t i = 1; i < sent.size(); ++i)
        if (errors[i] < errors[best])
            best = i;
    return best;
}

// At the ladder's wide tolerances a learned duration can lie within tolerance
// of two symbols that the tolerance still tells apart (an 800 us mark against
// marks of 600 and 1200 us at 40 %): unless it lies decisively nearer one of
// them, it is neither. Symbols within each other's tolerance, as in closely
// spaced digit codings, are read by the smallest error as their coding
// intends. Checked with the ordinary (strict) comparison of durations, over
// the digit's measured runs.
bool DecodePass::BetweenSymbols(const DurationList& best, const DurationList& other) const {
    const auto within = [this](const DurationList& reference, const DurationList& measured,
                               std::size_t from) {
        const std::size_t n = std::min(reference.size(), measured.size() - std::min(from, measured.size()));
        for (std::size_t i = 0; i < n; ++i)
            if (!WithinTolerance(measured[from + i], reference[i], spaceTol_, markTol_))
                return false;
        return true;
    };
    const auto start = static_cast<std::size_t>(std::max(FirstDigitRun(), 0));
    return within(best, Measured(), start) && within(other, Measured(), start) && !within(best, other, 0) &&
           !within(other, best, 0);
}

bool DecodePass::SearchDigits(const ProtocolEngine::PartToSend& part, int radix, std::int64_t& time) {
    const int count = ProtocolEngine::FieldDigitCount(*part.Content->PartRecord());
    const bool hex = radix == 16;
    const int bitsPerDigit = hex ? 4 : 2;
    const int partStart = engine_.DurationCount;
    // Hexadecimal digits one character each; base-4 digits two binary characters each.
    std::string text(static_cast<std::size_t>(hex ? count : 2 * count), '0');
    time = 0;
    for (int p = 1; p <= count; ++p) {
        const OutputMark before = Mark(time);
        const int found = MatchingDigit(radix, before, time);
        if (found < 0)
            return false;
        const int significance = DigitSignificance(p, count);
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

// Sends the digits of the radix from the highest down; of those that match
// whole (SymbolFitsWhole) the nearest is the digit, the higher of equally near
// ones. Only when none does is the highest that matches partly taken: the
// signal's run may go on into what follows. Leaves the digit sent, with
// `time` the field's time after it; -1 when none matches.
int DecodePass::MatchingDigit(int radix, const OutputMark& before, std::int64_t& time) {
    const bool hex = radix == 16;
    const bool firstPartOfFrame = partIndex_ == 0;
    const int runsBefore = firstPartOfFrame ? MergeRunsCount(engine_.Durations, before.Durations) : 0;
    BeginDigit(before);
    int highestMatch = -1;
    std::array<int, std::tuple_size_v<decltype(fits_)>> whole{};
    std::array<const DurationList*, std::tuple_size_v<decltype(fits_)>> sent{};
    std::size_t wholeCount = 0;
    for (int k = std::min(radix, static_cast<int>(fits_.size())) - 1; k >= 0; --k) {
        if (hex && !HasSymbol(k))
            continue;
        Reset(before);
        engine_.SendScaledValues(Symbol(k));
        // At the start of a frame a symbol that only lengthens the run
        // before it cannot be told from that run.
        if (firstPartOfFrame && MergeRunsCount(engine_.Durations, engine_.DurationCount) == runsBefore)
            continue;
        // Once a symbol has matched, the runs before the digit are known to
        // fit: the others are compared from the digit's first run.
        if (MeasureSpaceFirst(highestMatch < 0 ? start_ : digitFrom_) <= 0)
            continue;
        if (highestMatch < 0)
            highestMatch = k;
        if (SymbolFitsWhole(before)) {
            DurationList& runs = fits_[static_cast<std::size_t>(k)];
            KeepMeasuredRuns(runs);
            whole[wholeCount] = k;
            sent[wholeCount++] = &runs;
        }
    }
    std::array<double, std::tuple_size_v<decltype(fits_)>> errors{};
    const int digit = wholeCount > 0
                          ? whole[NearestSymbol(std::span(sent.data(), wholeCount), SpaceFirstTol(),
                                                std::span(errors.data(), wholeCount))]
                          : highestMatch;
    if (digit < 0)
        return -1;
    Reset(before);
    time = before.PartTime + engine_.SendScaledValues(Symbol(digit));
    return digit;
}

bool DecodePass::SearchBits(const ProtocolEngine::PartToSend& part, std::int64_t& time) {
    BitSearch search = BeginBitSearch(part);
    while (search.Position <= search.Count) {
        const OutputMark before = Mark(search.Time);
        if (!search.OnlyOne) {
            BeginDigit(before);
            int result = TryBit(search, before, '0');
            if (result > 0 && OneFitsNearer(search, before)) {
                result = 0;
            } else if (result > 0) {
                RememberZero(search, before, result);
                ++search.Position;
                continue;
            }
            Reset(before);
        }
        search.OnlyOne = false;
        if (TryBit(search, before, '1') > 0) {
            // A bit taken as 1 is certain: an earlier back-up point would
            // restore the state of an older bit at a newer position.
            search.BackUp.reset();
            ++search.Position;
            continue;
        }
        if (!search.BackUp)
            return false;
        StepBackInField(search);
    }
    time = search.Time;
    FinishField(part, search.PartStart, time, BaseToInt(search.Bits, 2), search.Count, search.Count);
    return true;
}

// Whether a 1 fits whole and lies nearer the signal than the 0 just taken,
// which must fit whole too: then the bit is 1. Otherwise the 0 stays taken,
// sent again when the 1 was tried. The 0's match has shown the runs before
// the bit to fit, so the 1 is compared from the bit's first run.
bool DecodePass::OneFitsNearer(BitSearch& search, const OutputMark& before) {
    if (!SymbolFitsWhole(before))
        return false;
    DurationList& zero = fits_[0];
    KeepMeasuredRuns(zero);
    Reset(before);
    engine_.SendScaledValues(BitSymbol(search, '1'));
    bool nearer = false;
    if (MeasureSpaceFirst(digitFrom_) > 0 && SymbolFitsWhole(before)) {
        DurationList& one = fits_[1];
        KeepMeasuredRuns(one);
        const std::array<const DurationList*, 2> sent{&zero, &one};
        std::array<double, 2> errors{};
        nearer = NearestSymbol(sent, SpaceFirstTol(), errors) == 1;
    }
    if (!nearer) {
        Reset(before);
        TakeBit(search, before, '0', engine_.SendScaledValues(BitSymbol(search, '0')));
    }
    return nearer;
}

// The search of a field from its first bit, or of a field resumed at its last
// bit to read it as 1. The bits not decoded again keep the field's value.
DecodePass::BitSearch DecodePass::BeginBitSearch(const ProtocolEngine::PartToSend& part) {
    const FormatPart& content = *part.Content->PartRecord();
    const int count = ProtocolEngine::FieldDigitCount(content);
    std::string bits = IntToBin(count, std::max<std::int64_t>(content.Value(), 0));
    const bool resumed = resumed_;
    resumed_ = false;
    BitSearch search{part, count, std::move(bits), engine_.DurationCount, 0, 1, false, std::nullopt};
    if (resumed) {
        search.PartStart = resumedFrom_.PartStart;
        search.Time = resumedFrom_.BeforeLastBit.PartTime;
        search.Position = count;
        search.OnlyOne = true;
    }
    return search;
}

// Sends the bit at the search position and measures it; a match is taken into
// the field. Returns the comparison's result.
int DecodePass::TryBit(BitSearch& search, const OutputMark& before, char bit) {
    const std::int64_t symbolTime = engine_.SendScaledValues(BitSymbol(search, bit));
    const int result = MeasureSpaceFirst(start_);
    if (result > 0)
        TakeBit(search, before, bit, symbolTime);
    return result;
}

// Takes the bit just sent into the field, with its label.
void DecodePass::TakeBit(BitSearch& search, const OutputMark& before, char bit, std::int64_t symbolTime) {
    const int significance = DigitSignificance(search.Position, search.Count);
    const bool lsbFirst = root_.LsbFirst() != 0;
    search.Time = before.PartTime + symbolTime;
    search.Bits[static_cast<std::size_t>(search.Count - 1 - significance)] = bit;
    engine_.AddMark(before.Durations, engine_.DurationCount - 1, 2, LowByte(search.Position), 1,
                    ProtocolEngine::DigitLabelName(significance), bit == '1' && lsbFirst ? 1 : 0);
}

// The symbol of a bit: the last bit of a frame without a plain last bit has
// patterns of its own, and with an alternate 1 every other 1 uses list 3.
const DurationList& DecodePass::BitSymbol(const BitSearch& search, char bit) const {
    const FormatFrame& frame = *search.Part.FrameRecord;
    const bool patterns = search.Part.IsLast && search.Position == search.Count && frame.PlainLastBit() == 0;
    if (bit == '0')
        return patterns ? Pattern(frame.LastZeroTiming()) : Symbol(0);
    const bool alternateOne = HasSymbol(3);
    const bool odd = (frame_.Digits + search.Position) % 2 == 1;
    if (alternateOne && odd)
        return Symbol(3);
    if (patterns && !alternateOne)
        return Pattern(frame.LastOneTiming());
    return Symbol(1);
}

// A 0 read on a partial match may really be a 1. For the last bit the next
// part decides, and a failure there comes back here; for an earlier bit (or
// the first bit of a carrier signal) the search keeps it as its back-up point.
void DecodePass::RememberZero(BitSearch& search, const OutputMark& before, int result) {
    if (search.Position == search.Count) {
        pending_.Valid = result == 2;
        pending_.BeforeLastBit = before;
    } else if (result == 2 || (search.Position == 1 && carrier_)) {
        search.BackUp = BitBackUp{search.Position, before};
    } else {
        search.BackUp.reset();
    }
}

// Returns to the back-up bit to read it as 1.
void DecodePass::StepBackInField(BitSearch& search) {
    Reset(search.BackUp->Before);
    search.Time = search.BackUp->Before.PartTime;
    search.Position = search.BackUp->Position;
    search.BackUp.reset();
    search.OnlyOne = true;
}

int DecodePass::DigitSignificance(int position, int count) const {
    return root_.LsbFirst() != 0 ? position - 1 : count - position;
}

void DecodePass::FinishField(const ProtocolEngine::PartToSend& part, int partStart, std::int64_t time,
                             std::int64_t value, int width, int labelBits) {
    FormatPart& content = *part.Content->PartRecord();
    FormatPart& sent = *part.Part->PartRecord();
    content.SetValue(value);
    params_.resize(static_cast<std::size_t>(paramCount_) + 1);
    FormatParam& entry = params_[static_cast<std::size_t>(paramCount_++)];
    entry = FormatParam{};
    entry.Name = platform::CutCp936(content.Name(), kParamNameCapacity);
    entry.Value = value;
    entry.Width = static_cast<std::uint8_t>(width);
    entry.IsKind4 = content.Kind() == FormatPart::OptionalParameterKind ? 1 : 0;
    sent.SetDuration(static_cast<std::int32_t>(time));
    engine_.AddMark(partStart, engine_.DurationCount - 1, 1, LowByte(sent.Id()),
                    static_cast<std::uint8_t>(labelBits), part.LabelName(), value);
    MergeOutput();
    engine_.LastParameterRun = LastIndex(merged_) - captureStart_;
    Advance();
}

const DurationList& DecodePass::MarkFirstSymbol(int symbol, int position, int count,
                                                const ProtocolEngine::PartToSend& part) const {
    const FormatFrame& frame = *part.FrameRecord;
    if (part.IsLast && position == count && frame.PlainLastBit() == 0 && symbol < 2)
        return Pattern(symbol == 0 ? frame.LastZeroTiming() : frame.LastOneTiming());
    if (engine_.SymbolCount == 2 && symbol == 1 && HasSymbol(3) && (frame_.Digits + position) % 2 == 1)
        return Symbol(3);
    return Symbol(symbol);
}

// A frame's last-bit pattern, parsed into the pass's scratch list (empty when
// it does not parse, so that it sends nothing).
const DurationList& DecodePass::Pattern(const std::string& timing) const {
    bool ok = false;
    ParseIntList(timing, ',', ok, pattern_);
    if (!ok)
        pattern_.clear();
    return pattern_;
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

// The runs of the output as MergeRuns forms them, kept up to date from the
// first duration that changed: a symbol tried adds a few durations to the
// runs of everything before it.
void DecodePass::MergeOutput() {
    const int count = engine_.DurationCount;
    const auto valid = static_cast<std::size_t>(std::clamp(mergedDurations_, 0, count));
    if (valid == 0) {
        merged_.clear();
    } else {
        const std::size_t run = runOf_[valid - 1];
        merged_.resize(run + 1);
        merged_[run] = ClampedRun(runSum_[valid - 1]);
    }
    runOf_.resize(static_cast<std::size_t>(count));
    runSum_.resize(static_cast<std::size_t>(count));
    const DurationList& durations = engine_.Durations;
    for (std::size_t i = valid; i < static_cast<std::size_t>(count); ++i) {
        const std::int32_t e = durations[i];
        if (i > 0) {
            // Runs alternate from the kind of the first, whatever their sums.
            const std::size_t run = runOf_[i - 1];
            const bool markRun = (durations[0] > 0) != (run % 2 == 1);
            if (markRun ? e > 0 : e < 0) {
                runOf_[i] = run;
                runSum_[i] = runSum_[i - 1] + e;
                merged_[run] = ClampedRun(runSum_[i]);
                continue;
            }
        }
        runOf_[i] = merged_.size();
        runSum_[i] = e;
        merged_.push_back(e);
    }
    mergedDurations_ = count;
}

bool DecodePass::Matches() {
    MergeOutput();
    int result = CompareFromStart();
    if (result <= 0 && carrier_ && FitGapsToSignal(engine_, merged_, wave_, spaceTol_, markTol_)) {
        mergedDurations_ = 0;
        MergeOutput();
        result = CompareFromStart();
    }
    if (result <= 0)
        return false;
    Advance();
    return true;
}

int DecodePass::CompareFromStart() const {
    return carrier_ ? CompareDurations(merged_, wave_, start_, spaceTol_, markTol_, engine_.MatchIndex)
                    : ComparePairs(merged_, pairs_, start_, spaceTol_);
}

// Whether the symbol just sent fits from the start position (SymbolError),
// the runs before the digit taken as MeasureRunsBeforeDigit measured them.
bool DecodePass::SymbolFits() const {
    double error = NoFitError;
    if (!carrier_)
        return CompareDurationsMaxDev(merged_, pairs_, start_, spaceTol_, error);
    return sharedRunsFit_ &&
           SymbolError(merged_, wave_, digitFrom_, spaceTol_, markTol_, engine_.SymbolShape, error);
}

// The run a space-first digit begins at, for KeepMeasuredRuns: the last run
// before it, which its first run may lengthen.
void DecodePass::BeginDigit(const OutputMark& before) {
    Reset(before);
    MergeOutput();
    digitFrom_ = std::max(start_, LastIndex(merged_));
}

// Whether a space-first symbol that matched (MeasureSpaceFirst) fits whole: its
// last compared run lies within the tolerance it was held to too, where a
// partial match only has it shorter than the signal's. The symbol must have
// sent something; on pair periods every compared period fits.
bool DecodePass::SymbolFitsWhole(const OutputMark& before) const {
    if (engine_.DurationCount == before.Durations)
        return false;
    if (!carrier_)
        return true;
    const int last = std::min(LastIndex(merged_), LastIndex(wave_));
    if (last < 0)
        return false;
    const bool captureStart = last < captureFirstRunsEnd_;
    return WithinTolerance(wave_[static_cast<std::size_t>(last)], merged_[static_cast<std::size_t>(last)],
                           captureStart ? spaceTol_ : digitSpaceTol_,
                           captureStart ? markTol_ : digitMarkTol_);
}

int DecodePass::MeasureSpaceFirst(int from) {
    MergeOutput();
    if (!carrier_)
        return ComparePairs(merged_, pairs_, start_, spaceTol_);
    const int result =
        CompareDurations(merged_, wave_, from, digitSpaceTol_, digitMarkTol_, engine_.MatchIndex);
    if (result > 0 || from >= captureFirstRunsEnd_ || engine_.MatchIndex >= captureFirstRunsEnd_)
        return result;
    // The capture's first mark and space are held to the rung's tolerances
    // only; the capped ones apply from the run after them.
    const int loose = CompareDurations(merged_, wave_, from, spaceTol_, markTol_, engine_.MatchIndex);
    if (loose <= 0 || std::min(LastIndex(merged_), LastIndex(wave_)) < captureFirstRunsEnd_)
        return loose;
    return CompareDurations(merged_, wave_, captureFirstRunsEnd_, digitSpaceTol_, digitMarkTol_,
                            engine_.MatchIndex);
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

bool ProtocolEngine::Decode(const DurationList& Wave, const DurationList& Merged, float SpaceTol,
                            float MarkTol, float WaveTol, std::vector<FormatParam>& Params, bool HasCarrier,
                            bool HasLeadSpace, std::int32_t LeadSpace, bool MarkFirst) {
    CutFrameRest.clear();
    LastParameterRun = -1;
    if (Format == nullptr || Format->RootRecord() == nullptr || Format->NodeCount() < 3)
        return false;
    const SignalToDecode signal{Wave, Merged, SpaceTol, MarkTol, WaveTol, HasCarrier};
    DecodePass pass(*this, Wave, Merged, HasCarrier, MarkFirst, SpaceTol, MarkTol, Params);
    int start = 0;
    int result = DecodeSignalTooShort;
    bool stoppedAtRepeatGroup = false;
    bool firstPassRunsOn = false;
    int tried = 0;
    for (int i = 1; i <= MaxFrameTries; ++i) {
        tried = i;
        result = i == 1 || pass.HasTail ? pass.Run(i)
                                        : CompareRepetitions(*this, signal, i, pass.HasRepeat, start);
        if (i == 1) {
            stoppedAtRepeatGroup = result < 0 && pass.StoppedAtRepeatGroup();
            firstPassRunsOn = result == DecodeSignalRunsOn;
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
    if (result == DecodeSignalRunsOn && !pass.HasTail)
        result = CheckLaterFrames(*this, signal, pass, tried, start);
    else if (result < 0 && firstPassRunsOn && !pass.HasTail && pass.BeginsBeforeRepeatGroup())
        // A later try met frames that do not repeat the group: they may be
        // the first pass sent again.
        result = CheckRepeatedPasses(*this, signal);
    if (result < 0 && HasCarrier && HasLeadSpace)
        result = RetryWithLeadSpace(*this, signal, LeadSpace, Params);
    if (result < 0 && stoppedAtRepeatGroup)
        result = DecodeWithoutRepeatGroup(*this, signal, pass, Params, result);
    return result >= 0;
}
