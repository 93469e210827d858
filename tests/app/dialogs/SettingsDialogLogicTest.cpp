// The settings dialog's logic against config.ini and data\print.ini in a
// program folder of the test's own.
#include "app/dialogs/SettingsDialogLogic.h"
#include "app/support/FakePorts.h"

#include "platform/IniFile.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::SettingsValues;

class SettingsDialogLogicTest : public ::testing::Test {
protected:
    // dir_ is declared before appPath_, so it is already constructed when its path is used here.
    SettingsDialogLogicTest() : appPath_(dir_.path()) { QDir(dir_.path()).mkpath("data"); }

    QString config() const { return dir_.filePath("config.ini"); }
    QString print() const { return dir_.filePath("data/print.ini"); }
    // A failed ASSERT_TRUE returns only from this helper, not from the calling test.
    void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // An absent key reads as "<missing>", which keeps it distinct from a key stored with an empty
    // value.
    QString value(const QString& file, const char* section, const char* key) const {
        return platform::IniFile(file).readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                  QStringLiteral("<missing>"));
    }

    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_;
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    // Declared after texts_ and prompts_, so both exist when the logic is given them.
    app::SettingsDialogLogic logic_{{texts_, prompts_}};
};

TEST_F(SettingsDialogLogicTest, ReadsBothFiles) {
    struct Case {
        const char* what;
        QByteArray config, print;
        SettingsValues want;
    };
    // Language 2 matches texts_.language below; the ignore characters default to space, dash and
    // dot.
    SettingsValues defaults;
    defaults.language = 2;
    defaults.ignoreChars = " -.";
    SettingsValues stored = defaults;
    stored.direct = false;
    stored.proxyServer = "proxy.lan";
    stored.proxyPort = "3128";
    stored.ignoreChars = "-. "; // a pair that is not hexadecimal
    stored.autoSearch = stored.typeByPage = stored.autoIdentify = true;
    stored.brandLeft = stored.ignoreKey = false;
    stored.printTitle = {"Shop", "Street 1", "Phone 2"};
    // The stored case writes lang=1 but still expects language 2.
    const Case cases[] = {
        {"no files", {}, {}, defaults},
        {"stored values",
         "[Config]\r\ndirect=0\r\nproxySvr=proxy.lan\r\nproxtPort=3128\r\nignore=20ZZ2E\r\nAutoSearch=1\r\n"
         "BrandLeft=0\r\nTypeByPage=1\r\nIgnoreKey=0\r\nAutoIdentify=1\r\nlang=1\r\n",
         "[Print]\r\ncompany=Shop\r\naddress=Street 1\r\ncontact=Phone 2\r\n", stored},
    };
    texts_.language = 2; // the running language, not the stored "lang", is selected
    for (const Case& c : cases) {
        // Both files are removed before each case so that the files of one case never affect the
        // next.
        QFile::remove(config());
        QFile::remove(print());
        if (!c.config.isEmpty())
            writeFile(config(), c.config);
        if (!c.print.isEmpty())
            writeFile(print(), c.print);
        EXPECT_EQ(logic_.FormCreate(), c.want) << c.what;
    }
    EXPECT_EQ(logic_.proxyServerLabel(), apptest::FakeTexts::DefaultText(46));
    EXPECT_EQ(logic_.proxyPortLabel(), apptest::FakeTexts::DefaultText(47));
    // ProxyEditsEnabled returns the opposite of its argument.
    EXPECT_TRUE(app::SettingsDialogLogic::ProxyEditsEnabled(false));
    EXPECT_FALSE(app::SettingsDialogLogic::ProxyEditsEnabled(true));
}

TEST_F(SettingsDialogLogicTest, OkWritesBothFiles) {
    // Model is a key the dialog does not edit, and it must survive the write (checked in the table
    // below).
    writeFile(config(), "[Config]\r\nModel=2570\r\nignore=20ZZ2E\r\n");
    SettingsValues v = logic_.FormCreate();
    v.direct = true; // the proxy texts are written all the same
    v.proxyServer = "host";
    v.proxyPort = "81";
    v.language = 0; // nothing selected
    v.autoSearch = true;
    v.ignoreKey = false;
    v.printTitle = {"A", "", "C"};
    // When both files can be written, OkClick returns true and shows no prompt.
    ASSERT_TRUE(logic_.OkClick(v));
    EXPECT_TRUE(prompts_.shown.empty());

    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"direct", "1"},      {"proxySvr", "host"},  {"proxtPort", "81"}, {"lang", "0"},
                    {"ignore", "2D2E20"}, {"AutoSearch", "1"},   {"BrandLeft", "1"},  {"TypeByPage", "0"},
                    {"IgnoreKey", "0"},   {"AutoIdentify", "0"}, {"Model", "2570"}};
    for (const auto& e : expected)
        EXPECT_EQ(value(config(), "Config", e.key), QString::fromLatin1(e.value)) << e.key;
    EXPECT_EQ(value(print(), "Print", "company"), "A"); // the file was missing and is created
    // An empty title line is written as an empty value rather than left out.
    EXPECT_EQ(value(print(), "Print", "address"), "");
    EXPECT_EQ(value(print(), "Print", "contact"), "C");
    v.language = texts_.language; // the dialog shows the running language
    // Reading back returns every written value except the language.
    EXPECT_EQ(logic_.FormCreate(), v);
}

TEST_F(SettingsDialogLogicTest, AFileThatCannotBeWrittenIsReported) {
    struct Case {
        const char* blocked;
        const char* named;
    };
    // The prompt names the file with a backslash, while the test blocks it by a forward-slash
    // path.
    const Case cases[] = {{"config.ini", "config.ini"}, {"data/print.ini", "data\\print.ini"}};
    texts_.texts[1040] = "cannot write %s";
    for (const Case& c : cases) {
        QFile::remove(config());
        QFile::remove(print());
        // mkpath creates a directory under the file's name, so opening that path as a file for
        // writing fails.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(c.blocked)); // a folder in place of the file
        prompts_.shown.clear();
        // With either file blocked, OkClick returns false and shows exactly one prompt, formatted
        // from text 1040 with the file's name and captioned "Error".
        EXPECT_FALSE(logic_.OkClick(SettingsValues{})) << c.blocked;
        ASSERT_EQ(prompts_.shown.size(), 1u) << c.blocked;
        EXPECT_EQ(prompts_.shown[0].text, "cannot write " + QString::fromLatin1(c.named));
        EXPECT_EQ(prompts_.shown[0].caption, "Error");
        // The directory is removed so the next case can create its file.
        QDir(dir_.filePath(c.blocked)).removeRecursively();
    }
}

} // namespace
