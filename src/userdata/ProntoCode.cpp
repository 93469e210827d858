/*
 * Turns Pronto hex text into either a protocol with its values or a duration list. The text is
 * split into 16-bit words, and word 0 picks the path. A short form maps fixed word positions to a
 * protocol looked up by PID. A raw form is packed back into high-byte-first bytes and turned into
 * microsecond bursts by ProntoRawToDurations. ExpandProntoRepeat then lays those out in tenths of
 * a microsecond with one repeat copy, and the ProntoLadder passes identify the result.
 * ProntoBursts carries the once and repeat bounds from the first of these two functions to the
 * second.
 */
#include "userdata/ProntoCode.h"

#include "data/ProtocolLibrary.h"
#include "ircode/Digits.h"
#include "ircode/TextFields.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr std::uint16_t kRawModulated = 0x0000;
constexpr std::uint16_t kRawUnmodulated = 0x0100;
constexpr std::size_t kWordDigits = 4;
// The longest burst whose duration in tenths of a microsecond still fits 32 bits.
constexpr double kLongestBurstUs = std::numeric_limits<std::int32_t>::max() / 10;

// A word of one to four hexadecimal digits; blanks around it are allowed.
std::optional<std::uint16_t> WordValue(std::string_view word) {
    word = TrimBlanks(word);
    // At most four hexadecimal digits means at most FFFF (65535), so the cast below never wraps;
    // for example "1A" gives 26, and "12345" is rejected.
    if (word.empty() || word.size() > kWordDigits || !IsValidInBase(word, 16))
        return std::nullopt;
    return static_cast<std::uint16_t>(BaseToInt(word, 16));
}

// Word 0: the first four characters of the trimmed text, a whole word.
std::optional<std::uint16_t> FormWord(std::string_view text) {
    text = TrimBlanks(text);
    // Word 0 must be exactly four characters, followed by a space or the end of the text. "0000
    // 006D" passes, but "00000" and "0 006D" fail, even though Words would accept a one-digit "0".
    if (text.size() < kWordDigits || (text.size() > kWordDigits && text[kWordDigits] != ' '))
        return std::nullopt;
    return WordValue(text.substr(0, kWordDigits));
}

// Every word of the text, split at single spaces; nothing when a piece is not
// a word (two spaces in a row leave an empty one).
std::optional<std::vector<std::uint16_t>> Words(std::string_view text) {
    std::vector<std::string> pieces;
    // Each piece is trimmed again in WordValue, so an empty piece from a doubled space trims to
    // nothing and fails the whole text.
    SplitStrUntrimmed(TrimBlanks(text), ' ', pieces);
    std::vector<std::uint16_t> words;
    words.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        const auto word = WordValue(piece);
        if (!word)
            return std::nullopt;
        words.push_back(*word);
    }
    return words;
}

std::int64_t HighByte(std::uint16_t word) {
    // Together with LowByte, this splits a word in two: 0x1234 gives 0x12 here and 0x34 there.
    return word >> 8;
}

// A short form: its protocol and its values, read from the exact number of words.
bool ShortFormToKeyCode(std::uint16_t form, std::string_view text, ProntoKeyCode& code) {
    const auto words = Words(text);
    if (!words)
        return false;
    const std::vector<std::uint16_t>& w = *words;
    std::string_view pid;
    switch (form) {
    case 0x5000:
        // Each short form needs an exact word count; its values come only from word 4 onward, and
        // words 1 to 3 are not read.
        if (w.size() != 6)
            return false;
        pid = "PID0045";
        code.Values = {2, LowByte(w[4]), LowByte(w[5])};
        break;
    case 0x5001:
        if (w.size() != 8)
            return false;
        pid = "PID0047";
        code.Values = {2, LowByte(w[4]), LowByte(w[5]), LowByte(w[6])};
        break;
    case 0x6000:
        if (w.size() != 6)
            return false;
        pid = "PID0176";
        code.Values = {1, 0, LowByte(w[4]), LowByte(w[5])};
        break;
    case 0x900A:
        if (w.size() != 6)
            return false;
        pid = "PID0295";
        // The two value words are split into four bytes: w[4]=0x1234 and w[5]=0xABCD give {0x12,
        // 0x34, 0xAB, 0xCD}.
        code.Values = {HighByte(w[4]), LowByte(w[4]), HighByte(w[5]), LowByte(w[5])};
        break;
    default:
        return false;
    }
    // When the PID is not in the protocol table, FormatIndex is negative and the form is rejected,
    // even though Values are already filled in.
    code.FormatIndex = FindFormatByPid(pid);
    return code.FormatIndex >= 0;
}

