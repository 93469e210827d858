// Transfers of both families and directions against remotes on a bus that
// loses, delays, repeats and changes reports at random (seeded, so a run can be
// repeated): no transfer may report success while the remote or the bytes read
// differ from the truth, and every transfer ends.
#include "device/MemoryTransfer.h"

#include "TransferFixtures.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferReports.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <thread>

using namespace transfertest;
using namespace std::chrono_literals;

namespace {

struct Tally {
    int transfers = 0;
    int succeeded = 0;
    int wrongSuccesses = 0;
    int neverEnded = 0;

    Tally& operator+=(const Tally& other) {
        transfers += other.transfers;
        succeeded += other.succeeded;
        wrongSuccesses += other.wrongSuccesses;
        neverEnded += other.neverEnded;
        return *this;
    }
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
    return out << t.transfers << " transfers, " << t.succeeded << " succeeded, " << t.wrongSuccesses
               << " reported success with wrong data, " << t.neverEnded << " never ended";
}

void ExpectEveryTransferEndedRight(const Tally& tally) {
    SCOPED_TRACE(testing::Message() << tally);
    EXPECT_EQ(tally.wrongSuccesses, 0);
    EXPECT_EQ(tally.neverEnded, 0);
    // Some transfers get through: the faults leave room for success.
    EXPECT_GE(tally.succeeded, tally.transfers / 20);
}

// One remote of the test with the sequence of transfers run on it.
struct Sequence {
    std::unique_ptr<RemoteOnBus> bus;
    // The job of transfer i; called just before it runs.
    std::function<TransferJob(int)> jobFor;
    // Whether transfer i, which reported success, left the truth.
    std::function<bool(int, const Done&)> check;
};

// Runs `transfers` transfers on the remote, each with faults of its own seed.
Tally Run(Sequence& sequence, int transfers, std::uint32_t firstSeed) {
    RemoteOnBus& remote = *sequence.bus;
    Tally tally;
    for (int i = 0; i < transfers; ++i) {
        const TransferJob job = sequence.jobFor(i);
        RecordingReporter reporter;
        StopFlag stop;
        MemoryTransfer engine(remote.port, reporter, stop, FaultTimings());
        remote.device->setFaults(SeededFaults(firstSeed + static_cast<std::uint32_t>(i)));
        const bool ended = RunEndsWithin(engine, stop, job, 20s);
        remote.device->setFaults({});
        ++tally.transfers;
        if (!ended || reporter.finished().size() != 1) {
            ++tally.neverEnded;
            continue;
        }
        const Done done = reporter.finished()[0];
        if (done.count <= 0)
            continue;
        ++tally.succeeded;
        if (!sequence.check(i, done))
            ++tally.wrongSuccesses;
    }
    return tally;
}

// Runs the sequences at once, each on its own thread and bus, `transfers`
// transfers in all; their seeds follow from `firstSeed`.
Tally RunAll(std::vector<Sequence>& sequences, int transfers, std::uint32_t firstSeed) {
    const int each = transfers / static_cast<int>(sequences.size());
    std::vector<Tally> tallies(sequences.size());
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < sequences.size(); ++s)
        threads.emplace_back([&, s] {
            tallies[s] = Run(sequences[s], each, firstSeed + static_cast<std::uint32_t>(s * 1000));
        });
    for (std::thread& thread : threads)
        thread.join();
    Tally all;
    for (const Tally& tally : tallies)
        all += tally;
    return all;
}

// The memory a family-1 remote holds after the image went in: the data block up
// to the head, and the image's head with the remote's identity at the head's
// two places.
bool HoldsFamily1Image(const EmulatedFamily1Remote& remote, const Bytes& image, const Bytes& headBefore) {
    const Bytes stored = StoredFamily1(image, headBefore);
    return remote.memory(remote.dataAddress(), stored.size()) == stored &&
           remote.head() == Bytes(stored.end() - 16, stored.end());
}

// A fault-free transfer on the remote.
Done Clean(RemoteOnBus& bus, const TransferJob& job) {
    RecordingReporter reporter;
    StopFlag stop;
    MemoryTransfer(bus.port, reporter, stop, FaultTimings()).Run(job);
    EXPECT_EQ(reporter.finished().size(), 1u);
    return reporter.finished().empty() ? Done{} : reporter.finished()[0];
}

bool SameReadBack(const Done& done, const ReadBack& truth) {
    return done.readBack.bytes == truth.bytes && done.readBack.secondAreaOffset == truth.secondAreaOffset &&
           done.count == static_cast<int>(truth.bytes.size());
}

