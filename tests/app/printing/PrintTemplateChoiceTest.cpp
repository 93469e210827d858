// The choice of the print template, with a program folder and a user's folder
// of the test's own.

#include "app/printing/PrintTemplateChoice.h"
#include "app/printing/PrintActions.h"
#include "app/support/FakePorts.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests how ChoosePrintTemplate picks a template file by page count and language, each test in a
// fresh temporary folder holding a program folder and a user's folder. ScopedAppPath points the
// program at those two folders for the fixture's life. SetUp creates program/data and user/ before
// any test body, and ship writes a template into program/data. Tests then read the chosen path's
// bytes to tell which file was picked. The last test drives PrintActions with a recording bridge
// to see which file name reaches it and which message is shown.
class PrintTemplateChoiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // Members initialise in declaration order, so dir_ exists before these paths are taken from
    // it; the trailing slash lets names such as "data" be appended directly.
    QString program_ = dir_.filePath(QStringLiteral("program/"));
    QString user_ = dir_.filePath(QStringLiteral("user/"));
    // Must stay below program_ and user_, since it is built from their values.
    testsupport::ScopedAppPath paths_{program_, user_};

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(program_ + QStringLiteral("data")));
        ASSERT_TRUE(QDir().mkpath(user_));
    }

    void ship(const QString& name, const QByteArray& content) {
        QFile file(program_ + QStringLiteral("data/") + name);
        // A failed ASSERT here only leaves ship, not the test, which then fails on the content it
        // reads back.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, so it never matches non-empty expected
        // content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PrintTemplateChoiceTest, FourPagesOrFewerTakeModel4AndMoreModel6) {
    ship(QStringLiteral("quzPrintModel4.frf"), "four");
    ship(QStringLiteral("quzPrintModel6.frf"), "six");
    // Four pages is the boundary: 4 still takes Model4 and 5 takes Model6; language 1 keeps the
    // plain file.
    for (const auto& [pages, content] : {std::pair{1, "four"}, {4, "four"}, {5, "six"}, {10, "six"}}) {
        const app::PrintTemplate chosen = app::ChoosePrintTemplate(pages, 1);
        EXPECT_FALSE(chosen.plainMissing);
        EXPECT_EQ(read(chosen.path), QByteArray(content)) << pages;
    }
}

TEST_F(PrintTemplateChoiceTest, AnotherLanguageGetsItsOwnCopyInTheUsersFolder) {
    ship(QStringLiteral("quzPrintModel4.frf"), "plain");
    // Language 3 becomes the two-digit suffix "_03", e.g. quzPrintModel4_03.frf.
    const app::PrintTemplate chosen = app::ChoosePrintTemplate(4, 3);
    EXPECT_EQ(QFileInfo(chosen.path).fileName(), QStringLiteral("quzPrintModel4_03.frf"));
    EXPECT_TRUE(chosen.path.startsWith(user_));
    EXPECT_EQ(read(chosen.path), "plain");
    EXPECT_TRUE(chosen.copyError.isEmpty());
    // The program folder is left as it was.
    EXPECT_FALSE(QFileInfo::exists(program_ + QStringLiteral("data/quzPrintModel4_03.frf")));

    // From then on the variant is used as it is, even when changed.
    QFile variant(chosen.path);
    ASSERT_TRUE(variant.open(QIODevice::WriteOnly));
    variant.write("designed");
    variant.close();
    // Two pages still chooses Model4, so the same variant is found and its edited bytes are
    // returned instead of a fresh copy.
    EXPECT_EQ(read(app::ChoosePrintTemplate(2, 3).path), "designed");
}

TEST_F(PrintTemplateChoiceTest, AShippedVariantIsUsedAndLanguageOneTakesThePlainTemplate) {
    ship(QStringLiteral("quzPrintModel6.frf"), "plain");
    ship(QStringLiteral("quzPrintModel6_02.frf"), "variant");
    EXPECT_EQ(read(app::ChoosePrintTemplate(8, 2).path), "variant");
    EXPECT_EQ(read(app::ChoosePrintTemplate(8, 1).path), "plain");
    // Language 1 makes no "_01" copy in the user's folder.
    EXPECT_FALSE(QFileInfo::exists(user_ + QStringLiteral("data/quzPrintModel6_01.frf")));
}

