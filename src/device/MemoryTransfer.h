#pragma once

#include "device/Family1Answers.h"
#include "device/ReportPort.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

// Memory transfers between the host and a remote of either family, written
// once and bound by each caller to its own device and messages: the engine
// talks to one device through a ReportPort, tells a TransferReporter what
// happens and asks a TransferStop whether to go on. The main program's transfer
// thread binds it to its single device and the transfer dialog's messages; the
// batch programmer binds it to one of its slots.

// The data a read brings back, laid out for the image decoders.
//
// Family 0: bytes 0-7 memory 8 to 15, bytes 8-39 the 32-byte head (memory 16 to
// 47), bytes 40-43 the word at memory 0xEEFF, then image bytes T .. T + 4w - 1
// (the text and protocol numbers: T = u16 at head bytes 12-13, w = ceil((head
// byte 14 + 2 x head byte 29) / 4)); from secondAreaOffset the key code area,
// image bytes 32 .. 32 + 4v - 1 (v = ceil((u16 at head bytes 30-31 - 32) / 4)),
// present only when head byte 29 and v are above 0 and the key area is not
// ignored. Only 44 bytes when the head fails its check or w is 0.
//
// Family 1: bytes 0-15 the device's head, then data-block bytes From .. To (From,
// To = u16 at head bytes 2-3 and 4-5); from secondAreaOffset data-block bytes
// 0 .. From - 1, present only when the key area is not ignored and the first 47
// bytes of the range are a slot block that passes its check with byte 44 above 0.
struct ReadBack {
    std::vector<std::uint8_t> bytes;
    // Where the key code area starts in `bytes`; 0 when it was not read.
    int secondAreaOffset = 0;
};

enum class TransferStatus {
    Waiting,       // the transfer is under way: the family's waiting text
    NotIdentified, // a read attempt found no remote it could read
};

// Why a transfer ended without a result.
struct TransferFailure {
    enum class Kind {
        NotWritten,  // the remote did not take the image: no answer, a report not sent, or refused
        Differs,     // read back after the write, the remote holds other bytes from `address` on
        NotVerified, // the remote did not answer when the image was read back
        NotRead,     // the remote could not be read within the attempts
    };
    Kind kind = Kind::NotWritten;
    // Differs: the device memory address of the first byte that differs.
    int address = -1;

    bool operator==(const TransferFailure&) const = default;
};

// What happens during a transfer. Called on the transfer's thread.
class TransferReporter {
public:
    virtual ~TransferReporter() = default;
    virtual void status(TransferStatus status) = 0;
    // A family-0 word or block was accepted.
    virtual void unitAccepted() = 0;
    // A family-0 answer failed its check: its payload bytes 1 to 3.
    virtual void badAnswer(std::span<const std::uint8_t, 3> answer) = 0;
    // A step of `maximum` units begins; the position is 0.
    virtual void stepStarted(int maximum) = 0;
    virtual void progress(int position) = 0;
    // A write is about to change the remote's memory: its first report goes out.
    virtual void writeBegun() = 0;
    // Why a whole transfer (MemoryTransfer::Run) failed, just before done(0).
    virtual void failed(const TransferFailure& failure) = 0;
    // The end of a whole transfer: the byte count, 0 when it failed, and for a
    // read the data. Not called once a stop was requested.
    virtual void done(int count, const ReadBack& readBack) = 0;
};

// Whether the transfer is to stop, and waits that end early when it is.
class TransferStop {
public:
    virtual ~TransferStop() = default;
    virtual bool stopRequested() const = 0;
    virtual void pause(int ms) = 0;
};

// A stop request of its own, for callers that run a transfer on a thread they
// manage themselves.
class StopFlag final : public TransferStop {
public:
    void requestStop();
    bool stopRequested() const override;
    void pause(int ms) override;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

// Waits and time limits of a transfer, in milliseconds, and how often a
// family-1 transfer tries before it gives up; tests shorten them.
struct TransferTimings {
    int answerMs = 300;            // the answer to a family-0 word or block, and to a family-1 head
    int family1ReadMs = 200;       // the answer to a family-1 read of 8 bytes
    int badAnswerPauseMs = 400;    // after a family-0 answer that failed its check
    int goneReadPauseMs = 300;     // family-0 reading while the device is gone
    int goneWritePauseMs = 200;    // family-0 writing while the device is gone
    int failedWritePauseMs = 50;   // before writing a word or block again whose write failed
    int endOfReadGapMs = 30;       // between the two end-of-read reports
    int headToDataMs = 1200;       // family-1 write: between the head and the data
    int headAttemptMs = 800;       // family-1 write: before each head read
    int retryMs = 1000;            // between failed head reads or read attempts
    int notIdentifiedMs = 1500;    // how long "not identified" stays up
    int devicePollMs = 500;        // while waiting for the device
    int family1BlockAttempts = 10; // requests for one 8-byte block before a read gives up
    int family1ReadAttempts = 3;   // reads of a remote before the transfer fails
    int family1HeadAttempts = 5;   // head reads before a write gives up
};

// One transfer of the main program.
struct TransferJob {
    bool readMode = false;
    bool family1 = false;
    // A read skips the remote's key code area.
    bool ignoreKey = true;
    // What to write: a family-0 image holds at least its 32-byte head and its
    // 4-byte end sum; a family-1 image its 8-byte prefix and 16-byte head.
    std::vector<std::uint8_t> image;

