#include "batch/BatchTexts.h"

#include "data/LanguageTexts.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace batch;

namespace {

// Writes `text` as the language file does: UTF-16LE, with or without the mark.
void WriteUtf16(const QString& path, const QString& text, bool withMark = true) {
    QByteArray bytes = withMark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(BatchTexts, KeysHaveAtLeastThreeDigits) {
    const std::pair<int, const char*> cases[] = {
        {5, "con_str005"}, {72, "con_str072"}, {1000, "con_str1000"}, {0, "con_str000"}, {-5, "con_str-005"}};
    for (const auto& [id, key] : cases)
        EXPECT_EQ(MessageTextKey(id), QString::fromLatin1(key)) << id;
}

TEST(BatchTexts, SectionsRunToTheNextHigherNumber) {
    // [3] stands before [2]: section 1 runs on through [3] up to [2], section 3 on
    // through [2] to the end, and section 2 ends before it begins.
    const QStringList lines = {
        "con_str009=before any section",
        "[1]",
        "con_str001=one",
        "CON_STR002=capitals",
        "con_str003 =blank before the equals sign",
        "con_str004=  kept as written  ",
        "no equals sign con_str001",
        "[3]",
        "con_str005=three",
        "[2]",
        "con_str001=two",
        "con_str006=a=b",
    };
    struct Case {
        int section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {1, "con_str001", "one"},
        {1, "con_str002", "capitals"},
        {1, "con_str003", ""},
        {1, "con_str004", "  kept as written  "},
        {1, "con_str005", "three"}, // above [2], so inside section 1
        {1, "con_str009", ""},      // above [1]
        {2, "con_str001", ""},
        {3, "con_str005", "three"}, // from [3] to the end of the file
        {3, "con_str001", "two"},
        {3, "con_str006", "a=b"},
        {7, "con_str009", "before any section"}, // no [7]: from the first line
        {7, "con_str001", "one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextInSection(lines, c.section, c.key), QString::fromLatin1(c.value))
            << c.section << " " << c.key;

    // A key of section 2 below the line [3] is not part of section 2.
    const QStringList ordered = {"[1]", "con_str019=one", "[2]", "[3]", "con_str019=three"};
    EXPECT_EQ(FindTextInSection(ordered, 2, "con_str019"), "");
    EXPECT_EQ(FindTextInSection(ordered, 3, "con_str019"), "three");
}

class BatchTextFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("Language.ini");
    BatchTextFile file{[this] { return path; }};
};

TEST_F(BatchTextFileTest, BlankTextsComeFromLanguageOne) {
    WriteUtf16(path,
               "[1]\r\ncon_str019=Failed\r\ncon_str005=Waiting\r\ncon_str066=\r\n"
               "[2]\r\ncon_str019=\r\ncon_str005=\u7B49\u5F85\r\ncon_str066= \t\r\ncon_str072= done \r\n");
    EXPECT_EQ(file.text(19, 2), "Failed");
    EXPECT_EQ(file.text(5, 2), QString::fromUtf8("\u7B49\u5F85"));
    EXPECT_EQ(file.text(66, 2), "") << "blank in both";
    EXPECT_EQ(file.text(72, 2), " done ") << "returned as written";
    EXPECT_EQ(file.text(72, 1), "");
    EXPECT_EQ(file.text(99, 2), "");
}

TEST_F(BatchTextFileTest, MissingFileIsLookedForAgain) {
    EXPECT_EQ(file.text(5, 1), kMissingTextFile);
    EXPECT_EQ(file.text(5, 1), kMissingTextFile);
    WriteUtf16(path, "[1]\ncon_str005=Waiting\n");
    EXPECT_EQ(file.text(5, 1), "Waiting");
}

TEST_F(BatchTextFileTest, FileWithoutByteOrderMarkGivesEmptyTexts) {
    WriteUtf16(path, "[1]\r\ncon_str005=Waiting\r\n", /*withMark=*/false);
    EXPECT_EQ(ReadUtf16File(path), "");
    EXPECT_EQ(file.text(5, 1), "");
    // The file is read once: mending it later changes nothing for this run.
    WriteUtf16(path, "[1]\r\ncon_str005=Waiting\r\n");
    EXPECT_EQ(file.text(5, 1), "");
}

TEST(BatchTexts, ReadsTheFileAfterItsMarkOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\xFF\xFE", 2), ""},
        {QByteArray("\xFF\xFE"
                    "A\0B\0",
                    6),
         "AB"},
        {QByteArray("\xFF\xFE"
                    "A\0B",
                    5),
         "A"}, // half a character at the end
        {QByteArray("\xFF", 1), ""},
        {QByteArray("\xFE\xFF\0A", 4), ""},
    };
    for (const auto& [bytes, text] : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(ReadUtf16File(path), text) << bytes.toHex().toStdString();
    }
    EXPECT_EQ(ReadUtf16File(dir.filePath("missing.ini")), "");
}

TEST(BatchTexts, LinesSplitAtEveryKindOfLineEnd) {
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines(""), QStringList());
}

// The generated language file reads the same with this reader as with the main
// program's INI reader, so it has no blanks around "=" and exact section lines;
// the batch programmer's own texts exist in every language.
TEST(BatchTexts, GeneratedLanguageFileSuitsThisReader) {
    const QString path = testsupport::BuiltAppDir() + "data/Language.ini";
    ASSERT_TRUE(QFile::exists(path));
    const BatchTextFile batchTexts([&] { return path; });
    const MessageTextFile mainTexts([&] { return path; });
    for (int language = 1; language <= 2; ++language) {
        for (int id = 0; id <= 1100; ++id)
            ASSERT_EQ(batchTexts.text(id, language), mainTexts.Text(id, language))
                << id << " in " << language;
        for (int id : {5, 6, 15, 19, 66, 67, 72})
            EXPECT_FALSE(batchTexts.text(id, language).trimmed().isEmpty()) << id << " in " << language;
    }
}

} // namespace
