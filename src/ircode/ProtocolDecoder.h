#pragma once

#include "ircode/Durations.h"
#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The decoding side of the protocol engine: analysis through synthesis. A pass
// walks the format's frame sequence part by part with the encoder and, after
// every part and for a parameter field after every digit, compares what was
// sent (merged into mark and space runs) with the learned signal.
//
// Four decoders share one pass: formats with a carrier are compared on the
// learned durations, formats without on pair periods (a mark plus the space
// after it); mark-first formats choose each digit by the smallest symbol
// error, space-first formats the nearest symbol that matches whole, else the
// first that matches partly, and binary space-first fields can go back one
// bit, or one part.
//
// ProtocolEngine::Decode, defined with the pass, runs it for every repetition
// count it tries.

// Whether the first mark of a learned signal rules out a format with a
// carrier before any decoding: the format begins every encoding with the
// fixed mark `firstMark` (FormatTree::FirstFixedMark), which the signal's
// first mark does not fit. Decode would fail at the format's first part; this
// test spares setting the format up for it.
bool FirstMarkRulesOut(std::int32_t firstMark, const DurationList& wave, float spaceTol, float markTol);

// Whether the engine's current format reads parameters of its own from a
// frame after its first one: a remote that sends a prefix frame and then a key
// frame keeps its key in the later frame, so a capture that stops in it may
// not hold the key. False for a format that cannot be encoded.
bool ReadsParametersAfterFirstFrame(ProtocolEngine& engine);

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

// A frame of the sequence with the parts it sends, resolved once for a pass.
struct FramePlan {
    ProtocolEngine::FrameToSend Frame;
    std::vector<ProtocolEngine::PartToSend> Parts;
};

// One decoding pass over the frame sequence of one repetition count, on the
// engine's current format.
class DecodePass {
public:
    // `captureStart` is where the learned capture begins in `wave`: 1 when a
    // leading space was put in front of it.
    DecodePass(ProtocolEngine& engine, const DurationList& wave, const DurationList& pairs, bool carrier,
               bool markFirst, float spaceTol, float markTol, std::vector<FormatParam>& params,
               int captureStart = 0);

    // Set by Run: the format has a repeat group, and frames after it.
    bool HasRepeat = false;
    bool HasTail = false;

    // Decodes with the repeat group sent `repeatCount` times; one of the
    // engine's Decode result codes.
    int Run(int repeatCount);
    // Decodes the frames outside the repeat group, each once, with the group
    // left out: a short key press, or a capture that stops after the first
    // frame. Leaves the engine's FrameRepeat at 0.
    int RunWithoutRepeatGroup();
    // Whether the last run matched every frame before the repeat group and
    // stopped in the group's first frame, and the group carries nothing those
    // frames do not tell (no parameter of its own), so that they alone give
    // the whole code.
    bool StoppedAtRepeatGroup() const;
    // Whether the format has frames before its repeat group, as the last run
    // planned them.
    bool BeginsBeforeRepeatGroup() const;

private:
    // A bit of a binary field taken as 0 on a partial match, to which the
    // search can return to read it as 1.
    struct BitBackUp {
        int Position = 0;
        OutputMark Before;
    };
    // The bit-by-bit search of a binary field.
    struct BitSearch {
        const ProtocolEngine::PartToSend& Part;
        int Count = 0;
        std::string Bits;      // the field's value, most significant bit first
        int PartStart = 0;     // output position where the field began
        std::int64_t Time = 0; // microseconds of the bits sent so far
        int Position = 1;      // the bit being read, 1-based in sending order
        bool OnlyOne = false;  // the bit is read as 1 only
        std::optional<BitBackUp> BackUp;
    };

    // Steps of Run.
    int DecodeFrames();
    bool Begin(int repeatCount, bool withoutRepeatGroup);
    bool Plan(const std::vector<SequencedFrame>& sequence);
    void EndFrame(const FramePlan& plan);
    bool DecodeNextPart(const FramePlan& plan);
    bool StepBackToSavedPoint();

