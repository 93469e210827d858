#include "data/AppGlobals.h"

#include "platform/HandOver.h"
#include "platform/UserStrings.h"
#include "platform/VersionInfo.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Sets AppPath to a fresh folder for one test and puts it back afterwards.
class AppFolder {
public:
    AppFolder() : saved_(AppPath) { AppPath = FolderWithSeparator(dir_.filePath(QStringLiteral("prog"))); }
    ~AppFolder() { AppPath = saved_; }
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile file(AppPath + relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir dir_;
    QString saved_;
};

} // namespace

TEST(AppGlobals, HexTextBothWays) {
    const struct {
        std::string_view hex;
        std::string text;
    } toText[] = {
        {"202D2E", " -."}, {"202d2e", " -."}, {"202D2", " -"},      {"", ""},
        {"20ZZ2E", "-. "}, {"2G", "-. "},     {"D6D0", "\xD6\xD0"},
    };
    for (const auto& c : toText) {
        std::string s = "old";
        HexStrToStr(c.hex, s);
        EXPECT_EQ(s, c.text) << c.hex;
    }

    std::string hex = "old";
    StrToHexStr(" -.", hex);
    EXPECT_EQ(hex, "202D2E");
    StrToHexStr("", hex);
    EXPECT_EQ(hex, "");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    StrToHexStr(all, hex);
    HexStrToStr(hex, back);
    EXPECT_EQ(back, all);
}

TEST(AppGlobals, ReorderDate) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2010-03-15", "15/03/2010"}, {" 2010-03-15 ", "15/03/2010"}, {"12/06/2012", "12/06/2012"},
        {"2010-03", "2010-03"},       {"a-b-c-d", "a-b-c-d"},         {"", ""},
    };
    for (const auto& c : cases) {
        QString t = QStringLiteral("old");
        ReorderDate(QString::fromLatin1(c.in), t);
        EXPECT_EQ(t, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(AppGlobals, StripFileNameChars) {
    QString t;
    StripFileNameChars(QString::fromUtf8("a*b/c:d<e>f?g\\h|i\"j 中"), t);
    EXPECT_EQ(t, QString::fromUtf8("abcdefghi\"j 中"));
}

TEST(AppGlobals, ExtractQuotedFileArg) {
    const struct {
        const char* cmdLine;
        const char* path;
    } cases[] = {
        // quoted program, quoted path with blanks: the path in its own case
        {R"("C:\Prog\quz.exe" "D:\My Files\Remote 1.quz")", R"(D:\My Files\Remote 1.quz)"},
        // unquoted path after the quoted program
        {R"("/opt/quz/quz" /home/u/My.QUZ)", "/home/u/My.QUZ"},
        {R"("/opt/quz/quz" /home/u/My.QUZ  )", "/home/u/My.QUZ"},
        // no quote before the path at all
        {R"(/opt/quz/quz /home/u/My.QUZ)", ""},
        // the last of two paths
        {R"("quz" "a.QUZ" "b.Quz")", "b.Quz"},
        // no file with the extension
        {R"("quz" "a.txt")", ""},
        // a quoted argument behind the path hides it
        {R"("quz" "a.QUZ" "-x")", ""},
    };
    for (const auto& c : cases) {
        QString path = QStringLiteral("old");
        ExtractQuotedFileArg(QString::fromUtf8(c.cmdLine), QStringLiteral("ZUQ."), path);
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.cmdLine;
    }
}

TEST(AppGlobals, ReadConfigIntFromTheAppFolder) {
    AppFolder folder;
    EXPECT_EQ(ReadConfigInt(u"Config", u"lang"), 0); // no file
    folder.write(QStringLiteral("Config.INI"), "[Config]\r\nlang=3\r\nAdvance= 1 \r\nModel=abc\r\n");
    EXPECT_EQ(ReadConfigInt(u"config", u"LANG"), 3);
    EXPECT_EQ(ReadConfigInt(u"Config", u"Advance"), 1);
    EXPECT_EQ(ReadConfigInt(u"Config", u"Model"), 0);
    EXPECT_EQ(ReadConfigInt(u"Config", u"missing"), 0);
    EXPECT_EQ(ReadConfigInt(u"Other", u"lang"), 0);
}

TEST(AppGlobals, AppFolderAndDataPaths) {
    EXPECT_EQ(FolderWithSeparator(QStringLiteral("/opt/quz/quztoolLite")), QStringLiteral("/opt/quz/"));
    AppFolder folder;
    folder.write(QStringLiteral("data/Language.sil"), "");
    EXPECT_EQ(AppFilePath(u"Data\\Language.sil"), AppPath + QStringLiteral("data/Language.sil"));
}

TEST(AppGlobals, VersionTextOnlyForTheProgramItself) {
    QString s = QStringLiteral("old");
    GetFileVersionText(QCoreApplication::applicationFilePath(), s);
    EXPECT_EQ(s, QString::fromLatin1(platform::kProgramVersion));
    EXPECT_EQ(s.split(u'.').size(), 4);
    AppFolder folder;
    folder.write(QStringLiteral("other"), "x");
    GetFileVersionText(AppPath + QStringLiteral("other"), s);
    EXPECT_EQ(s, QString());
    s = QStringLiteral("old");
    GetFileVersionText(AppPath + QStringLiteral("missing"), s);
    EXPECT_EQ(s, QString());
}

TEST(AppGlobals, RegistryStringsGoToTheUsersStore) {
    QStandardPaths::setTestModeEnabled(true); // the store goes to a folder kept for tests
    const QString store = platform::UserStringStorePath();
    QFile::remove(store);
    QString s = QStringLiteral("old");
    ReadRegString(u"IRCenterUser", s);
    EXPECT_EQ(s, QString());
    EXPECT_FALSE(QFile::exists(store));
    ASSERT_TRUE(WriteRegString(u"IRCenterUser", QStringLiteral("someone")));
    ReadRegString(u"ircenteruser", s);
    EXPECT_EQ(s, QStringLiteral("someone"));
    QFile::remove(store);
    QStandardPaths::setTestModeEnabled(false);
}

TEST(AppGlobals, SendCopyDataString) {
    std::vector<std::string> received;
    platform::HandOverReceiver receiver([&](const std::string& text) { received.push_back(text); });
    const QString wnd = platform::HandOverAddress(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(receiver.listen(wnd));

    bool sent = true;
    testsupport::RunWhileServingEvents([&] { sent = SendCopyDataString(QString(), "x"); });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(received.empty());

    testsupport::RunWhileServingEvents([&] { sent = SendCopyDataString(wnd, ""); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, std::vector<std::string>{""});
}
