/*
 * Checks MessageTextFile, which reads numbered texts per language from a UTF-16 file found through
 * a path callback, loads it once on the first success and falls back to language 1. Also checks
 * FillTextArgs, which fills %s marks; FormTranslationLine parsing; and the language-name lists of
 * FormTranslationFile. One test scans the program's sources so that every text number used there
 * has a text in the built data file.
 */
#include "data/LanguageTexts.h"

#include "platform/AppPaths.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes text as UTF-16LE with a byte-order mark, the way the message file is stored.
void writeUtf16(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::u16string units = text.toStdU16String();
    // The byte-order mark goes first, then the raw UTF-16 code units in the machine's byte order,
    // which on a little-endian machine are the LE bytes the mark announces.
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(units.data()), static_cast<qsizetype>(units.size() * 2));
}

// Keys are con_str followed by the number padded to three digits, so con_str7 in section 2 is not
// text 7. Longer numbers such as 1234 stand unpadded. The blank text 7 in section 2 and the padded
// text 11 exercise fallback and trimming.
const QString kMessages = QString::fromUtf8("[1]\r\n"
                                            "con_str007=Seven\r\n"
                                            "con_str010=Ten\r\n"
                                            "con_str1234=Big number\r\n"
                                            "con_str011=  padded  \r\n"
                                            "[2]\r\n"
                                            "con_str007=   \r\n"
                                            "con_str010=十\r\n"
                                            "con_str7=not the key\r\n");

} // namespace