    // Decoding one part, by its kind and the format's coding.
    bool DecodePart(const ProtocolEngine::FrameToSend& frame, const ProtocolEngine::PartToSend& part,
                    std::int64_t& time);
    bool DecodeFixedPart(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    bool SearchMarkFirst(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    int BestMarkFirstSymbol(const ProtocolEngine::PartToSend& part, int position, int count,
                            const OutputMark& before);
    void MeasureRunsBeforeDigit(const OutputMark& before);
    // The first measured position of a digit: its first run with a carrier,
    // the start position's pair without.
    int FirstDigitRun() const { return carrier_ ? digitFrom_ : start_; }
    void KeepMeasuredRuns(DurationList& sent) const;
    std::size_t NearestSymbol(std::span<const DurationList* const> sent, float tol,
                              std::span<double> errors) const;
    bool BetweenSymbols(const DurationList& best, const DurationList& other) const;
    // The learned list a pass compares with: durations, or pair periods.
    const DurationList& Measured() const { return carrier_ ? wave_ : pairs_; }
    bool SearchDigits(const ProtocolEngine::PartToSend& part, int radix, std::int64_t& time);
    int MatchingDigit(int radix, const OutputMark& before, std::int64_t& time);
    void BeginDigit(const OutputMark& before);
    bool SymbolFitsWhole(const OutputMark& before) const;
    // The space tolerance space-first digits are compared with (MeasureSpaceFirst).
    float SpaceFirstTol() const { return carrier_ ? digitSpaceTol_ : spaceTol_; }
    void FinishField(const ProtocolEngine::PartToSend& part, int partStart, std::int64_t time,
                     std::int64_t value, int width, int labelBits);

    // The binary search of a space-first field: bit by bit, 0 first, going
    // back to the last bit taken as 0 on a partial match when a 1 fails.
    bool SearchBits(const ProtocolEngine::PartToSend& part, std::int64_t& time);
    BitSearch BeginBitSearch(const ProtocolEngine::PartToSend& part);
    int TryBit(BitSearch& search, const OutputMark& before, char bit);
    void TakeBit(BitSearch& search, const OutputMark& before, char bit, std::int64_t symbolTime);
    bool OneFitsNearer(BitSearch& search, const OutputMark& before);
    const DurationList& BitSymbol(const BitSearch& search, char bit) const;
    void RememberZero(BitSearch& search, const OutputMark& before, int result);
    void StepBackInField(BitSearch& search);

    const DurationList& MarkFirstSymbol(int symbol, int position, int count,
                                        const ProtocolEngine::PartToSend& part) const;
    bool NextPartStartsWithSpace(const FormatPart& field) const;
    // The significance of the digit sent at `position` (1-based) of `count`.
    int DigitSignificance(int position, int count) const;

    // Merges the output into runs and compares it from the start position;
    // a match moves the start position to its end.
    bool Matches();
    int CompareFromStart() const;
    bool SymbolFits() const;
    // Compares a space-first symbol from the measured position `from` on (the
    // start position, or a later one whose runs before are known to fit).
    int MeasureSpaceFirst(int from);
    void MergeOutput();
    void Advance() { start_ = carrier_ ? LastIndex(merged_) : LastIndex(merged_) / 2 - 1; }

    // The root's symbol lists as the engine's SetFormat read them.
    const DurationList& Symbol(int k) const { return engine_.FormatSymbolList(k).Items; }
    const DurationList& Pattern(const std::string& timing) const;
    bool HasSymbol(int k) const {
        return k >= 0 && k < FormatRoot::SymbolListSlots && engine_.FormatSymbolList(k).Set;
    }

    OutputMark Mark(std::int64_t partTime) const {
        return {engine_.DurationCount, engine_.LabelCount, partTime};
    }
    void Reset(const OutputMark& mark) {
        engine_.DurationCount = mark.Durations;
        mergedDurations_ = std::min(mergedDurations_, mark.Durations);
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
    // Where the learned capture begins in the measured list.
    int captureStart_;
    // Positions of the measured list below this one hold the capture's first
    // mark and space, which the learner's start distorts.
    int captureFirstRunsEnd_;
    std::vector<FormatParam>& params_;
    mutable DurationList pattern_;

    std::vector<FramePlan> plans_;
    std::size_t frameIndex_ = 0;
    std::size_t partIndex_ = 0;
    ProtocolEngine::FrameProgress frame_;
    int paramCount_ = 0;
    int start_ = 0;
    // The engine's output merged into runs (MergeOutput), the first
    // mergedDurations_ durations of it current; per duration, the run it lies
    // in and the sum of that run up to it.
    DurationList merged_;
    int mergedDurations_ = 0;
    std::vector<std::size_t> runOf_;
    std::vector<std::int64_t> runSum_;
    // The digit being searched: the run it begins at (which the run before it
    // may share), how the runs before it fit, and what each symbol that fitted
    // sent over the measured positions (KeepMeasuredRuns).
    int digitFrom_ = 0;
    // How the runs [sharedRunsStart_, sharedRunsEnd_) fit, for the digits of
    // the field being searched.
    int sharedRunsStart_ = -1;
    int sharedRunsEnd_ = 0;
    bool sharedRunsFit_ = true;
    std::array<DurationList, 16> fits_;

    // Space-first passes: the point built for the current part, the one of the
    // part before, and the point a resumed field continues from.
    StepBackPoint pending_;
    StepBackPoint saved_;
    StepBackPoint resumedFrom_;
    bool resumed_ = false;
};
