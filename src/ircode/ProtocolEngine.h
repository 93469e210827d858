#pragma once

#include "ircode/Durations.h"
#include "ircode/FormatTree.h"
#include "ircode/Formula.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// A label of a stretch of an encoded duration list: a frame, a part or one digit
// of a code field.
struct WaveLabel {
    std::int32_t Start = 0; // index of the first duration
    std::int32_t End = -1;  // index of the last duration; Start - 1 for an empty stretch
    std::uint8_t Level = 0; // 0 frame, 1 part, 2 digit
    // A frame: its position in the frame sequence; a part: the low byte of its
    // Id; a digit: its significance index within the sent digits.
    std::uint8_t Ordinal = 0;
    std::string Name;       // code page 936, at most 12 bytes
    std::int64_t Value = 0; // the value a code field sent
    std::uint8_t Bits = 0;  // a code field: digits sent times the bits of a digit; a digit: 1
};

// A format that cannot be encoded as it stands: a code field whose digit count is
// not a number from 0 to MaxFieldDigits, a formula reference whose part id or
// digit index is not a number, or a formula result beyond 32 bits. Errors of the
// formula evaluator arrive as FormulaError.
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a code field's value becomes code symbols.
enum class FieldCoding {
    Binary, // digits 0 and 1, with the alternate one of list 3 and the last-bit patterns
    Base4,  // digits 0 to 3, one symbol list each
    Radix,  // digits 0 to SymbolCount - 1, one symbol list each
};

// The coding of a format's code fields, from the root's symbol lists: radix
// when list 4 is set, base 4 when list 2 is, else binary.
FieldCoding CodingOf(const FormatRoot& root);
// The bits a digit carries in the coding: 4, 2 or 1.
int BitsPerDigit(FieldCoding coding);

// Where an encoding looks up the frames and parts that others link to, and in
// which base formula digit references are read. The default serves the formats
// of the protocol table; the pulse generator encodes a tree copy and looks up in
// the copy's node list.
struct EnginePolicy {
    // Empty: frames by FindFormatFrame and parts by FindFormatPart (the last
    // frame that holds the id). Otherwise FindFrameNode and FindPartNode over
    // these nodes (the first in node order).
    std::span<FormatNode* const> Nodes;
    // The base in which formula digit references are read; 0 for SymbolCount.
    int FormulaDigitBase = 0;
};

// The protocol engine: one object holds a current format and turns it, with the
// values of its parts, into a duration list in tenths of a microsecond with
// labels. As a side effect it writes the value of every formula part and the
// time of every part and frame sent into their records.
//
// Encoding runs frame by frame and part by part through the steps below; the
// decoder walks the same way, encoding part by part and comparing what it sent
// with a learned signal, so the steps and the output state are public.
class ProtocolEngine {
public:
    // The most digits a code field may have: a value has 64 bits at most, and
    // widths are stored in one byte.
    static constexpr int MaxFieldDigits = 255;
    // The digit characters of code-field values written in the format's radix (at most 16).
    static constexpr std::string_view HexDigits = "0123456789ABCDEF";

    // The current format; not owned (the protocol table keeps its formats for the
    // whole run, tests keep theirs while they encode).
    FormatTree* Format = nullptr;
    // Which alternative of a fixed part with alternatives is sent.
    std::uint8_t AltIndex = 0;
    FormulaParser Parser;
    // Where in a learned list the last comparison of a decoding stopped.
    int MatchIndex = -1;
    // Set by Decode: the position in the learned list of the last run of the
    // last parameter field the pass that gave the values read; -1 when it
    // read none.
    int LastParameterRun = -1;
    // Set by Decode when it read the learned signal as cut short by its
    // learner (it stops part-way through a frame after those that gave the
    // values): the rest of that frame as the format sends it, in runs, from
    // the signal's last run on. Empty otherwise.
    DurationList CutFrameRest;
    // Bits per code symbol (1, 2 or 4) and the number of symbols, the radix of
    // code fields; set by SetFormat.
    int SymbolBits = 1;
    int SymbolCount = 0;
    int MaxFrameTries = 4;
    // Which durations of a symbol carry information: 2 both, 1 the marks, 0 the
    // spaces; set by SetFormat.
    std::uint8_t SymbolShape = 0;
    // Output of the last encoding; only the first LabelCount labels and the first
    // DurationCount durations are valid (the lists keep their capacity).
    std::vector<WaveLabel> Labels;
    int LabelCount = 0;
    // How often the repeat group is sent.
    std::uint8_t FrameRepeat = 0;
    DurationList Durations;
    int DurationCount = 0;
    // Positions in Durations of the spaces that pad a frame to its period ("-x"),
    // in sending order; only those below DurationCount are current.
    std::vector<int> FrameGaps;
    EnginePolicy Policy;

