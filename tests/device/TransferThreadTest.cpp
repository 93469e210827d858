/*
 * Runs TransferThread jobs against emulated remotes on a bus and checks what they post to a
 * recording message target that stands in for the dialog, and to a recording progress display.
 * Each test starts the thread, then serves the event loop until a done message (or enough status
 * texts) has been recorded; messages reach the recorder only while events are served. Texts are
 * compared against LangText entries.
 */
#include "device/TransferThread.h"

#include "TransferFixtures.h"
#include "data/LanguageTexts.h"
#include "device/EmulatedRemotes.h"
#include "platform/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>

using namespace transfertest;
namespace msg = platform::messages::transferdialog;

namespace {

// Stands in for the transfer dialog: keeps a copy of what each message carried.
class RecordingDialog final : public platform::MessageTarget {
public:
    std::vector<QString> texts;
    std::vector<QString> failures;
    int writesBegun = 0;
    int accepted = 0;
    std::vector<Bytes> badAnswers;
    std::vector<int> doneCounts;
    std::optional<ReadBack> readBack;

    // Dispatches on the message id, then on lParam as the status kind. The wParam == 0 test comes
    // after the three lParam tags, so a status with a zero wParam and any other lParam counts as
    // accepted. Any remaining status is decoded from both params as answer bytes. Every message
    // returns 0.
    platform::MessageResult handleMessage(platform::MessageId id, platform::WParam wParam,
                                          platform::LParam lParam) override {
        if (id == msg::kTransferStatus && lParam == transfermsg::kStatusText) {
            texts.push_back(transfermsg::TransferStatusText(wParam));
        } else if (id == msg::kTransferStatus && lParam == transfermsg::kFailureText) {
            failures.push_back(transfermsg::TransferStatusText(wParam));
        } else if (id == msg::kTransferStatus && lParam == transfermsg::kWriteBegun) {
            ++writesBegun;
        } else if (id == msg::kTransferStatus && wParam == 0) {
            ++accepted;
        } else if (id == msg::kTransferStatus) {
            const auto bytes = transfermsg::TransferAnswerBytes(wParam, lParam);
            badAnswers.emplace_back(bytes.begin(), bytes.end());
        } else if (id == msg::kTransferDone) {
            doneCounts.push_back(static_cast<int>(wParam));
            // Only a done message whose lParam yields a read-back sets readBack; it is copied into
            // the optional.
            if (const ReadBack* data = transfermsg::TransferReadBack(lParam))
                readBack = *data;
        }
        return 0;
    }
};

// Keeps every value in call order, so the tests can pick out the maxima of the last two phases.
struct RecordingProgress final : ProgressDisplay {
    std::vector<int> maxima;
    std::vector<int> positions;
    void setMaximum(int value) override { maxima.push_back(value); }
    void setPosition(int value) override { positions.push_back(value); }
};

TEST(TransferThreadTest, WriteReportsStatusProgressAndTheCountToTheDialog) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(3);
    RemoteOnBus bus(3, remote);
    RecordingDialog dialog;
    RecordingProgress progress;
    const Bytes image = Family1Image(true);
    TransferThread thread(TransferJob::Write(true, image), bus.link, &progress, dialog.targetRef(),
                          FastTimings());
    thread.start();
    // ASSERT ends the test if the loop gives up before a done count arrives.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !dialog.doneCounts.empty(); }));
    thread.stopAndWait();
    EXPECT_EQ(dialog.texts, std::vector<QString>{LangText(15)});
    // The reported count leaves out 16 bytes of the image.
    EXPECT_EQ(dialog.doneCounts, std::vector<int>{static_cast<int>(image.size() - 16)});
    EXPECT_FALSE(dialog.readBack.has_value());
    EXPECT_EQ(dialog.writesBegun, 1);
    EXPECT_TRUE(dialog.failures.empty());
    // The data reports, then the read-back of the data block and the head, which ends full.
    const int reports = static_cast<int>((image.size() - 16 + 7) / 8);
    // Both round up to 8-byte reports. For a 200-byte image: reports = (184 + 7) / 8 = 23, and
    // readBack = (192 + 7) / 8 + 2 = 26.
    const int readBack = static_cast<int>((image.size() - 8 + 7) / 8) + 2;
    ASSERT_GE(progress.maxima.size(), 2u);
    // The second-to-last maximum belongs to the data phase and the last to the read-back, whose
    // final position must reach its maximum.
    EXPECT_EQ(progress.maxima[progress.maxima.size() - 2], reports);
    EXPECT_EQ(progress.maxima.back(), readBack);
    EXPECT_EQ(progress.positions.back(), readBack);
}

