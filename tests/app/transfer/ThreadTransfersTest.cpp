/*
 * Tests for TransferMessages, which turns a transfer thread's window messages into signals on a
 * TransferRun and its questions into message boxes. Recorder writes each emitted signal as one
 * text line. The tests send messages to the target and compare the lines, or the return value and
 * the shown prompts. The same run and messages object serve every row, so the recorder is cleared
 * before each send.
 */
#include "app/transfer/ThreadTransfers.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransfers.h"

#include "device/MemoryTransfer.h"
#include "platform/WindowMessages.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

namespace {

namespace msg = platform::messages::transferdialog;

// What a run emitted, one line per signal.
struct Recorder {
    // The lambdas capture `this`, so the Recorder must outlive any signal sent on the run.
    explicit Recorder(app::TransferRun& run) {
        QObject::connect(&run, &app::TransferRun::statusText,
                         [this](const QString& t) { lines.push_back("text " + t); });
        QObject::connect(&run, &app::TransferRun::unitAccepted, [this] { lines.push_back("accepted"); });
        QObject::connect(&run, &app::TransferRun::answerRejected,
                         [this](const QByteArray& a) { lines.push_back("rejected " + a.toHex(' ')); });
        QObject::connect(
            &run, &app::TransferRun::finished, [this](int count, const QByteArray& data, int offset) {
                lines.push_back(
                    QStringLiteral("finished %1 %2 %3").arg(count).arg(QString(data.toHex())).arg(offset));
            });
    }
    std::vector<QString> lines;
};

// A run that a transfer thread's messages reach.
struct TransferMessagesTest : ::testing::Test {
    apptest::FakeTransfers owner;
    apptest::FakeTransferRun run{owner};
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    // Built from the run it emits on, plus the texts and prompts it uses for questions.
    app::TransferMessages messages{run, texts, prompts};
};

TEST_F(TransferMessagesTest, StatusAndDoneMessagesBecomeSignalsWithCopies) {
    Recorder recorder(run);

    const char16_t busy[] = u"busy";
    const std::uint8_t answer[40] = {0xAA, 0x00, 0x00};
    ReadBack readBack{{1, 2, 3, 4}, 2};
    const auto ptr = [](const void* p) { return reinterpret_cast<platform::WParam>(p); };
    // The status rows read as follows. A text pointer with lParam 255 gives a status line. A null
    // wParam gives "accepted" whatever lParam is. An answer pointer gives "rejected" with lParam
    // bytes in hex: 0 and -1 give none, 32 gives all of them, and 33 emits nothing. Done gives the
    // count from wParam plus the ReadBack's data and offset, or empty data and 0 for a null
    // pointer. A device error emits no signal.
    const struct {
        platform::MessageId id;
        platform::WParam wParam;
        platform::LParam lParam;
        std::vector<QString> lines;
    } cases[] = {
        {msg::kTransferStatus, ptr(busy), 255, {"text busy"}},
        {msg::kTransferStatus, 0, 3, {"accepted"}},
        {msg::kTransferStatus, 0, 40, {"accepted"}},
        {msg::kTransferStatus, ptr(answer), 3, {"rejected aa 00 00"}},
        {msg::kTransferStatus, ptr(answer), 0, {"rejected "}},
        {msg::kTransferStatus, ptr(answer), -1, {"rejected "}},
        {msg::kTransferStatus, ptr(answer), 32, {"rejected aa 00 00" + QString(" 00").repeated(29)}},
        {msg::kTransferStatus, ptr(answer), 33, {}},
        {msg::kTransferDone, 4, static_cast<platform::LParam>(ptr(&readBack)), {"finished 4 01020304 2"}},
        {msg::kTransferDone, 0, 0, {"finished 0  0"}},
        {msg::kDeviceError, 0, 0, {}},
    };
    for (const auto& c : cases) {
        recorder.lines.clear();
        platform::SendToTarget(messages.targetRef(), c.id, c.wParam, c.lParam);
        // The id in hex and lParam in decimal name the failing row.
        EXPECT_EQ(recorder.lines, c.lines) << std::hex << c.id << " " << std::dec << c.lParam;
    }
    EXPECT_TRUE(prompts.shown.empty());
}

// A status message with a text pointer and lParam 0x10000 becomes a Yes/No question. The send
// returns 1 for Yes and 0 for No, taken in order from the queued answers.
TEST_F(TransferMessagesTest, QuestionAsksTheUserAndAnswersOneForYes) {
    const char16_t question[] = u"Go on?";
    prompts.answers = {platform::MessageAnswer::Yes, platform::MessageAnswer::No};
    const auto wParam = reinterpret_cast<platform::WParam>(question);
    EXPECT_EQ(platform::SendToTarget(messages.targetRef(), msg::kTransferStatus, wParam, 0x10000), 1);
    EXPECT_EQ(platform::SendToTarget(messages.targetRef(), msg::kTransferStatus, wParam, 0x10000), 0);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Go on?"));
    EXPECT_EQ(prompts.shown[0].caption, apptest::FakeTexts::DefaultText(44));
    EXPECT_EQ(prompts.shown[0].buttons, platform::MessageButtons::YesNo);
}

} // namespace