    ProtocolEngine() = default;

    // Makes the format current and derives SymbolCount, SymbolBits and SymbolShape.
    void SetFormat(FormatTree* format);
    // A symbol list of the root as SetFormat read it: whether it holds more
    // than blanks, and its items (none when it does not parse, so that it
    // sends nothing). The decoder sends them over and over.
    struct SymbolList {
        bool Set = false;
        bool Parsed = false;
        DurationList Items;
    };
    const SymbolList& FormatSymbolList(int index) const {
        return symbolLists_[static_cast<std::size_t>(index)];
    }
    // Gives the parameter parts (in CollectParams order) the values, as many as
    // are given. Always true.
    bool SetParameterValues(std::span<const std::int64_t> values, bool IncludeKind4);
    // Encodes the current format with FrameRepeat repetitions of its repeat group.
    // A format that cannot be encoded (no format, a link to a frame or part that
    // does not exist, a node without its record) gives an empty output and false,
    // and no record is written. Throws EncodeError or FormulaError for a format
    // whose digit counts or formulas cannot be evaluated.
    bool Encode();
    // The number of mark and space runs of the output when it starts with a mark
    // and ends with a space (or is empty); otherwise -1.
    int EncodedLength() const;
    // The part's formula with its references to other parts resolved, evaluated;
    // 0 when a reference cannot be resolved or there is no format.
    std::int32_t EvaluateFormula(const FormatPart& part);
    void AddMark(std::int32_t start, std::int32_t end, std::uint8_t level, std::uint8_t ordinal,
                 std::uint8_t bits, std::string_view name, std::int64_t value);
    void AppendDuration(std::int64_t microseconds);

    // --- Decoding ---

    // Result codes of one decoding pass. A part that does not match gives
    // DecodePartFailed minus its index within its frame.
    static constexpr int DecodeMatched = 0;
    // Matched so far; the learned signal runs on and the format has a repeat group.
    static constexpr int DecodeSignalRunsOn = 1;
    // The learned signal runs on and the format has no repeat group.
    static constexpr int DecodeSignalTooLong = -255;
    // The encoded signal has more entries than the learned one.
    static constexpr int DecodeSignalTooShort = -8;
    // The last learned duration is out of tolerance.
    static constexpr int DecodeLastRunOff = -254;
    // The format links to a frame or part that does not exist.
    static constexpr int DecodeBadFormat = -9;
    static constexpr int DecodePartFailed = -10;

    // Whether a learned signal is an instance of the current format, and with
    // which parameter values: walks the format part by part with the encoder and
    // compares what it sent with the learned signal after every part and digit,
    // trying up to MaxFrameTries repetition counts. Wave holds the learned
    // durations, Merged their pair periods (compared for formats without a
    // carrier). The tolerances are those of WithinTolerance; WaveTol is used for
    // total times only. HasCarrier, HasLeadSpace, LeadSpace and MarkFirst
    // describe the current format. A signal that holds only the frames before
    // the repeat group decodes with FrameRepeat 0, when the group carries no
    // parameter of its own. A signal that runs on past the tries decodes only
    // when every later frame repeats the group, or, for a format with frames
    // before its group, the whole first pass (A B A B); a capture may stop
    // anywhere in a later frame (CutFrameRest says where). Gaps between frames
    // may be shorter than the frame period, or a little longer.
    // On return FrameRepeat holds the repetition count of the last try, and the
    // output, the labels and the format's records the last attempt. Errors of
    // formulas and digit counts pass through (EncodeError, FormulaError).
    bool Decode(const DurationList& Wave, const DurationList& Merged, float SpaceTol, float MarkTol,
                float WaveTol, std::vector<FormatParam>& Params, bool HasCarrier, bool HasLeadSpace,
                std::int32_t LeadSpace, bool MarkFirst);

    // --- Steps of an encoding ---