// A write that fails tells the dialog why, in the user's words, before its end.
TEST(TransferThreadTest, FailedWriteSendsItsReasonBeforeTheEnd) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(3);
    RemoteOnBus bus(3, remote);
    RecordingDialog dialog;
    TransferTimings timings = FastTimings();
    // Two attempts each keep the failing run short; the 1000 dropped writes outlast every attempt.
    timings.family1BlockAttempts = 2;
    timings.family1HeadAttempts = 2;
    bus.device->setFaults({.dropWrites = 1000});
    TransferThread thread(TransferJob::Write(true, Family1Image(true)), bus.link, nullptr, dialog.targetRef(),
                          timings);
    thread.start();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !dialog.doneCounts.empty(); }));
    thread.stopAndWait();
    EXPECT_EQ(dialog.failures, std::vector<QString>{LangText(1050)});
    // A failed write still ends with a done message, with a count of 0.
    EXPECT_EQ(dialog.doneCounts, std::vector<int>{0});
    EXPECT_EQ(dialog.writesBegun, 0) << "the remote never answered: nothing went in";
}

TEST(TransferThreadTest, FailureTextsNameTheFirstDifferingAddress) {
    using Kind = TransferFailure::Kind;
    // Points the application path at the built program so LangText can load its texts; the
    // assertion checks that text 1051 is there.
    testsupport::ScopedAppPath appPath(testsupport::BuiltAppDir());
    ASSERT_FALSE(LangText(1051).isEmpty());
    EXPECT_EQ(transfermsg::FailureText({Kind::NotWritten}), LangText(1050));
    // The differing address is written as 0x plus four upper-case hex digits in place of %s.
    EXPECT_EQ(transfermsg::FailureText({Kind::Differs, 0x31F}),
              LangText(1051).replace(QStringLiteral("%s"), QStringLiteral("0x031F")));
    EXPECT_TRUE(transfermsg::FailureText({Kind::Differs, 0x31F}).contains(QStringLiteral("0x031F")));
    EXPECT_EQ(transfermsg::FailureText({Kind::NotVerified}), LangText(1052));
    EXPECT_EQ(transfermsg::FailureText({Kind::NotRead}), LangText(1053));
}

TEST(TransferThreadTest, ReadHandsTheDataOverAndReportsEveryWord) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    // The remote asks for a restart at block 2, which the write sees as one answer other than an
    // accept.
    remote->askRestartAtBlock(2);
    RecordingDialog dialog;
    {
        TransferThread write(TransferJob::Write(false, Family0Image(true)), bus.link, nullptr,
                             dialog.targetRef(), FastTimings());
        write.start();
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !dialog.doneCounts.empty(); }));
    }
    // The single answer that was not an accept must carry exactly these three bytes.
    EXPECT_EQ(dialog.badAnswers, (std::vector<Bytes>{{0xAA, 0x00, 0x00}}));
    RecordingDialog readDialog;
    TransferThread read(TransferJob::Read(false, false), bus.link, nullptr, readDialog.targetRef(),
                        FastTimings());
    read.start();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !readDialog.doneCounts.empty(); }));
    EXPECT_EQ(readDialog.texts, std::vector<QString>{LangText(5)});
    ASSERT_TRUE(readDialog.readBack.has_value());
    EXPECT_EQ(readDialog.doneCounts[0], static_cast<int>(readDialog.readBack->bytes.size()));
    // Each accepted status stands for four bytes of the read.
    EXPECT_EQ(readDialog.accepted * 4, readDialog.doneCounts[0]);
    // Read-back bytes 8 to 39 must equal 32 bytes of remote memory starting at 16.
    EXPECT_EQ(Bytes(readDialog.readBack->bytes.begin() + 8, readDialog.readBack->bytes.begin() + 40),
              remote->memory(16, 32));
    EXPECT_GT(readDialog.readBack->secondAreaOffset, 44);
}

TEST(TransferThreadTest, StoppedThreadSendsNoResult) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(3); // not identified: retried, then stopped
    RemoteOnBus bus(3, remote);
    RecordingDialog dialog;
    TransferTimings timings = FastTimings();
    // With 1000 read attempts the thread is still retrying when the test stops it.
    timings.family1ReadAttempts = 1000;
    TransferThread thread(TransferJob::Read(true, false), bus.link, nullptr, dialog.targetRef(), timings);
    thread.start();
    // Three texts show the retry loop is running: the start text, then the identification failure.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return dialog.texts.size() >= 3; }));
    // The thread may be waiting for a handler here: stopping serves it.
    thread.stopAndWait();
    // Delivers anything still queued, so a done message posted late would still be recorded.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.doneCounts.empty());
    EXPECT_EQ(dialog.texts[0], LangText(15));
    EXPECT_EQ(dialog.texts[1], QStringLiteral("Cannt be Identified!"));
}

} // namespace
