// The logic of the brand input dialog, the about box and the wait-for-exit
// window, with the ports' fakes.
#include "app/dialogs/AboutBoxLogic.h"
#include "app/dialogs/BrandInputLogic.h"
#include "app/dialogs/ExitWaitLogic.h"
#include "app/support/FakeOpeners.h"
#include "app/support/FakePorts.h"

#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using apptest::FakeTexts;

// The fields are checked in the order device, brand, model. The first one that is empty or holds
// only whitespace makes OkClick return false and shows its text (11, 12 or 13) in a single Ok
// prompt captioned with text 10. Spaces around otherwise filled fields are accepted.
TEST(BrandInputLogic, RefusesBlankTextsInTurn) {
    struct Case {
        QString device, brand, model;
        int text; // 0: accepted
    };
    const Case cases[] = {
        {"", "B", "M", 11},     {"  ", "", "", 11},     {"TV", "\t", "M", 12},
        {"TV", "B", "   ", 13}, {" TV", "B ", " M", 0}, {"TV", "B", "M", 0},
    };
    FakeTexts texts;
    for (const Case& c : cases) {
        testsupport::FakeMessageService prompts;
        app::BrandInputLogic logic({texts, prompts});
        EXPECT_EQ(logic.OkClick(c.device, c.brand, c.model), c.text == 0) << c.text;
        if (c.text == 0) {
            EXPECT_TRUE(prompts.shown.empty());
            continue;
        }
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(c.text));
        EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(10));
        EXPECT_EQ(prompts.shown[0].buttons, platform::MessageButtons::Ok);
    }
}

// Gives the about box a temporary program folder and a catalogue. Texts 90 and 91 are set to the
// separators the expected strings are built from.
class AboutBoxLogicTest : public ::testing::Test {
protected:
    AboutBoxLogicTest() : appPath_(dir_.path()) {
        context_.remoteDb = &db_;
        texts_.texts[90] = ", released:";
        texts_.texts[91] = ", codes:";
    }
    // The parent folders are created first, so nested names such as Help/Images/about.jpg can be
    // written.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(name)).path());
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_;
    CodeCatalogue db_;
    app::AppContext context_;
    FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeShell shell_;
};

TEST_F(AboutBoxLogicTest, TextsFromTheSettingsAndTheLibrary) {
    struct Case {
        const char* what;
        QByteArray config;
        QString update, versionTail;
    };
    // Without config.ini, the update date and release date fall back to 15/03/2010 and 12/06/2012.
    // A stored keysData.rif of 2021-7-9 is shown as 9/7/2021, its three dash-separated parts
    // reversed and joined by slashes. A value that does not split into three parts is shown as
    // stored.
    const Case cases[] = {
        {"no config.ini", {}, "15/03/2010", ", released:12/06/2012"},
        {"stored dates", "[Config]\r\nAppDate=01/02/2020\r\n[updateinfo]\r\nkeysData.rif=2021-7-9\r\n",
         "9/7/2021", ", released:01/02/2020"},
        {"a date not in three parts", "[updateinfo]\r\nkeysData.rif=20210709\r\n", "20210709",
         ", released:12/06/2012"},
    };
    for (const Case& c : cases) {
        QFile::remove(dir_.filePath("config.ini"));
        if (!c.config.isEmpty())
            writeFile("config.ini", c.config);
        const app::AboutTexts t =
            app::AboutBoxLogic(context_, {texts_, prompts_, shell_}, QString()).FormCreate();
        // The update line ends with the codes separator followed by the catalogue's total code
        // count.
        EXPECT_EQ(t.update, c.update + ", codes:" + QString::number(TotalCodeCount(db_))) << c.what;
        EXPECT_EQ(t.versions, c.versionTail) << c.what; // no version for a file that is not the program
        EXPECT_TRUE(t.picturePath.isEmpty()) << c.what;
    }
    // With the running test program's own path, a version text comes before the released part,
    // which makes versions longer than that part alone.
    const app::AboutTexts own =
        app::AboutBoxLogic(context_, {texts_, prompts_, shell_}, QCoreApplication::applicationFilePath())
            .FormCreate();
    EXPECT_TRUE(own.versions.endsWith(", released:12/06/2012"));
    EXPECT_GT(own.versions.size(), QString(", released:12/06/2012").size());
}

TEST_F(AboutBoxLogicTest, PictureAndLinks) {
    writeFile("Help/Images/about.jpg", "not checked here");
    app::AboutBoxLogic logic(context_, {texts_, prompts_, shell_}, QString());
    const app::AboutTexts t = logic.FormCreate();
    EXPECT_EQ(QFileInfo(t.picturePath).fileName(), "about.jpg"); // folders found whatever their case

    logic.NetAddressClick();
    logic.EmailClick();
    // Each click makes one shell call of kind Url. The e-mail target gets "mailto:" in front of
    // the address shown in the box.
    ASSERT_EQ(shell_.calls.size(), 2u);
    EXPECT_EQ(shell_.calls[0].target, t.netAddress);
    EXPECT_EQ(shell_.calls[1].target, "mailto:" + t.email);
    for (const auto& call : shell_.calls)
        EXPECT_EQ(call.kind, apptest::FakeShell::Kind::Url);
}