    // A frame of the sequence with the frame whose parts it sends.
    struct FrameToSend {
        FormatNode* Frame = nullptr;   // the frame of the sequence
        FormatNode* PartsOf = nullptr; // the frame whose parts are sent
        bool Repeats = false;          // the frame links to another frame
        bool Inverted = false;
        // The frame's label: its name, marked as a copy or inverse of another.
        std::string LabelName() const;
    };
    // A part to send with the part whose content it sends.
    struct PartToSend {
        FormatNode* Part = nullptr;    // the part in the frame's list
        FormatNode* Content = nullptr; // the part itself or the part it links to
        bool Inverted = false;
        const FormatFrame* FrameRecord = nullptr; // period and last-bit patterns
        bool IsLast = false;                      // the last part of its frame
        enum class Linked : std::uint8_t { No, Same, Inverse } Link = Linked::No; // the part's own link
        // The part's label: its name, or the linked part's marked as a copy or inverse.
        std::string LabelName() const;
    };
    // A frame being sent.
    struct FrameProgress {
        std::int32_t Start = 0; // output position where the frame began
        std::int64_t Time = 0;  // microseconds of the parts sent so far
        int Digits = 0;         // digits of the code fields sent so far
    };

    // The frames of the current format in sending order for FrameRepeat.
    bool BuildSequence(std::vector<SequencedFrame>& sequence, bool& HasRepeat, bool& HasTail);
    // True when every frame of the sequence and every part it sends resolves to
    // records: a link that names no frame or part makes the format not encodable.
    bool IsEncodable(const std::vector<SequencedFrame>& sequence);
    // The frame whose parts a frame sends; nothing for a dangling link.
    std::optional<FrameToSend> ResolveFrame(FormatNode& frame);
    // The part whose content a part sends; nothing for a dangling link.
    std::optional<PartToSend> ResolvePart(const FrameToSend& frame, FormatNode& part);
    // Sends every part of a frame and closes it with EndFrame.
    void EncodeFrame(const FrameToSend& frame, int position);
    // Sends one part with the format's own coding; returns its time in microseconds.
    std::int64_t EncodePart(const PartToSend& part, const FrameProgress& progress);
    // Sends a fixed part's timing list (alternative AltIndex) with fills up to the
    // frame period, writes its Duration and labels it.
    std::int64_t EncodeFixedPart(const PartToSend& part, std::int64_t frameTime);
    // Evaluates the formula of a code field, sends its digits in the coding, writes
    // its Duration and labels its digits and itself. `digitsBefore` is the number
    // of digits sent earlier in the frame.
    std::int64_t EncodeCodeField(const PartToSend& part, int digitsBefore, FieldCoding coding);
    // Adds a sent part to the frame's time and digits.
    static void AccountPart(const PartToSend& part, std::int64_t time, FrameProgress& progress);
    // Writes the frame's Duration and labels it.
    void EndFrame(const FrameToSend& frame, int position, const FrameProgress& progress);
    // The coding of the format's code fields, from the root's symbol lists.
    FieldCoding FormatCoding() const;
    // Sends a timing list given in time units; returns its time in microseconds.
    // A list that does not parse sends nothing.
    std::int64_t SendScaledTiming(std::string_view timing);
    // Sends timing-list items given in time units; returns their time in microseconds.
    std::int64_t SendScaledValues(std::span<const std::int32_t> values);
    // The label name of a digit: "D" and its significance index.
    static std::string DigitLabelName(int significance);
    // The frame or part with the id that a link names, looked up as Policy says;
    // nullptr when there is none.
    FormatNode* LinkedFrame(std::int32_t id);
    FormatNode* LinkedPart(std::int64_t id);
    // The digit count of a code field; throws EncodeError when it is not a number
    // from 0 to MaxFieldDigits.
    static int FieldDigitCount(const FormatPart& part);

private:
    // A timing list parsed once: decoding sends the same few symbols and fixed
    // parts over and over.
    struct ParsedTiming {
        std::string Text;
        DurationList Values;
        bool Ok = false;
    };
    // The items of a timing list, or nullptr when it does not parse
    // (ParseIntList with commas).
    const DurationList* ParsedTimingList(std::string_view timing);
    std::vector<ParsedTiming> parsedTimings_;
    std::array<SymbolList, FormatRoot::SymbolListSlots> symbolLists_;
    std::size_t parsedCount_ = 0; // entries in use

    std::int64_t SendBinaryDigit(int digit, int position, int digitsBefore, bool isLastBit,
                                 const FormatFrame* frame);
    // Replaces the first reference of a formula by its number; false when it
    // cannot be resolved.
    bool ResolveFirstReference(std::string& formula);
};

// The engine shared by the decoding of learned signals.
extern ProtocolEngine SharedEngine;
