/*
 * Tests the program's global helpers: hex and text conversion, date reordering, file-name
 * cleaning, command-line path extraction, configuration reads, folder lookup, user-string storage,
 * version text and string hand-over to another window. The AppFolder helper points AppPath and
 * UserDataPath at fresh temporary folders for one test and restores them afterwards. The file
 * tests rely on that setup to check that reads prefer the user's copy of a file. They also check
 * that writes land only in the user's folder, which they prove by comparing snapshots of the
 * program folder taken before and after.
 */
#include "data/AppGlobals.h"

#include "platform/HandOver.h"
#include "platform/VersionInfo.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Sets AppPath and the user's folder to fresh folders for one test and puts
// them back afterwards.
class AppFolder {
public:
    // savedApp_ and savedUser_ take the old values in the initializer list, before the body
    // overwrites the globals. dir_ is declared first, so the temporary folder already exists when
    // the body names paths inside it.
    AppFolder() : savedApp_(AppPath), savedUser_(UserDataPath) {
        // FolderWithSeparator keeps only the folder part of its argument and ends it with a
        // separator (see the check before the second AppFolder below). So AppPath becomes
        // "<tmp>/prog/" and UserDataPath becomes "<tmp>/user/", and neither folder exists until a
        // file is written into it.
        AppPath = FolderWithSeparator(dir_.filePath(QStringLiteral("prog/program")));
        UserDataPath = FolderWithSeparator(dir_.filePath(QStringLiteral("user/quztool")));
    }
    ~AppFolder() {
        // The globals are restored in the destructor body, which runs before dir_ is destroyed and
        // its folder removed.
        AppPath = savedApp_;
        UserDataPath = savedUser_;
    }
    void write(const QString& relative, const QByteArray& bytes) const { Write(AppPath + relative, bytes); }
    void writeUsers(const QString& relative, const QByteArray& bytes) const {
        Write(UserDataPath + relative, bytes);
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // QFile does not create missing folders, so every parent of the path is made first. An
        // ASSERT failure here only returns from this helper.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every file under the program folder with its bytes.
    static QMap<QString, QByteArray> ProgramFiles() {
        QMap<QString, QByteArray> files;
        // The walk covers subfolders and keys each file by its full path. Comparing two snapshots
        // therefore shows any file added, removed or changed under the program folder.
        for (QDirIterator it(AppPath, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(it.filePath(), file.readAll());
        }
        return files;
    }

private:
    QTemporaryDir dir_;
    QString savedApp_;
    QString savedUser_;
};

QByteArray Bytes(const QString& path) {
    QFile file(path);
    // An unreadable or missing file yields the marker "(none)" rather than empty bytes. A missing
    // file then cannot pass for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

// Odd-length hex drops the trailing half byte ("202D2" gives " -"). Lower- and upper-case digits
// decode alike. Input with a non-hex digit is expected to give the listed text. Every case starts
// from "old" to show that the output is replaced, not appended to.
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
    // All 256 byte values survive a round trip through hex and back, including zero and the high
    // bytes.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    StrToHexStr(all, hex);
    HexStrToStr(hex, back);
    EXPECT_EQ(back, all);
}

// Only a three-part year-month-day text with blanks around it is turned into day/month/year. Texts
// with any other number of parts, already reordered texts and empty text come back unchanged.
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
    // Of the characters listed, all but the double quote are removed. Blanks and non-Latin
    // characters stay.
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
        // The second argument is passed as it stands. By these cases, only a path inside quotes is
        // found, and it must end in ".QUZ" in any letter case. The last quoted argument on the
        // line decides the result, so a later quoted option hides an earlier path.
        ExtractQuotedFileArg(QString::fromUtf8(c.cmdLine), QStringLiteral("ZUQ."), path);
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.cmdLine;
    }
}

