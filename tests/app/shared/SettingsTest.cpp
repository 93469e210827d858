/*
 * Checks how the settings classes read and write the program's three settings files, config.ini,
 * data/print.ini and RestartApp.ini, in a temporary program folder that each test gets anew. The
 * tests cover defaults for missing keys and files, the exact text each setter writes and reads
 * back, and lookup of sections and keys in any case. They also check that a save replaces the file
 * and leaves it untouched when writing fails, and that a file past the size limit is ignored. A
 * fresh object is made after each write, so what it returns comes from the file.
 */
#include "app/shared/Settings.h"

#include "support/FileSizeLimit.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using app::ConfigFlag;
using app::ConfigSettings;

// A program folder of its own for one test, with a data folder.
class SettingsFolder : public ::testing::Test {
protected:
    // dir_ is declared before appPath_, so the folder is made before the program path is pointed
    // at it; swapping the members would read dir_ before it exists.
    SettingsFolder() : appPath_(dir_.path()) { QDir(dir_.path()).mkdir(QStringLiteral("data")); }

    // ASSERT_TRUE needs a void function, so a failed open fails the test instead of returning a
    // result.
    void write(const QString& relative, const QByteArray& text) const {
        QFile file(dir_.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A missing file reads as an empty array.
    QByteArray read(const QString& relative) const {
        QFile file(dir_.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_;
};

TEST_F(SettingsFolder, EveryConfigKeyHasItsDefaultWhenMissing) {
    // No config.ini at all, then one whose [Config] holds other keys only.
    for (const QByteArray& file : {QByteArray(), QByteArray("[Config]\r\nother=1\r\n[updateinfo]\r\n")}) {
        if (!file.isEmpty())
            write(QStringLiteral("config.ini"), file);
        const ConfigSettings config;
        const struct {
            ConfigFlag flag;
            bool value;
        } flags[] = {
            {ConfigFlag::Direct, true},    {ConfigFlag::AutoSearch, false},
            {ConfigFlag::BrandLeft, true}, {ConfigFlag::TypeByPage, false},
            {ConfigFlag::IgnoreKey, true}, {ConfigFlag::AutoIdentify, false},
        };
        for (const auto& f : flags)
            EXPECT_EQ(config.flag(f.flag), f.value) << int(f.flag);
        EXPECT_EQ(config.proxyServer(), QString());
        EXPECT_EQ(config.proxyPortText(), QString());
        EXPECT_EQ(config.proxyPort(), 8000);
        EXPECT_EQ(config.language(), 0);
        EXPECT_EQ(config.ignoreChars(), " -.");
        // The last model has a separate default for each mode, 2570 and 2571.
        EXPECT_EQ(config.lastModel(false), 2570);
        EXPECT_EQ(config.lastModel(true), 2571);
        EXPECT_EQ(config.advance(), 0);
        EXPECT_EQ(config.appDate(), QStringLiteral("12/06/2012"));
        // With the key missing, updateDate returns the default it was given.
        EXPECT_EQ(config.updateDate(u"keysData.rif", QStringLiteral("2010-03-15")),
                  QStringLiteral("2010-03-15"));
    }
    // RestartApp.ini and print.ini are missing as well, giving no version change and a
    // default-constructed title.
    EXPECT_FALSE(app::RestartSettings().versionChanged());
    EXPECT_EQ(app::PrintSettings().title(), app::PrintTitle());
}

TEST_F(SettingsFolder, SwitchesAreWrittenAsOneAndZeroAndAnyNonZeroReadsTrue) {
    const ConfigFlag all[] = {ConfigFlag::Direct,     ConfigFlag::AutoSearch, ConfigFlag::BrandLeft,
                              ConfigFlag::TypeByPage, ConfigFlag::IgnoreKey,  ConfigFlag::AutoIdentify};
    for (bool on : {false, true}) {
        ConfigSettings config;
        for (ConfigFlag f : all)
            ASSERT_TRUE(config.setFlag(f, on));
        // Each setter has saved by the time it returns, so the file read here already holds all
        // six keys.
        const QByteArray text = read(QStringLiteral("config.ini"));
        const QByteArray digit = on ? "=1" : "=0";
        // The keys are written in exactly this spelling, direct in lower case unlike the others.
        for (const char* key :
             {"direct", "AutoSearch", "BrandLeft", "TypeByPage", "IgnoreKey", "AutoIdentify"})
            EXPECT_TRUE(text.contains(QByteArray(key) + digit)) << key << " in " << text.constData();
        const ConfigSettings reread;
        for (ConfigFlag f : all)
            EXPECT_EQ(reread.flag(f), on) << int(f);
    }

    // Written by hand: any non-zero integer is true, key case does not matter,
    // and a value that is not an integer gives the default.
    write(QStringLiteral("config.ini"), "[config]\r\nDIRECT=0\r\nautosearch=-3\r\nBrandLeft=yes\r\n"
                                        "TypeByPage=2\r\nIgnoreKey=0\r\nAutoIdentify= 7 \r\n");
    const ConfigSettings config;
    EXPECT_FALSE(config.flag(ConfigFlag::Direct));
    EXPECT_TRUE(config.flag(ConfigFlag::AutoSearch));
    EXPECT_TRUE(config.flag(ConfigFlag::BrandLeft));
    EXPECT_TRUE(config.flag(ConfigFlag::TypeByPage));
    EXPECT_FALSE(config.flag(ConfigFlag::IgnoreKey));
    EXPECT_TRUE(config.flag(ConfigFlag::AutoIdentify));
}

// The update check looks up many dates: the file is read at the first lookup only.
TEST_F(SettingsFolder, UpdateDatesAreLookedUpInTheFileAsItWasAtTheFirstLookup) {
    // The lookup is made after d1 is stored and before d2, yet its first call returns d2, so the
    // file is read at that call and not when the lookup is made.
    ASSERT_TRUE(ConfigSettings().setUpdateDate(u"remote.db", QStringLiteral("d1")));
    const auto lookup = app::UpdateDateLookup();
    ASSERT_TRUE(ConfigSettings().setUpdateDate(u"remote.db", QStringLiteral("d2")));
    // The name is matched in any case.
    EXPECT_EQ(lookup(QStringLiteral("REMOTE.DB")), QStringLiteral("d2")) << "read at the first lookup";
    ASSERT_TRUE(ConfigSettings().setUpdateDate(u"remote.db", QStringLiteral("d3")));
    // d3 was written after the first call, yet the answer stays d2: the first reading is kept.
    EXPECT_EQ(lookup(QStringLiteral("remote.db")), QStringLiteral("d2"));
    // A name with no entry gives an empty string.
    EXPECT_EQ(lookup(QStringLiteral("sys02.lib")), QString());
}

TEST_F(SettingsFolder, ValuesRoundTripWithTheirKeys) {
    {
        ConfigSettings config;
        ASSERT_TRUE(config.setProxyServer(QStringLiteral("proxy.local")));
        ASSERT_TRUE(config.setProxyPortText(QStringLiteral("3128")));
        ASSERT_TRUE(config.setLanguage(2));
        ASSERT_TRUE(config.setIgnoreChars("-. "));
        ASSERT_TRUE(config.setLastModel(0x0A12, false));
        ASSERT_TRUE(config.setLastModel(0x0B01, true));
        ASSERT_TRUE(config.setUpdateDate(u"keysData.rif", QStringLiteral("2024-01-31")));
        // setEdition writes RestartApp.ini, not config.ini.
        ASSERT_TRUE(app::RestartSettings().setEdition(0, true));
    }
    const QByteArray config = read(QStringLiteral("config.ini"));
    // Keys keep the program's own spellings, proxtPort included; ignore holds each character as
    // two hex digits; the models are written in decimal, 0x0A12 as 2578 and 0x0B01 as 2817, and
    // the USB one also writes ISUSB=1.
    for (const char* line :
         {"proxySvr=proxy.local", "proxtPort=3128", "lang=2", "ignore=2D2E20", "Model=2578", "ModelUSB=2817",
          "ISUSB=1", "[updateinfo]", "keysData.rif=2024-01-31"})
        EXPECT_TRUE(config.contains(line)) << line;
    const QByteArray restart = read(QStringLiteral("RestartApp.ini"));
    // setEdition(0, true) writes bVersion=0 then USB=1 under [option].
    EXPECT_TRUE(restart.contains("[option]\r\nbVersion=0\r\nUSB=1\r\n")) << restart.constData();

    const ConfigSettings reread;
    EXPECT_EQ(reread.proxyServer(), QStringLiteral("proxy.local"));
    EXPECT_EQ(reread.proxyPort(), 3128);
    EXPECT_EQ(reread.language(), 2);
    EXPECT_EQ(reread.ignoreChars(), "-. ");
    EXPECT_EQ(reread.lastModel(false), 0x0A12);
    EXPECT_EQ(reread.lastModel(true), 0x0B01);
    EXPECT_EQ(reread.updateDate(u"KEYSDATA.RIF"), QStringLiteral("2024-01-31"));

    // A port that is not a number: the text as stored, the number as the clients use it.
    write(QStringLiteral("config.ini"), "[Config]\r\nproxtPort=abc\r\n");
    // The text getter returns what is stored, while the number falls back to 8000.
    EXPECT_EQ(ConfigSettings().proxyPortText(), QStringLiteral("abc"));
    EXPECT_EQ(ConfigSettings().proxyPort(), 8000);
}

TEST_F(SettingsFolder, TheConnectionOfTheNetworkClients) {
    // Nothing stored: no service address, a direct connection, the proxy port's default.
    const online::ConnectionSettings none = ConfigSettings().connection();
    EXPECT_TRUE(none.service.isEmpty());
    EXPECT_TRUE(none.direct);
    EXPECT_TRUE(none.proxyHost.isEmpty());
    EXPECT_EQ(none.proxyPort, 8000);

    // The spaces around the ServiceUrl value are trimmed before it becomes a QUrl, and direct=0
    // makes the connection not direct.
    write(QStringLiteral("config.ini"), "[Config]\r\nServiceUrl= https://share.example:8443 "
                                        "\r\ndirect=0\r\nproxySvr=proxy.lan\r\nproxtPort=3128\r\n");
    const online::ConnectionSettings stored = ConfigSettings().connection();
    EXPECT_EQ(stored.service, QUrl(QStringLiteral("https://share.example:8443")));
    EXPECT_FALSE(stored.direct);
    EXPECT_EQ(stored.proxyHost, QStringLiteral("proxy.lan"));
    EXPECT_EQ(stored.proxyPort, 3128);

    ConfigSettings config;
    // setServiceUrl stores the address under the key that connection reads, as a fresh object
    // shows.
    ASSERT_TRUE(config.setServiceUrl(QStringLiteral("http://127.0.0.1:8580")));
    EXPECT_EQ(ConfigSettings().connection().service, QUrl(QStringLiteral("http://127.0.0.1:8580")));
}

TEST_F(SettingsFolder, IgnoredCharactersAreDecodedFromHexadecimalPairs) {
    // Each stored value holds two hex digits per character, in either case; 202D2 keeps only its
    // whole pairs and gives a space and a dash, an empty value gives no characters, and the key is
    // found in any case.
    const struct {
        const char* stored;
        std::string chars;
    } cases[] = {
        {"ignore=202D2E", " -."}, {"ignore=2d5F", "-_"}, {"ignore=202D2", " -"},
        {"ignore=20G12E", "-. "}, {"ignore=", ""},       {"IGNORE=41", "A"},
    };
    for (const auto& c : cases) {
        write(QStringLiteral("config.ini"), QByteArray("[Config]\r\n") + c.stored + "\r\n");
        EXPECT_EQ(ConfigSettings().ignoreChars(), c.chars) << c.stored;
    }
}

// A stored value outside 1 to count gives language 1; 258 with three languages gives 2, as if only
// the value's low byte counted; and with a count of 0 the answer is still 1.
TEST(StartLanguage, StoredValueOutsideTheLanguagesStartsInTheFirst) {
    const struct {
        int stored;
        int count;
        int language;
    } cases[] = {
        {0, 2, 1},   {1, 2, 1},  {2, 2, 2},       {3, 2, 1}, {256, 2, 1},
        {258, 3, 2}, {-1, 2, 1}, {255, 255, 255}, {1, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::StartLanguage(c.stored, c.count), c.language) << c.stored << " of " << c.count;
}

TEST_F(SettingsFolder, PrintTitleKeysAreFoundWhateverTheirCase) {
    // Section and keys are in mixed case, and the double space inside the contact value must be
    // kept.
    write(QStringLiteral("data/print.ini"),
          "[PRINT]\r\nCompany=Acme Ltd\r\nADDRESS=1 Main Street\r\ncontact=Jo  Doe\r\n");
    EXPECT_EQ(app::PrintSettings().title(),
              (app::PrintTitle{QStringLiteral("Acme Ltd"), QStringLiteral("1 Main Street"),
                               QStringLiteral("Jo  Doe")}));

    // Writing keeps the keys' own spelling and changes only their values.
    ASSERT_TRUE(app::PrintSettings().setTitle({QStringLiteral("B"), QString(), QStringLiteral("C")}));
    // An empty address is written as an empty value, not dropped.
    EXPECT_EQ(read(QStringLiteral("data/print.ini")),
              QByteArray("[PRINT]\r\nCompany=B\r\nADDRESS=\r\ncontact=C\r\n"));
}

TEST_F(SettingsFolder, MissingPrintFileIsCreatedWithItsSection) {
    // The data folder is replaced by Data; the new print.ini must still be made in it, with
    // [Print] and lower-case keys.
    QDir(dir_.path()).rmdir(QStringLiteral("data"));
    QDir(dir_.path()).mkdir(QStringLiteral("Data")); // the folder's case differs from the name used
    ASSERT_TRUE(
        app::PrintSettings().setTitle({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
    EXPECT_EQ(read(QStringLiteral("Data/print.ini")),
              QByteArray("[Print]\r\ncompany=X\r\naddress=Y\r\ncontact=Z\r\n"));
}

// The model loaded at every start is mostly the one stored: then config.ini is
// not saved again (a save puts a new file in its place), also when an object
// read it before another one stored something else.
TEST_F(SettingsFolder, StoringTheModelTheFileHoldsLeavesTheFileAlone) {
    write(QStringLiteral("config.ini"), "[Config]\r\nModel=2570\r\nISUSB=0\r\n");
    const QString path = dir_.filePath(QStringLiteral("config.ini"));
    // A save that replaces the file gives it a new inode, so an unchanged inode means the file was
    // not written; 0 marks a failed stat.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    // early reads config.ini now, before the later saves change it.
    ConfigSettings early;
    // Model is already 2570 for mode false, so nothing is saved.
    EXPECT_TRUE(ConfigSettings().setLastModel(2570, false));
    EXPECT_EQ(inode(), written);

    ASSERT_TRUE(ConfigSettings().setLastModel(2575, false));
    EXPECT_NE(inode(), written);
    // early's reading still says 2570 while the file holds 2575 by now; the write goes through and
    // puts 2570 back, so the check is against the file as it is now.
    EXPECT_TRUE(early.setLastModel(2570, false)); // its own reading is older than the file
    EXPECT_EQ(read(QStringLiteral("config.ini")), QByteArray("[Config]\r\nModel=2570\r\nISUSB=0\r\n"));
    // Mode true adds ModelUSB after the existing keys and changes ISUSB from 0 to 1.
    EXPECT_TRUE(ConfigSettings().setLastModel(2570, true)); // the other mode's key and ISUSB
    EXPECT_EQ(read(QStringLiteral("config.ini")),
              QByteArray("[Config]\r\nModel=2570\r\nISUSB=1\r\nModelUSB=2570\r\n"));
}

// A full disk at any byte of the new file: the setter says so and the file is
// as it was, for each settings file.
TEST_F(SettingsFolder, AFailedSaveKeepsEverySettingsFile) {
    write(QStringLiteral("config.ini"), "[Config]\r\nlang=2\r\nModel=2570\r\n");
    write(QStringLiteral("data/print.ini"), "[Print]\r\ncompany=Acme\r\n");
    write(QStringLiteral("RestartApp.ini"), "[option]\r\nVersionChanged=1\r\n");
    const struct {
        const char* file;
        std::function<bool()> write;
    } cases[] = {
        {"config.ini", [] { return ConfigSettings().setLastModel(0x0A0B, true); }},
        {"config.ini", [] { return ConfigSettings().setFlag(ConfigFlag::AutoSearch, true); }},
        {"data/print.ini",
         [] {
             return app::PrintSettings().setTitle(
                 {QStringLiteral("Company"), QStringLiteral("Street"), QStringLiteral("Contact")});
         }},
        {"RestartApp.ini", [] { return app::RestartSettings().setEdition(0, true); }},
    };
    for (const auto& c : cases) {
        // An empty result means every failed attempt left the file as it was; the same write then
        // runs once more and must succeed.
        EXPECT_EQ(testsupport::FailAtEveryByte(dir_.filePath(QString::fromLatin1(c.file)), c.write), "")
            << c.file;
        EXPECT_TRUE(c.write()) << c.file;
    }
    // The two config.ini writes that succeeded appended ModelUSB, 0x0A0B written as 2571, with
    // ISUSB=1, and then AutoSearch, after the keys already there.
    EXPECT_EQ(read(QStringLiteral("config.ini")),
              QByteArray("[Config]\r\nlang=2\r\nModel=2570\r\nModelUSB=2571\r\nISUSB=1\r\nAutoSearch=1\r\n"));
}

// A file far larger than any settings file is not read (it reads as the
// defaults, at once) and never replaced by a write.
TEST_F(SettingsFolder, AnOversizedSettingsFileIsNeitherReadNorReplaced) {
    write(QStringLiteral("config.ini"), "[Config]\r\nlang=2\r\n");
    write(QStringLiteral("data/print.ini"), "[Print]\r\ncompany=Acme\r\n");
    for (const char* name : {"config.ini", "data/print.ini"})
        ASSERT_TRUE(QFile(dir_.filePath(QString::fromLatin1(name))).resize(qint64(200) << 20)); // sparse
    // The stored lang=2 is not read, so the default 0 comes back.
    EXPECT_EQ(ConfigSettings().language(), 0);
    // Setters refuse as well, and the files keep their size.
    EXPECT_FALSE(ConfigSettings().setLanguage(3));
    EXPECT_EQ(app::PrintSettings().title(), app::PrintTitle{});
    EXPECT_FALSE(app::PrintSettings().setTitle({QStringLiteral("New"), {}, {}}));
    for (const char* name : {"config.ini", "data/print.ini"})
        EXPECT_EQ(QFileInfo(dir_.filePath(QString::fromLatin1(name))).size(), qint64(200) << 20) << name;
}

TEST_F(SettingsFolder, EditionSwitchIsReadFromTheRestartFile) {
    // Section and key are matched in any case.
    write(QStringLiteral("RestartApp.ini"), "[Option]\r\nversionchanged=1\r\n");
    EXPECT_TRUE(app::RestartSettings().versionChanged());
    write(QStringLiteral("RestartApp.ini"), "[option]\r\nVersionChanged=0\r\n");
    EXPECT_FALSE(app::RestartSettings().versionChanged());
}

} // namespace
