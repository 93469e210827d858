/*
 * Tests the settings-file reader and writer against files in three encodings. Each test writes raw
 * bytes to a temporary folder and opens them with IniFile. It then checks values read back and,
 * after writes or erasures, the exact bytes left on disk. The parameterised tests run once per
 * encoding with the same sample text, so lookups, line placement and line ends must come out the
 * same whatever the encoding.
 */
#include "platform/IniFile.h"

#include "platform/TextCodec.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

// A settings file in the given encoding, byte-order mark included.
QByteArray Encoded(IniEncoding encoding, const QString& text) {
    // Cp936 gets no mark: it breaks out of the switch and is encoded plainly below.
    switch (encoding) {
    case IniEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case IniEncoding::Utf16LE: {
        QByteArray bytes("\xFF\xFE", 2);
        const std::u16string units = text.toStdU16String();
        // Copies the raw bytes of the UTF-16 code units, two per unit, after the FF FE mark.
        bytes.append(reinterpret_cast<const char*>(units.data()), static_cast<qsizetype>(units.size() * 2));
        return bytes;
    }
    case IniEncoding::Cp936:
        break;
    }
    const std::string bytes = ToCp936(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to no
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT in a void helper returns only from the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Mixed line ends, a comment, blanks around names, a repeated key, a repeated
// section and a last line without a line end. "上" is U+4E0A: in UTF-16 one of its
// bytes is that of a line feed.
const QString kSample = QString::fromUtf8("; settings\n"
                                          "[Config]\r\n"
                                          "  lang = 2 \n"
                                          "Name=中文上\r\n"
                                          "dup=first\n"
                                          "DUP=second\n"
                                          "bad=12x\n"
                                          "\n"
                                          "[config]\n"
                                          "other=x\n"
                                          "[Last]\n"
                                          "k=v");

class IniFileTest : public ::testing::TestWithParam<IniEncoding> {
protected:
    // Each test gets its own temporary folder, removed with the fixture.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

} // namespace

TEST_P(IniFileTest, ReadsLikeTheProfileRoutines) {
    const QString file = path("a.ini");
    WriteAll(file, Encoded(GetParam(), kSample));
    const IniFile ini(file);
    EXPECT_EQ(ini.encoding(), GetParam());

    // Section and key names match regardless of case, and "  lang = 2 " is trimmed on both sides
    // of the "=".
    EXPECT_EQ(ini.readString(u"CONFIG", u"LANG"), QStringLiteral("2"));
    EXPECT_EQ(ini.readInteger(u"config", u"Lang", 0), 2);
    EXPECT_EQ(ini.readString(u"Config", u"name"), QString::fromUtf8("中文上"));
    // Of "dup" and "DUP", which are the same key, the first one in the section wins.
    EXPECT_EQ(ini.readString(u"Config", u"dup"), QStringLiteral("first"));
    // The key lives in the second, repeated section, which is never looked at.
    EXPECT_EQ(ini.readString(u"Config", u"other", QStringLiteral("none")), QStringLiteral("none"));
    // "12x" is not a whole integer, so the default 7 comes back.
    EXPECT_EQ(ini.readInteger(u"Config", u"bad", 7), 7);
    EXPECT_TRUE(ini.readBool(u"Config", u"bad", true));
    // A value of "2" reads as true; the previous line shows an unparsable value yields the given
    // default.
    EXPECT_TRUE(ini.readBool(u"Config", u"lang", false));
    EXPECT_EQ(ini.readString(u"Last", u"k"), QStringLiteral("v"));
    EXPECT_EQ(ini.readString(u"Missing", u"k", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.valueExists(u"Config", u"; settings"));
    EXPECT_TRUE(ini.sectionExists(u"last"));

    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("lang"), QStringLiteral("2")},
        {QStringLiteral("Name"), QString::fromUtf8("中文上")},
        {QStringLiteral("dup"), QStringLiteral("first")},
        {QStringLiteral("bad"), QStringLiteral("12x")}};
    // Pairs come in file order with names as written ("Name", trimmed "lang"); the later "DUP" and
    // the repeated section's "other" are left out.
    EXPECT_EQ(ini.readSectionValues(u"config"), expected);
    EXPECT_EQ(ini.readSection(u"Last"), QStringList{QStringLiteral("k")});
}

TEST_P(IniFileTest, WriteChangesOnlyTheLineConcerned) {
    const QString file = path("a.ini");
    WriteAll(file, Encoded(GetParam(), kSample));
    IniFile ini(file);

    // The key exists as "  lang = 2 ", so that line alone is rewritten as "lang=中" with CRLF: the
    // name keeps the file's spelling, not the "Lang" passed.
    ASSERT_TRUE(ini.writeString(u"CONFIG", u"Lang", QString::fromUtf8("中")));
    QString expected = kSample;
    expected.replace(QStringLiteral("  lang = 2 \n"), QString::fromUtf8("lang=中\r\n"));
    EXPECT_EQ(ReadAll(file), Encoded(GetParam(), expected));
    EXPECT_EQ(ini.readString(u"config", u"lang"), QString::fromUtf8("中"));

    // A new key goes after the last non-blank line of its section.
    ASSERT_TRUE(ini.writeInteger(u"Config", u"Model", 2570));
    // The key is inserted before the blank line that ends [Config]'s block, with the name as
    // passed and a CRLF end.
    expected.replace(QStringLiteral("bad=12x\n"), QStringLiteral("bad=12x\nModel=2570\r\n"));
    EXPECT_EQ(ReadAll(file), Encoded(GetParam(), expected));

    // A new key in the last section ends the unterminated last line first;
    // a new section is appended at the end.
    ASSERT_TRUE(ini.writeBool(u"last", u"flag", true));
    ASSERT_TRUE(ini.writeString(u"New", u"key", QStringLiteral("a\r\nb")));
    // The line break in "a\r\nb" becomes two spaces, one per character, so the value stays on one
    // line.
    expected += QStringLiteral("\r\nflag=1\r\n[New]\r\nkey=a  b\r\n");
    EXPECT_EQ(ReadAll(file), Encoded(GetParam(), expected));

    // Erasing removes the repeated section too, so no value of that name survives.
    ASSERT_TRUE(ini.eraseSection(u"CONFIG"));
    // The erased span runs from the first "[Config]" up to "[Last]", covering the blank line and
    // the repeated "[config]"; the leading comment stays.
    const qsizetype from = expected.indexOf(QStringLiteral("[Config]"));
    expected.remove(from, expected.indexOf(QStringLiteral("[Last]")) - from);
    EXPECT_EQ(ReadAll(file), Encoded(GetParam(), expected));
    // A fresh object reads the disk, not the snapshot of the one that erased.
    EXPECT_FALSE(IniFile(file).sectionExists(u"Config"));
}

// Every TEST_P above runs once for each of the three encodings.
INSTANTIATE_TEST_SUITE_P(Encodings, IniFileTest,
                         ::testing::Values(IniEncoding::Cp936, IniEncoding::Utf8, IniEncoding::Utf16LE));

TEST(IniFile, Cp936FileWithoutMarkIsReadAsChinese) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.ini"));
    // No byte-order mark, so the reader must fall back to CP936.
    WriteAll(file, QByteArray("[s]\r\nk=\xD6\xD0\r\n"));
    EXPECT_EQ(IniFile(file).readString(u"S", u"K"), QString(QChar(0x4E2D)));
}