TEST(AppGlobals, ReadConfigIntFromTheUsersFileElseTheProgramFolders) {
    AppFolder folder;
    // Reading before any file exists gives 0.
    EXPECT_EQ(ReadConfigInt(u"Config", u"lang"), 0); // no file
    folder.write(QStringLiteral("Config.INI"), "[Config]\r\nlang=3\r\nAdvance= 1 \r\nModel=abc\r\n");
    // Section and key names match in any letter case, a value padded with blanks still reads as a
    // number, and a value that is not a number reads as 0.
    EXPECT_EQ(ReadConfigInt(u"config", u"LANG"), 3);
    EXPECT_EQ(ReadConfigInt(u"Config", u"Advance"), 1);
    EXPECT_EQ(ReadConfigInt(u"Config", u"Model"), 0);
    EXPECT_EQ(ReadConfigInt(u"Config", u"missing"), 0);
    EXPECT_EQ(ReadConfigInt(u"Other", u"lang"), 0);
    // Once the user's folder holds a config file, it replaces the program folder's file entirely.
    // The key Advance, present only in the program's file, then reads as 0.
    folder.writeUsers(QStringLiteral("config.ini"), "[Config]\r\nlang=2\r\n");
    EXPECT_EQ(ReadConfigInt(u"Config", u"lang"), 2);
    EXPECT_EQ(ReadConfigInt(u"Config", u"Advance"), 0);
}

TEST(AppGlobals, ReadFilesComeFromTheUsersCopyFirst) {
    EXPECT_EQ(FolderWithSeparator(QStringLiteral("/opt/quz/quztoolLite")), QStringLiteral("/opt/quz/"));
    AppFolder folder;
    folder.write(QStringLiteral("data/Language.sil"), "");
    folder.write(QStringLiteral("data/remote.db"), "shipped");
    // The backslash-separated names passed in are found on disk in whatever letter case the
    // folders and files have.
    EXPECT_EQ(AppFilePath(u"Data\\Language.sil"), AppPath + QStringLiteral("data/Language.sil"));
    EXPECT_EQ(AppFilePath(u"data\\remote.db"), AppPath + QStringLiteral("data/remote.db"));
    // An updated copy in the user's folder, in another letter case, wins.
    folder.writeUsers(QStringLiteral("Data/REMOTE.DB"), "updated");
    EXPECT_EQ(AppFilePath(u"data\\remote.db"), UserDataPath + QStringLiteral("Data/REMOTE.DB"));
    EXPECT_EQ(AppFilePath(u"Data\\Language.sil"), AppPath + QStringLiteral("data/Language.sil"));
    // Another program folder: the user's copy still comes first.
    QTemporaryDir other;
    // The two-argument form takes another program folder, but the user's copy is still looked up
    // first.
    EXPECT_EQ(AppFilePath(other.path() + u'/', u"data\\remote.db"),
              UserDataPath + QStringLiteral("Data/REMOTE.DB"));
    EXPECT_EQ(AppFilePath(other.path() + u'/', u"data\\model.mod"),
              other.path() + QStringLiteral("/data/model.mod"));
    // A file in neither folder is named in the program folder.
    EXPECT_EQ(AppFilePath(u"data\\MyProtocol.lib"), AppPath + QStringLiteral("data/MyProtocol.lib"));
}

TEST(AppGlobals, WrittenFilesGoToTheUsersFolderAndLeaveTheProgramFolderAlone) {
    AppFolder folder;
    folder.write(QStringLiteral("config.ini"), "[Config]\r\nlang=2\r\n");
    folder.write(QStringLiteral("data/sys02.lib"), "shipped");
    const auto before = AppFolder::ProgramFiles();

    // A new file: its folders are made, the file is left to the writer.
    const QString database = UserFilePath(u"data\\MyDatabase.dat");
    EXPECT_EQ(database, UserDataPath + QStringLiteral("data/MyDatabase.dat"));
    EXPECT_TRUE(QDir(UserDataPath + QStringLiteral("data")).exists());
    EXPECT_FALSE(QFile::exists(database));
    // "Data\" finds the folder "data" made before.
    EXPECT_EQ(UserFilePath(u"Data\\ShareIndex.dat"), UserDataPath + QStringLiteral("data/ShareIndex.dat"));
    EXPECT_EQ(UserFilePath(u"Binn\\ColorItems.clr"), UserDataPath + QStringLiteral("Binn/ColorItems.clr"));

    // A file the program folder ships starts as its copy, which is the user's from then on.
    const QString config = UserFilePath(u"Config.ini");
    EXPECT_EQ(config, UserDataPath + QStringLiteral("Config.ini"));
    EXPECT_EQ(Bytes(config), QByteArray("[Config]\r\nlang=2\r\n"));
    AppFolder::Write(config, "[Config]\r\nlang=1\r\n");
    EXPECT_EQ(UserFilePath(u"config.ini"), config);
    EXPECT_EQ(Bytes(config), QByteArray("[Config]\r\nlang=1\r\n"));
    EXPECT_EQ(AppFilePath(u"config.ini"), config);

    // The snapshot must match the one taken before. This shows that every step above left the
    // program folder untouched.
    EXPECT_EQ(AppFolder::ProgramFiles(), before);
}