TEST(LanguageTexts, ReadsTheKeyOfTheLanguageAndFallsBackToLanguageOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Language.ini");
    writeUtf16(path, kMessages);
    // The path comes from a callback that is asked when texts are first needed, so the file may
    // appear after construction.
    const MessageTextFile texts([&] { return path; });
    const struct {
        int id;
        int language;
        const char* text;
    } cases[] = {
        {7, 1, "Seven"},         {7, 2, "Seven"}, // blank in language 2
        {10, 2, "十"},           {10, 3, "Ten"},  // no section 3
        {1234, 1, "Big number"}, {5, 1, ""},      {5, 2, ""}, {11, 1, "padded"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts.Text(c.id, c.language), QString::fromUtf8(c.text)) << c.id << " in " << c.language;
}

TEST(LanguageTexts, MissingFileGivesErrorTextAndIsLookedForAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data/Language.ini");
    const MessageTextFile texts([&] { return path; });
    // A missing file gives the error text and is not remembered, so the next call looks for the
    // file again.
    EXPECT_EQ(texts.Text(7, 1), MessageTextFile::MissingFileText);
    writeUtf16(path, kMessages);
    EXPECT_EQ(texts.Text(7, 1), "Seven");
    // Once loaded, the texts stay as read.
    QFile::remove(path);
    EXPECT_EQ(texts.Text(10, 1), "Ten");
}

TEST(LanguageTexts, ConcurrentFirstCallsLoadOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Language.ini");
    writeUtf16(path, kMessages);
    std::atomic<int> loads{0};
    const MessageTextFile texts([&] {
        // Counts calls to the path callback; the test expects one among all threads.
        ++loads;
        // A slow disk: the other first callers arrive while the file is being loaded.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return path;
    });
    std::vector<QString> results(8);
    // The latch starts all eight threads together, so several of them reach the first load at
    // once.
    std::latch start(static_cast<std::ptrdiff_t>(results.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int n = 0; n < 50; ++n)
                results[i] = texts.Text(i % 2 ? 10 : 7, 2);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(loads, 1);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? QString::fromUtf8("十") : QString("Seven"));
}

// A language file is data: whatever marks a text holds, filling it never reads
// past its arguments and never formats an argument's own marks.
TEST(LanguageTexts, FillingATextTakesOnlyItsMarksInOrder) {
    // Only %s marks are filled, one argument each, in order. Other marks, %% included, stay as
    // written, as do marks left without an argument. Extra arguments are dropped, and argument
    // text goes in as is, so a %s inside it is not filled again.
    const struct {
        const char* text;
        std::initializer_list<QString> args;
        const char* filled;
    } cases[] = {
        {"My Database already holds \"%s\".", {"KV-1"}, "My Database already holds \"KV-1\"."},
        {"no mark", {"KV-1"}, "no mark"},
        {"%s and %s", {"one"}, "one and %s"},
        {"%d %1 %n %s %%", {"x"}, "%d %1 %n x %%"},
        {"%s/%s", {"%s", "two"}, "%s/two"},
        {"%s", {"%1 %2"}, "%1 %2"},
        {"%", {"x"}, "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillTextArgs(QString::fromLatin1(c.text), c.args), QString::fromLatin1(c.filled)) << c.text;
}

TEST(LanguageTexts, EveryNumberTheProgramUsesHasATextInLanguageOne) {
    const MessageTextFile texts(
        [] { return platform::ResolvePath(testsupport::BuiltAppDir(), u"data\\Language.ini"); });
    // Checks first that the file was found, so a missing file fails once rather than once per
    // number.
    ASSERT_NE(texts.Text(15, 1), MessageTextFile::MissingFileText);
    // LangText(n), and text(n) of the windows' text port.
    static const QRegularExpression call(QStringLiteral(R"(\b(?:LangText|text)\s*\(\s*(\d+)\s*[,)])"));
    // Every .cpp and .h under src is scanned. The pattern takes the first argument of LangText or
    // text only when it is a literal number, and each such number must have a non-blank text in
    // language 1.
    QDirIterator it(testsupport::SourceQPath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();) {
            const int id = match.next().captured(1).toInt();
            EXPECT_FALSE(texts.Text(id, 1).trimmed().isEmpty())
                << file.fileName().toStdString() << ": " << id;
        }
    }
}

TEST(FormTranslationLine, ParsesNamesIntoInstructions) {
    using Kind = FormTranslationLine::Kind;
    // As the cases show, names are split on dots. One part is a form property. Font.Name and
    // Font.Size match without regard to case, and Size needs a number. Two parts give a component
    // property, and a part holding col with a bracketed non-negative number gives a grid heading.
    // Row, empty, negative or reversed brackets, Font.Color and four parts all give None.
    const struct {
        const char* name;
        const char* value;
        Kind kind;
        const char* component;
        const char* property;
        int number;
    } cases[] = {
        {"Caption", "Main", Kind::FormProperty, "", "Caption", 0},
        {"font.name", "SimSun", Kind::FontName, "", "", 0},
        {"FONT.Size", "12", Kind::FontSize, "", "", 12},
        {"Font.SIZE", "big", Kind::None, "", "", 0},
        {"FONT.Color", "1", Kind::None, "", "", 0},
        {"Button1.Caption", "OK", Kind::ComponentProperty, "Button1", "Caption", 0},
        {"tsGrid1.Col[2].Heading", "No.", Kind::GridHeading, "tsGrid1", "", 2},
        {"tsGrid1.xcolx[10]z.anything", "A", Kind::GridHeading, "tsGrid1", "", 10},
        {"tsGrid1.COL[].Heading", "A", Kind::None, "", "", 0},
        {"tsGrid1.COL[x].Heading", "A", Kind::None, "", "", 0},
        {"tsGrid1.COL[-1].Heading", "A", Kind::None, "", "", 0},
        {"tsGrid1.COL]2[.Heading", "A", Kind::None, "", "", 0},
        {"tsGrid1.Row[2].Heading", "A", Kind::None, "", "", 0},
        {"a.b.c.d", "A", Kind::None, "", "", 0},
    };
    for (const auto& c : cases) {
        const FormTranslationLine line = FormTranslationLine::Parse(c.name, c.value);
        EXPECT_EQ(line.kind, c.kind) << c.name;
        // Fields are compared only when the kind matched and is not None.
        if (line.kind == c.kind && c.kind != Kind::None) {
            EXPECT_EQ(line.component, c.component) << c.name;
            EXPECT_EQ(line.property, c.property) << c.name;
            EXPECT_EQ(line.number, c.number) << c.name;
            EXPECT_EQ(line.value, c.value) << c.name;
        }
    }
}

TEST(LanguageNames, ListEndsAtFirstMissingNameAndFallsBackToFirstLanguage) {
    QTemporaryDir dir;
    // The base path ends in a slash; the file is looked for as data/language.sil under it.
    FormTranslationFile lang(nullptr, dir.path() + "/");
    lang.LoadNamesFor(1);
    EXPECT_TRUE(lang.Names().isEmpty()); // no file

    // [Language names] holds the list for language 0 and the fallback, and [Language names_N]
    // holds it for language N. A list stops at its first empty name, so Never is not read.
    writeUtf16(dir.filePath("data/language.sil"), QString::fromUtf8("[Language names]\r\n"
                                                                    "Language_1=English\r\n"
                                                                    "Language_2=Chinese\r\n"
                                                                    "Language_3=\r\n"
                                                                    "Language_4=Never\r\n"
                                                                    "[Language names_1]\r\n"
                                                                    "Language_1=英语\r\n"
                                                                    "Language_2=中文\r\n"
                                                                    "[Language names_2]\r\n"));
    const QStringList english{"English", "Chinese"};
    lang.LoadNamesFor(0);
    EXPECT_EQ(lang.Names(), english);
    lang.LoadNamesFor(1);
    EXPECT_EQ(lang.Names(), QStringList({QString::fromUtf8("英语"), QString::fromUtf8("中文")}));
    lang.LoadNamesFor(2); // an empty section
    EXPECT_EQ(lang.Names(), english);
    lang.LoadNamesFor(7); // no section
    EXPECT_EQ(lang.Names(), english);
}