// The passes of the identification, each only while the ones before found
// nothing. A format whose formula fails ends its pass; what the pass found
// before it stands, so one broken format does not end the import of a file.
std::vector<Identification> IdentifyRawCode(const DurationList& durations, std::int32_t carrierHz) {
    std::vector<Identification> results;
    for (const ToleranceStep& pass : ProntoLadder) {
        try {
            // The results are shared across the passes, but a pass only runs while this vector is
            // still empty, so every result comes from one pass.
            DecodeAtStep(durations, carrierHz, pass, results);
        } catch (const std::exception&) {
        }
        if (!results.empty())
            break;
    }
    // Both narrowing steps run even when no pass found anything.
    ResolvePid43Family(durations, results);
    PreferClosestCarrier(results);
    return results;
}

} // namespace

bool ProntoRawToDurations(std::span<const std::uint8_t> Bytes, ProntoBursts& Bursts) {
    Bursts = {};
    // Reads word i as big-endian: bytes 0x00 0x6D give 0x006D.
    const auto word = [&](std::size_t i) {
        return static_cast<std::uint16_t>(Bytes[2 * i] << 8 | Bytes[2 * i + 1]);
    };
    // Twelve bytes is the least that can hold anything: four header words (8 bytes) plus one
    // (mark, space) pair (4 bytes).
    if (Bytes.size() < 12)
        return false;
    const std::uint16_t form = word(0);
    const std::uint16_t frequency = word(1);
    const std::size_t once = word(2);
    const std::size_t repeat = word(3);
    // Both counts are 16-bit, so their sum cannot overflow, and the size check below cannot
    // either.
    const std::size_t pairs = once + repeat;
    // A pair takes two words, or 4 bytes, after the 8 header bytes. Bytes beyond the counted pairs
    // are ignored.
    if ((form != kRawModulated && form != kRawUnmodulated) || frequency == 0 || pairs == 0 ||
        Bytes.size() < 8 + 4 * pairs)
        return false;
    const double unit = frequency * kProntoUnitPerFrequencyWord;
    Bursts.Durations.reserve(2 * pairs);
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
        // Each burst word is multiplied by the unit and rounded half to even to whole
        // microseconds: word 34 at that unit is 894.06, which gives 894.
        const double microseconds = platform::RoundHalfEven(word(4 + i) * unit);
        // Capping the value here keeps the later ×10 conversion to tenths inside int32. On failure
        // the partly filled list is reset, so callers never see a partial result.
        if (microseconds > kLongestBurstUs) {
            Bursts = {};
            return false;
        }
        const auto length = static_cast<std::int32_t>(microseconds);
        // Bursts alternate, starting with a mark: even indexes are marks (positive) and odd
        // indexes are spaces (negative).
        Bursts.Durations.push_back(i % 2 == 0 ? length : -length);
    }
    Bursts.CarrierHz =
        form == kRawModulated ? static_cast<std::int32_t>(platform::RoundHalfEven(1'000'000.0 / unit)) : 0;
    // The bound is counted from 1: with three once-pairs it is 7, so durations 0 to 5 are the once
    // part. With no once-pairs it is 1, which ExpandProntoRepeat reads as an empty once part.
    Bursts.OnceEnd = 2 * once + 1;
    // With no repeat pairs, RepeatEnd is 0, and ExpandProntoRepeat then repeats nothing.
    Bursts.RepeatEnd = repeat > 0 ? 2 * pairs : 0;
    return true;
}