TEST(AppGlobals, ProgramFoldersComeFromTheProgramAndTheEnvironment) {
    const QString savedApp = AppPath;
    const QString savedUser = UserDataPath;
    QTemporaryDir data;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Clearing UserDataPath makes UserFolder derive the folder from XDG_DATA_HOME alone.
    UserDataPath.clear();
    EXPECT_EQ(UserFolder(), data.path() + QStringLiteral("/quztool/")); // before start-up sets it

    // Passing "/opt/quz" without a trailing separator still gives AppPath "/opt/quz/", and the
    // user folder is created.
    EXPECT_TRUE(SetProgramFolders(QStringLiteral("/opt/quz")));
    EXPECT_EQ(AppPath, QStringLiteral("/opt/quz/"));
    EXPECT_EQ(UserDataPath, data.path() + QStringLiteral("/quztool/"));
    EXPECT_TRUE(QDir(UserDataPath).exists());

    // A user folder that cannot be made is reported.
    const QString blocker = data.filePath(QStringLiteral("file"));
    // A plain file stands where the user folder's parent would have to be, so creating the folder
    // fails and SetProgramFolders reports false.
    AppFolder::Write(blocker, "x");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    EXPECT_FALSE(SetProgramFolders(QStringLiteral("/opt/quz/")));

    // Without XDG_DATA_HOME, the folder is under the home folder.
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(data.path()));
    EXPECT_TRUE(SetProgramFolders(QStringLiteral("/opt/quz")));
    EXPECT_EQ(UserDataPath, data.path() + QStringLiteral("/.local/share/quztool/"));
    EXPECT_TRUE(QDir(UserDataPath).exists());

    // The environment and globals are restored by hand, because this test saves them itself and
    // does not use AppFolder.
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedData);
    AppPath = savedApp;
    UserDataPath = savedUser;
}

TEST(AppGlobals, VersionTextOnlyForTheProgramItself) {
    QString s = QStringLiteral("old");
    // Only the running program's own path gets the version text, which has four dot-separated
    // parts. Other files, existing or missing, clear the string to empty.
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
    AppFolder folder;
    const QString store = UserDataPath + QStringLiteral("user-strings.json");
    QString s = QStringLiteral("old");
    // Reading a name that was never written gives empty text and creates no store file.
    ReadRegString(u"IRCenterUser", s);
    EXPECT_EQ(s, QString());
    EXPECT_FALSE(QFile::exists(store));
    ASSERT_TRUE(WriteRegString(u"IRCenterUser", QStringLiteral("someone")));
    // Names match in any letter case. The store is written in the user's folder and nothing
    // appears in the program folder.
    ReadRegString(u"ircenteruser", s);
    EXPECT_EQ(s, QStringLiteral("someone"));
    EXPECT_TRUE(QFile::exists(store));
    EXPECT_TRUE(AppFolder::ProgramFiles().isEmpty());
}

TEST(AppGlobals, SendCopyDataString) {
    std::vector<std::string> received;
    platform::HandOverReceiver receiver([&](const std::string& text) { received.push_back(text); });
    // A fresh random address keeps this test from reaching a receiver left by any other run.
    const QString wnd = platform::HandOverAddress(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(receiver.listen(wnd));

    bool sent = true;
    // The send runs inside RunWhileServingEvents, so the receiver in this same test can take the
    // text while the sender waits. An empty address fails and delivers nothing.
    testsupport::RunWhileServingEvents([&] { sent = SendCopyDataString(QString(), "x"); });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(received.empty());

    // Empty text is still delivered, as one empty string.
    testsupport::RunWhileServingEvents([&] { sent = SendCopyDataString(wnd, ""); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, std::vector<std::string>{""});
}