// For each opener outcome, each click should record its target, except when the opener is missing.
// If the link does not open, each click shows an error prompt naming the address through text
// 1092.
TEST_F(AboutBoxLogicTest, ALinkTheDesktopDidNotOpenIsNamed) {
    using Outcome = apptest::FakeOpeners::Outcome;
    texts_.texts[1092] = "Not opened: %s";
    apptest::FakeOpeners openers;
    for (const Outcome outcome : {Outcome::Opens, Outcome::Fails, Outcome::Missing}) {
        SCOPED_TRACE(apptest::FakeOpeners::Name(outcome));
        prompts_.shown.clear();
        openers.clearTargets();
        app::DesktopShell desktop(openers.program(outcome));
        app::AboutBoxLogic logic(context_, {texts_, prompts_, desktop}, QString());
        logic.NetAddressClick();
        // Waiting after each click lets the opener finish before the next click and before the
        // results are checked.
        ASSERT_TRUE(apptest::WaitForOpeners(desktop));
        logic.EmailClick();
        ASSERT_TRUE(apptest::WaitForOpeners(desktop));
        const QStringList addresses = {app::AboutBoxLogic::WebAddress,
                                       "mailto:" + app::AboutBoxLogic::MailAddress};
        if (outcome != Outcome::Missing)
            EXPECT_EQ(openers.targets(), addresses);
        if (outcome == Outcome::Opens) {
            EXPECT_TRUE(prompts_.shown.empty());
            continue;
        }
        ASSERT_EQ(prompts_.shown.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(prompts_.shown[i].text, "Not opened: " + addresses[qsizetype(i)]);
            EXPECT_EQ(prompts_.shown[i].icon, platform::MessageIcon::Error);
        }
    }
}

// Counts repaint requests and close requests.
class RecordingExitView : public app::ExitWaitView {
public:
    void repaintNow() override { ++repaints; }
    void closeWindow() override { ++closes; }
    int repaints = 0;
    int closes = 0;
};

// Each case installs a change handler on the fake device before the logic exists; the logic must
// take over device changes while shown and hand them back afterwards. Timed cases use a 40 ms
// limit with 5 ms ticks, at most 8 ticks. The other cases use a 60 s limit, so only their trigger
// can close the window.
TEST(ExitWaitLogic, ClosesOnTimeoutChangeOrAnswer) {
    enum class Trigger { Timeout, Plug, Unplug, Answer, AnswerOfOtherProduct };
    struct Case {
        const char* what;
        Trigger trigger;
        bool closes;
    };
    const Case cases[] = {
        {"time limit", Trigger::Timeout, true},
        {"device plugged", Trigger::Plug, true},
        {"device unplugged", Trigger::Unplug, true},
        {"product 3 answers", Trigger::Answer, true},
        {"another product answers", Trigger::AnswerOfOtherProduct, false},
    };
    for (const Case& c : cases) {
        apptest::FakeDevice device;
        int previousCalls = 0;
        device.setChangeHandler([&](bool) { ++previousCalls; });
        RecordingExitView view;
        const bool timed = c.trigger == Trigger::Timeout;
        app::ExitWaitLogic logic(device, view, /*tickMs=*/5, /*limitMs=*/timed ? 40 : 60000);
        if (c.trigger == Trigger::Answer || c.trigger == Trigger::AnswerOfOtherProduct) {
            device.open = true;
            device.matched = c.trigger == Trigger::Answer ? 3 : 2;
            // Two empty reads come before one with bytes, so the answer arrives on the third read.
            // Matched 3 or 2 decides whether it counts as product 3's answer.
            device.packets = {{}, {}, {1, 2, 3}};
        }
        logic.FormShow();
        if (c.trigger == Trigger::Plug || c.trigger == Trigger::Unplug) {
            device.plug(c.trigger == Trigger::Plug);
            // The close must come later, through the event loop, not inside the device's change
            // callback.
            EXPECT_EQ(view.closes, 0) << c.what; // not inside the device's call
        }
        // Events are served for up to 2 s in the timed case and up to 300 ms otherwise; a case
        // that never closes waits the full time.
        testsupport::ServeEventsUntil([&] { return view.closes > 0; },
                                      std::chrono::milliseconds(timed ? 2000 : 300));
        EXPECT_EQ(view.closes, c.closes ? 1 : 0) << c.what;
        // When the window stayed open, FormClose ends the wait so the change handler is handed
        // back.
        if (!c.closes)
            logic.FormClose();
        // The previous handler is back in every case.
        device.plug(true);
        EXPECT_EQ(previousCalls, 1) << c.what;
        if (c.trigger == Trigger::Answer) {
            EXPECT_EQ(device.reads, 3) << c.what; // a report read on every tick until one came
        }
        if (timed) {
            EXPECT_GT(view.repaints, 0) << c.what;
        }
    }
}

// Destroying the logic while it is shown, without FormClose, must also restore the earlier
// handler, and the view is not closed.
TEST(ExitWaitLogic, FreedWhileShownGivesTheDeviceChangesBack) {
    apptest::FakeDevice device;
    int previousCalls = 0;
    device.setChangeHandler([&](bool) { ++previousCalls; });
    RecordingExitView view;
    {
        app::ExitWaitLogic logic(device, view);
        logic.FormShow();
    }
    device.plug(true);
    // Runs any queued events, so a late close from the destroyed logic would show up in
    // view.closes.
    QCoreApplication::processEvents();
    EXPECT_EQ(previousCalls, 1);
    EXPECT_EQ(view.closes, 0);
}

} // namespace
