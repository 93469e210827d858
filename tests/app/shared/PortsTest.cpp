#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"

#include "data/LanguageTexts.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

TEST(Prompts, EachKindReachesTheInstalledServiceWithItsButtonsAndCaption) {
    testsupport::FakeMessageService service;
    app::InstalledPrompts prompts;
    service.answers = {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::No,
                       MessageAnswer::Cancel};

    app::Inform(prompts, QStringLiteral("done"));
    app::ShowErrorBox(prompts, QStringLiteral("bad"));
    EXPECT_TRUE(app::AskYesNo(prompts, QStringLiteral("replace?"), QStringLiteral("Q")));
    EXPECT_FALSE(app::AskYesNo(prompts, QStringLiteral("again?"), QStringLiteral("Q")));
    EXPECT_EQ(app::AskYesNoCancel(prompts, QStringLiteral("save?"), QStringLiteral("S")),
              MessageAnswer::Cancel);

    const struct {
        const char* text;
        const char* caption;
        MessageButtons buttons;
        MessageIcon icon;
    } expected[] = {
        {"done", "Info", MessageButtons::Ok, MessageIcon::Information},
        {"bad", "Error", MessageButtons::Ok, MessageIcon::Error},
        {"replace?", "Q", MessageButtons::YesNo, MessageIcon::Question},
        {"again?", "Q", MessageButtons::YesNo, MessageIcon::Question},
        {"save?", "S", MessageButtons::YesNoCancel, MessageIcon::Question},
    };
    ASSERT_EQ(service.shown.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(service.shown[i].text, QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(service.shown[i].caption, QString::fromLatin1(expected[i].caption)) << i;
        EXPECT_EQ(service.shown[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(service.shown[i].icon, expected[i].icon) << i;
    }
}

TEST(Prompts, ServiceInstalledAfterThePortWasMadeIsTheOneAsked) {
    app::InstalledPrompts prompts;
    testsupport::FakeMessageService later;
    later.inputs = {QStringLiteral("typed")};
    QString value;
    EXPECT_TRUE(prompts.inputText(QStringLiteral("Name"), QStringLiteral("Your name:"), value));
    EXPECT_EQ(value, QStringLiteral("typed"));
    EXPECT_EQ(later.shown.size(), 1u);
}

TEST(LanguageFileTexts, AnswersFromTheLanguageFilesInTheCurrentLanguage) {
    testsupport::ScopedAppPath appPath(testsupport::BuiltAppDir());
    const std::uint8_t saved = CurLanguage.load();
    app::LanguageFileTexts texts;

    texts.setCurrentLanguage(1);
    EXPECT_EQ(CurLanguage.load(), 1);
    const QString first = texts.text(17);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, LangText(17));
    ASSERT_GE(texts.languageCount(), 2);
    EXPECT_EQ(texts.languageNames().size(), texts.languageCount());

    texts.setCurrentLanguage(2);
    EXPECT_EQ(texts.currentLanguage(), 2);
    EXPECT_NE(texts.text(17), first);
    CurLanguage.store(saved);
}

// Catches the URLs the desktop would open, by scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST(DesktopShell, UrlsAndFilesGoToTheDesktopAndProgramsStart) {
    UrlCatcher catcher;
    for (const char* scheme : {"http", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("Help Page.htm"));
    QFile(help).open(QIODevice::WriteOnly);

    app::DesktopShell shell;
    EXPECT_TRUE(shell.openUrl(QStringLiteral("http://www.example.com/a b")));
    EXPECT_TRUE(shell.openUrl(QStringLiteral("mailto:info@example.com")));
    EXPECT_TRUE(shell.openUrl(QStringLiteral("www.example.com")));
    EXPECT_TRUE(shell.openFile(help));
    EXPECT_FALSE(shell.openFile(dir.filePath(QStringLiteral("missing.htm"))));
    for (const char* scheme : {"http", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    ASSERT_EQ(catcher.urls.size(), 4);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("http://www.example.com/a b")));
    EXPECT_EQ(catcher.urls[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(catcher.urls[2], QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(catcher.urls[3], QUrl::fromLocalFile(help));

    // A program starts in its own folder and gets its arguments.
    const QString script = dir.filePath(QStringLiteral("restart.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$1\" > started.txt\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    EXPECT_FALSE(shell.startProgram(dir.filePath(QStringLiteral("missing.sh"))));
    ASSERT_TRUE(shell.startProgram(script, {QStringLiteral("lite")}));
    QFile started(dir.filePath(QStringLiteral("started.txt")));
    QElapsedTimer clock;
    clock.start();
    while (!(started.exists() && started.size() > 0) && clock.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("lite\n"));
}

} // namespace

#include "PortsTest.moc"
