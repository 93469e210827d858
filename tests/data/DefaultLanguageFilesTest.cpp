// The generated language files of the default data set, read the way the program
// reads them.
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

using platform::IniFile;

namespace {

// The tests pass names with backslash separators and differing case ("data", "Data"), and
// `ResolvePath` turns them into paths under the built app directory.
QString DataFile(const char* name) {
    return platform::ResolvePath(testsupport::BuiltAppDir(), QString::fromLatin1(name));
}

} // namespace

TEST(DefaultLanguageFiles, MessageTextsExistInEveryLanguage) {
    const IniFile ini(DataFile("data\\Language.ini"));
    // The file must be detected as UTF-16 little-endian.
    ASSERT_EQ(ini.encoding(), platform::IniEncoding::Utf16LE);
    const QStringList keys = ini.readSection(u"1");
    ASSERT_GT(keys.size(), 50);
    // Section 2 must list the same keys as section 1, in the same order.
    EXPECT_EQ(ini.readSection(u"2"), keys);
    for (const QString& key : keys) {
        EXPECT_FALSE(ini.readString(u"1", key).isEmpty()) << key.toStdString();
        EXPECT_FALSE(ini.readString(u"2", key).isEmpty()) << key.toStdString();
    }
    EXPECT_EQ(ini.readString(u"1", u"con_str015"), "Please wait...");
    EXPECT_EQ(ini.readString(u"2", u"CON_STR100"), QStringLiteral("缺少打印模板文件。"));
}

TEST(DefaultLanguageFiles, LinesSuitTheBatchProgrammersReader) {
    // That reader splits the text after the byte-order mark into lines and takes
    // the part before the first "=" as the name, without trimming.
    QFile file(DataFile("data\\Language.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    const QString text = decoder(bytes.mid(2));
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The final CRLF is cut off first; otherwise the split would end in an empty line that fails
    // the entry pattern.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    // The name must be "con_str" plus at least three digits, with "=" directly after it and a
    // non-space character next, so no spaces around the name and no empty values.
    static const QRegularExpression entry(QStringLiteral("^con_str\\d{3,}=\\S"));
    QStringList sections;
    for (const QString& line : lines) {
        // Section header lines are collected as they stand and must be exactly "[1]" then "[2]".
        if (line.startsWith(u'['))
            sections << line;
        else
            EXPECT_TRUE(entry.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(sections, QStringList({"[1]", "[2]"}));
}

TEST(DefaultLanguageFiles, LanguageNamesInEachLanguage) {
    const IniFile sil(DataFile("Data\\Language.sil"));
    EXPECT_EQ(sil.readString(u"Language names", u"Language_1"), "English");
    EXPECT_EQ(sil.readString(u"Language names", u"Language_2"), "Simplified Chinese");
    EXPECT_TRUE(sil.readString(u"Language names", u"Language_3").isEmpty());
    EXPECT_EQ(sil.readString(u"Language names_1", u"Language_2"), QStringLiteral("简体中文"));
}