TEST_F(PrintTemplateChoiceTest, DesigningChangesACopyInTheUsersFolder) {
    ship(QStringLiteral("quzPrintModel4.frf"), "plain");
    // With TemplateUse::Design even language 1 works on a user's-folder copy, leaving the shipped
    // file untouched.
    const app::PrintTemplate chosen = app::ChoosePrintTemplate(3, 1, app::TemplateUse::Design);
    EXPECT_TRUE(chosen.path.startsWith(user_));
    EXPECT_EQ(read(chosen.path), "plain");
}

TEST_F(PrintTemplateChoiceTest, AFailedCopyFallsBackToThePlainTemplate) {
    ship(QStringLiteral("quzPrintModel4.frf"), "plain");
    // A folder where the variant would go cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(user_ + QStringLiteral("data/quzPrintModel4_03.frf/x")));
    const app::PrintTemplate chosen = app::ChoosePrintTemplate(4, 3);
    EXPECT_FALSE(chosen.copyError.isEmpty());
    EXPECT_EQ(QFileInfo(chosen.path).fileName(), QStringLiteral("quzPrintModel4.frf"));
    EXPECT_EQ(read(chosen.path), "plain");
}

// Without a plain template: text 100, and the bridge is still called with the
// plain name; what the bridge says about it is not shown a second time.
TEST_F(PrintTemplateChoiceTest, MissingTemplateShowsText100AndStillCallsTheBridge) {
    struct RecordingBridge : app::PrintBridgePort {
        QStringList calls;
        app::PrintOutcome print(const QString& file, app::PrintValueSource& values) override {
            calls << QStringLiteral("print ") + QFileInfo(file).fileName();
            EXPECT_EQ(values.text(QStringLiteral("QUZM")), QStringLiteral("URC-4"));
            // Only the reason is set; the other PrintOutcome fields keep their defaults.
            return {.reason = QStringLiteral("no such template")};
        }
        app::PrintOutcome design(const QString& file) override {
            calls << QStringLiteral("design ") + QFileInfo(file).fileName();
            return {.reason = QStringLiteral("no such template")};
        }
    } bridge;
    CodeSet codes;
    codes.PageCount = 4;
    app::AppContext context;
    context.codeSet = &codes;
    apptest::FakeTexts texts;
    texts.language = 3;
    testsupport::FakeMessageService prompts;
    app::PrintActions actions(context, {texts, prompts});

    // With no bridge set, nothing is printed and no message is shown.
    actions.actPrintExecute(QStringLiteral("URC-4")); // no bridge yet: nothing
    EXPECT_TRUE(prompts.shown.empty());

    actions.setBridge(&bridge);
    actions.actPrintExecute(QStringLiteral("URC-4"));
    actions.mnuPrtEditorClick();
    EXPECT_EQ(bridge.calls, QStringList({QStringLiteral("print quzPrintModel4.frf"),
                                         QStringLiteral("design quzPrintModel4.frf")}));
    // One message comes from print and one from design, both text 100; the bridge's own reason
    // adds none.
    ASSERT_EQ(prompts.shown.size(), 2u);
    for (const auto& shown : prompts.shown) {
        EXPECT_EQ(shown.text, apptest::FakeTexts::DefaultText(100));
        EXPECT_EQ(shown.caption, QStringLiteral("Error"));
    }

    // With the template there, the bridge's reason is shown.
    ship(QStringLiteral("quzPrintModel4.frf"), "plain");
    prompts.shown.clear();
    actions.actPrintExecute(QStringLiteral("URC-4"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("no such template"));
    // Once the plain file exists, language 3 gets its "_03" copy, and the bridge's reason is what
    // the user sees.
    EXPECT_EQ(bridge.calls.last(), QStringLiteral("print quzPrintModel4_03.frf"));
}

} // namespace