    static TransferJob Write(bool family1, std::vector<std::uint8_t> image) {
        return {false, family1, true, std::move(image)};
    }
    static TransferJob Read(bool family1, bool ignoreKey) { return {true, family1, ignoreKey, {}}; }
};

class MemoryTransfer {
public:
    using Family0Head = std::array<std::uint8_t, 32>;
    using Family1Head = std::array<std::uint8_t, 16>;

    MemoryTransfer(ReportPort& port, TransferReporter& reporter, TransferStop& stop,
                   TransferTimings timings = {});

    // The whole transfer of the main program: waits for the device, reports the
    // waiting status, then reads or writes the remote of the job's family,
    // retrying as the family's protocol says until it is done or asked to stop,
    // and reports done() once unless asked to stop.
    void Run(const TransferJob& job);

    // The steps, for callers that put them together in their own order.

    // Reads the family-0 head (memory 16 to 47); false when no device is there at
    // the start or when asked to stop.
    bool ReadHeaderA(Family0Head& head);
    // Reads a family-0 remote back into readBack(); false when no device is there
    // or when asked to stop. Ends with the end-of-read report, sent twice.
    bool ReadAllA(bool ignoreKey);
    // Writes a family-0 image (already patched, see PatchImage) as its block
    // stream; the bytes written (4 per block, head block included), 0 when no
    // device is there or the image has 4 bytes or fewer.
    int WriteAllA(std::span<const std::uint8_t> image);
    // Reads the 16-byte family-1 head; false when a request cannot be written, the
    // device is gone, a stop is requested or a block of it is not settled (see
    // device/Family1Answers.h).
    bool ReadHeaderB(Family1Head& head);
    // Reads a family-1 remote back into readBack() by the head read before; false
    // when the head points beyond the memory, the slot block or the key code area
    // fail their checks, or a block is not confirmed.
    bool ReadAllB(const Family1Head& head, bool ignoreKey);
    // Writes a family-1 image after patching its head (its last 16 bytes) with
    // the device's head, then reads back what was written; L - 16 (L the image
    // length) when the remote took every report and holds the image, else 0 with
    // the reason in lastFailure().
    int WriteAllB(std::span<std::uint8_t> image, const Family1Head& deviceHead);
    // One family-1 remote written whole: its head read (after a pause, again
    // while it does not answer, a bounded number of times), then WriteAllB; when
    // the remote took the head but does not hold the image afterwards, the same
    // once more before the write fails.
    int WriteRemoteB(std::span<const std::uint8_t> image);
    // Reports "not identified", waits, and reports the waiting status again.
    void NotIdentified();

    const ReadBack& readBack() const { return readBack_; }
    // Why the last write or read that gave nothing failed.
    const TransferFailure& lastFailure() const { return failure_; }

private:
    // Progress of a family-0 step, which is also its error budget: `next` is the
    // unit to do, `position` follows it and pays for failures.
    struct Budget {
        std::size_t next = 0;
        int position = 0;
        void success();
        void failure();
        void restart();
    };

    bool ReadWords(const std::vector<std::uint16_t>& addresses, std::vector<std::uint8_t>& target,
                   Budget& budget);
    bool ReadFamily1Block(std::uint16_t address, AnswerAgreement agreement, std::span<std::uint8_t, 8> bytes);
    void TakeOwedAnswers(int owed);
    bool ReadRangeB(int from, int to, bool sumChecked, std::vector<std::uint8_t>& bytes);
    bool ReadRemoteHeadB(Family1Head& head, int attempts, bool waitForDevice);
    bool VerifyB(std::span<const std::uint8_t> image);
    bool VerifyRegion(std::uint16_t address, std::span<const std::uint8_t> expected,
                      const WrittenMemory& written, int& position);
    bool WriteSpan(std::span<const std::uint8_t> report);
    int ReadAnswer(std::span<std::uint8_t> buffer, int timeMs);
    void DropLateAnswers();
    bool WaitForDevice();
    void StartStep(int maximum);
    void ShowPosition(int position);
    bool Stopping() const { return stop_.stopRequested(); }
    int Fail(TransferFailure::Kind kind, int address = -1);
    void Finish(int count, const ReadBack& readBack);

    void RunFamily0Write(std::vector<std::uint8_t> image);
    void RunFamily0Read(bool ignoreKey);
    void RunFamily1Read(bool ignoreKey);
    void RunRead(const std::function<bool()>& attempt, int attempts);

    ReportPort& port_;
    TransferReporter& reporter_;
    TransferStop& stop_;
    TransferTimings timings_;
    ReadBack readBack_;
    TransferFailure failure_;
    // What a stale answer may carry in the current read or read-back.
    StaleSources stale_;
    // The last WriteAllB got the remote's answer to the head: its memory may have changed.
    bool headTaken_ = false;
};