TEST(IniFile, MissingFileIsCreatedOnlyByAWrite) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(file);
    EXPECT_EQ(ini.readInteger(u"Config", u"lang", 3), 3);
    // Erasing from a missing file succeeds without creating it.
    EXPECT_TRUE(ini.eraseSection(u"Config"));
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(ini.writeString(u"Print", u"company", QString(QChar(0x4E2D))));
    // A new file is written in CP936 without a mark, with CRLF line ends.
    EXPECT_EQ(ReadAll(file), QByteArray("[Print]\r\ncompany=\xD6\xD0\r\n"));
}

TEST(IniFile, WriteThatCannotReachTheDiskFails) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no/such/folder/x.ini"));
    IniFile ini(file);
    EXPECT_FALSE(ini.writeString(u"S", u"k", QStringLiteral("v")));
    // A failed write leaves no file behind, and the object's own view keeps no trace of the value.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(ini.valueExists(u"S", u"k"));
}

TEST(IniFile, WriteKeepsWhatAnotherObjectWroteMeanwhile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shared.ini"));
    IniFile first(file);
    IniFile second(file);
    ASSERT_TRUE(first.writeString(u"S", u"a", QStringLiteral("1")));
    // Both objects existed before either wrote, yet "a" survives: the second write must build on
    // what is on disk.
    ASSERT_TRUE(second.writeString(u"S", u"b", QStringLiteral("2")));
    const IniFile after(file);
    EXPECT_EQ(after.readString(u"S", u"a"), QStringLiteral("1"));
    EXPECT_EQ(after.readString(u"S", u"b"), QStringLiteral("2"));
}