constexpr int kTransfers = 200;
constexpr int kSequences = 4;

TEST(TransferFaults, Family1WritesNeverReportAWrongRemoteAsWritten) {
    const Bytes images[] = {Family1Image(true, 40), Family1Image(false, 72), Family1Image(true, 120)};
    std::vector<Sequence> sequences(kSequences);
    for (int s = 0; s < kSequences; ++s) {
        const int product = s % 2 == 0 ? 3 : 5;
        auto remote = std::make_shared<EmulatedFamily1Remote>(product);
        remote->setWriteGivenUpAfter(25ms);
        auto headBefore = std::make_shared<Bytes>();
        sequences[static_cast<std::size_t>(s)] = {
            std::make_unique<RemoteOnBus>(product, remote),
            [=](int i) {
                *headBefore = remote->head();
                return TransferJob::Write(true, images[i % 3]);
            },
            [=](int i, const Done&) { return HoldsFamily1Image(*remote, images[i % 3], *headBefore); }};
    }
    ExpectEveryTransferEndedRight(RunAll(sequences, kTransfers, 1000));
}

TEST(TransferFaults, Family1ReadsNeverHandOverWrongData) {
    std::vector<Sequence> sequences(kSequences);
    for (int s = 0; s < kSequences; ++s) {
        const int product = s % 2 == 0 ? 3 : 5;
        auto bus = std::make_unique<RemoteOnBus>(product, std::make_shared<EmulatedFamily1Remote>(product));
        // The remote holds an image with a long text, which no sum covers;
        // fault-free reads give the truth.
        const Bytes image = Family1Image(true, 90, "Brand of a remote control / Model with a long name");
        ASSERT_GT(Clean(*bus, TransferJob::Write(true, image)).count, 0);
        std::array<ReadBack, 2> truth{Clean(*bus, TransferJob::Read(true, false)).readBack,
                                      Clean(*bus, TransferJob::Read(true, true)).readBack};
        ASSERT_GT(truth[0].secondAreaOffset, 0);
        ASSERT_EQ(truth[1].secondAreaOffset, 0);
        sequences[static_cast<std::size_t>(s)] = {
            std::move(bus), [](int i) { return TransferJob::Read(true, i % 2 == 1); },
            [=](int i, const Done& done) {
                return SameReadBack(done, truth[static_cast<std::size_t>(i % 2)]);
            }};
    }
    ExpectEveryTransferEndedRight(RunAll(sequences, kTransfers, 20000));
}

TEST(TransferFaults, Family0TransfersNeverReportWrongData) {
    const Bytes images[] = {Family0Image(true, 24), Family0Image(false, 60)};
    std::vector<Sequence> writes(kSequences);
    std::vector<Sequence> reads(kSequences);
    for (int s = 0; s < kSequences; ++s) {
        const auto at = static_cast<std::size_t>(s);
        auto writeRemote = std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x5A17);
        auto expected = std::make_shared<Bytes>();
        writes[at] = {
            std::make_unique<RemoteOnBus>(0, writeRemote),
            [=](int i) {
                *expected = images[i % 2];
                PatchImage(*expected,
                           std::span<const std::uint8_t, 32>(writeRemote->memory(16, 32).data(), 32));
                return TransferJob::Write(false, images[i % 2]);
            },
            [=](int, const Done&) { return writeRemote->memory(16, expected->size()) == *expected; }};

        auto readBus =
            std::make_unique<RemoteOnBus>(1, std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x6B28));
        ASSERT_GT(Clean(*readBus, TransferJob::Write(false, images[0])).count, 0);
        std::array<ReadBack, 2> truth{Clean(*readBus, TransferJob::Read(false, false)).readBack,
                                      Clean(*readBus, TransferJob::Read(false, true)).readBack};
        ASSERT_GT(truth[0].secondAreaOffset, 0);
        reads[at] = {std::move(readBus), [](int i) { return TransferJob::Read(false, i % 2 == 1); },
                     [=](int i, const Done& done) {
                         return SameReadBack(done, truth[static_cast<std::size_t>(i % 2)]);
                     }};
    }
    Tally written;
    std::thread writing([&] { written = RunAll(writes, kTransfers, 40000); });
    const Tally read = RunAll(reads, kTransfers, 60000);
    writing.join();
    ExpectEveryTransferEndedRight(written);
    ExpectEveryTransferEndedRight(read);
}

} // namespace