void ExpandProntoRepeat(const ProntoBursts& Bursts, DurationList& Result, int Copies) {
    const DurationList& d = Bursts.Durations;
    // This turns the 1-based OnceEnd into a count of durations, treating 0 as 0. Both bounds are
    // clamped to the list length, so inconsistent bounds never index past it.
    const std::size_t onceEnd = std::min(Bursts.OnceEnd > 0 ? Bursts.OnceEnd - 1 : 0, d.size());
    const std::size_t repeatEnd = std::min(Bursts.RepeatEnd, d.size());
    const auto tenths = [](std::int32_t microseconds) {
        // The multiplication is done in 64 bits so it cannot overflow, and the product is then
        // clamped into int32.
        const std::int64_t value = std::int64_t{microseconds} * 10;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    const auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            Result.push_back(tenths(d[i]));
    };
    Result.clear();
    append(0, onceEnd);
    // The repeat part is copied only when it lies after the once part. Copies of 0 or less, or a
    // RepeatEnd of 0, leave the once part and the tail alone.
    if (repeatEnd > onceEnd)
        for (int copy = 0; copy < Copies; ++copy)
            append(onceEnd, repeatEnd);
    // This appends whatever lies past both bounds. For lists made by ProntoRawToDurations the tail
    // is empty, because the last bound equals the list length.
    append(std::max(onceEnd, repeatEnd), d.size());
    // Example: one once-pair and one repeat-pair give OnceEnd 3 and RepeatEnd 4. With Copies 2,
    // the result is d0 d1 d2 d3 d2 d3, and the trailing space d3 is then dropped.
    if (!Result.empty() && Result.back() < 0)
        Result.pop_back();
}

bool ProntoTextToDurations(std::string_view Text, DurationList& Durations, std::int32_t& CarrierHz) {
    Durations.clear();
    CarrierHz = 0;
    // Checking the form first makes short forms fail here, before any bytes are built.
    const auto form = FormWord(Text);
    if (!form || (*form != kRawModulated && *form != kRawUnmodulated))
        return false;
    const auto words = Words(Text);
    if (!words)
        return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * words->size());
    // The words are re-packed high byte first, the layout that ProntoRawToDurations reads.
    for (const std::uint16_t w : *words) {
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    ProntoBursts bursts;
    if (!ProntoRawToDurations(bytes, bursts))
        return false;
    ExpandProntoRepeat(bursts, Durations, 1);
    // The carrier is set only on success; on every failure the outputs stay as cleared at the top.
    CarrierHz = bursts.CarrierHz;
    return true;
}

bool ProntoToKeyCode(std::string_view Text, ProntoKeyCode& Code) {
    // Resetting Code leaves FormatIndex at -1, so any return below that does not set it means "no
    // protocol".
    Code = {};
    const auto form = FormWord(Text);
    if (!form)
        return false;
    // Any word 0 other than the two raw forms goes to the short-form reader, which rejects values
    // it does not know.
    if (*form != kRawModulated && *form != kRawUnmodulated)
        return ShortFormToKeyCode(*form, Text, Code);
    DurationList durations;
    std::int32_t carrierHz = 0;
    if (!ProntoTextToDurations(Text, durations, carrierHz))
        return false;
    const std::vector<Identification> results = IdentifyRawCode(durations, carrierHz);
    // A negative choice still returns true, because the raw code itself was well formed and only
    // the protocol is left unknown.
    const int chosen = ChooseLearnedResult(durations, carrierHz, results);
    if (chosen >= 0) {
        const Identification& result = results[static_cast<std::size_t>(chosen)];
        Code.FormatIndex = result.FormatIndex;
        Code.Values = KeyValuesOfResult(result);
    }
    return true;
}