// Inputs found by fuzzing the settings file reader and writer.
TEST(IniFile, WriteIntoUtf16FileOfOddLengthReadsBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.ini"));
    WriteAll(file, QByteArray("\xFF\xFE\x41", 3));
    IniFile ini(file);
    ASSERT_TRUE(ini.writeString(u"S", u"k", QStringLiteral("v")));
    ASSERT_TRUE(ini.writeString(u"S", u"n", QStringLiteral("2")));
    // Two writes into a mark plus one stray byte must still leave whole UTF-16 units.
    EXPECT_EQ(ReadAll(file).size() % 2, 0);
    const IniFile after(file);
    EXPECT_EQ(after.encoding(), IniEncoding::Utf16LE);
    EXPECT_EQ(after.readString(u"S", u"k"), QStringLiteral("v"));
    EXPECT_EQ(after.readInteger(u"S", u"n", 0), 2);
}

TEST(IniFile, EraseRemovesEverySectionOfTheName) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dup.ini"));
    WriteAll(file, QByteArray("[option]\r\na=1\r\n[Other]\r\nc=3\r\n[option]\r\nb=2\r\n"));
    IniFile ini(file);
    ASSERT_TRUE(ini.eraseSection(u"option"));
    EXPECT_FALSE(ini.sectionExists(u"option"));
    EXPECT_TRUE(ini.readString(u"option", u"b").isEmpty());
    // Both "[option]" blocks and their keys go; "[Other]" stays byte for byte.
    EXPECT_EQ(ReadAll(file), QByteArray("[Other]\r\nc=3\r\n"));
}

TEST(IniFile, ChangesAreMadeTogetherOrNotAtAll) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.ini"));
    WriteAll(file, QByteArray("[Config]\r\nlang=2\r\n[Print]\r\ncompany=A\r\n"));
    IniFile ini(file);
    // Changes apply in order: erasing [Print] then setting its key rebuilds the section with only
    // company=B.
    const IniChanges changes = IniChanges()
                                   .setInteger(u"Config", u"Model", 2570)
                                   .setBool(u"Config", u"ISUSB", true)
                                   .eraseSection(u"Print")
                                   .setString(u"Print", u"company", QStringLiteral("B"));
    // The check passes only when FailAtEveryByte returns an empty string for this apply.
    EXPECT_EQ(testsupport::FailAtEveryByte(file, [&] { return ini.apply(changes).ok(); }), "");
    ASSERT_TRUE(ini.apply(changes));
    EXPECT_EQ(ReadAll(file),
              QByteArray("[Config]\r\nlang=2\r\nModel=2570\r\nISUSB=1\r\n[Print]\r\ncompany=B\r\n"));
    // After a successful apply the object's snapshot already has the new value.
    EXPECT_EQ(ini.readInteger(u"config", u"model", 0), 2570);

    // A failed write leaves the snapshot reading the file as it is.
    {
        // With ScopedFileSizeLimit(5) in force, apply is expected to fail and carry a non-empty
        // error.
        testsupport::ScopedFileSizeLimit full(5);
        const FileWriteResult result =
            ini.apply(IniChanges().setString(u"Config", u"lang", QStringLiteral("3")));
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error().isEmpty());
    }
    // The failed apply must leave lang at 2 in the snapshot too.
    EXPECT_EQ(ini.readInteger(u"Config", u"lang", 0), 2);
}

TEST(IniFile, SectionLinesKeepTheirNumbersAndEveryRepeat) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.ini"));
    WriteAll(file, QByteArray("[PAGE0]\r\n"
                              "; a comment\r\n"
                              "1,Power=0001 1\r\n"
                              "\r\n"
                              "no equals sign\r\n"
                              "1,POWER=0001 2\r\n"
                              "[Other]\r\n"
                              "x=1\r\n"));
    const std::vector<IniFile::SectionLine> lines = IniFile(file).readSectionLines(u"page0");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_TRUE(lines[0].entry);
    EXPECT_EQ(lines[0].name, QStringLiteral("1,Power"));
    EXPECT_EQ(lines[0].value, QStringLiteral("0001 1"));
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_FALSE(lines[1].entry);
    EXPECT_EQ(lines[2].number, 6);
    EXPECT_EQ(lines[2].value, QStringLiteral("0001 2"));
}

TEST(IniFile, AFileAboveTheSizeLimitReadsAsEmpty) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.ini"));
    WriteAll(file, QByteArray("[QUZ]\r\nPageCounts=1\r\n"));
    // The sample is 21 bytes (5+2+12+2), so a limit of 21 passes and 20 is exceeded: the limit is
    // the largest size still read.
    EXPECT_FALSE(IniFile(file, 21).tooLarge());
    const IniFile big(file, 20);
    EXPECT_TRUE(big.tooLarge());
    EXPECT_FALSE(big.sectionExists(u"QUZ"));
}
