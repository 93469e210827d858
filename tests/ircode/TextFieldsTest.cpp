/*
 * Checks the text routines: the trimmed and untrimmed splits on narrow strings and on QString, the
 * part limit of the trimmed split, and the StripParens and ParsePid helpers. Each table row gives
 * an input and the result expected from it.
 */
#include "ircode/TextFields.h"

#include "support/ListText.h"

#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::IsEmpty;
using testsupport::NumberList;

// The trimmed split trims the whole text once. The first piece loses its leading blanks and the
// last piece its trailing blanks, while inner blanks stay, as " b " in the third row shows. A last
// piece that is empty after trimming is dropped, and blank text gives no pieces.
TEST(SplitStr, KeepsInnerPiecesAndDropsBlankLastPiece) {
    const struct {
        std::string text;
        bool trimmed;
        std::vector<std::string> parts;
    } cases[] = {
        {"  a|b  ", true, {"a", "b"}},
        {"a||b", true, {"a", "", "b"}},
        {"|a| b |", true, {"", "a", " b "}},
        {"a|b|  ", true, {"a", "b"}},
        {"   ", true, {}},
        {" a| b |  ", false, {" a", " b "}},
        {"||x", false, {"", "", "x"}},
        {" \t ", false, {}},
        // 0x81 0x7C is one double-byte character whose second byte is "|"
        {"\x81|\x81\x7C|b", true, {"\x81|\x81\x7C", "b"}},
    };
    for (const auto& c : cases) {
        // The output starts with a stale entry, so each case also proves that the call replaces
        // the contents rather than appending to them.
        std::vector<std::string> parts{"old"};
        if (c.trimmed)
            SplitStr(c.text, '|', parts);
        else
            SplitStrUntrimmed(c.text, '|', parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

TEST(SplitStr, UnicodeTextSplitsTheSameWay) {
    QStringList parts;
    SplitStr(QStringLiteral(" 2010-中文-15- "), u'-', parts);
    EXPECT_EQ(parts, QStringList({"2010", QStringLiteral("中文"), "15"}));
    SplitStrUntrimmed(QStringLiteral(" a\r\rb\r "), u'\r', parts);
    EXPECT_EQ(parts, QStringList({" a", "", "b"}));
    SplitStr(QString("  "), u',', parts);
    EXPECT_TRUE(parts.isEmpty());
}

// Exactly MaxSplitParts pieces fit. One more makes the trimmed split return nothing at all instead
// of a shortened list, while the untrimmed split takes three times the limit whole.
TEST(SplitStr, RefusesTextBeyondCapacityUnlessUntrimmed) {
    const int max = static_cast<int>(MaxSplitParts);
    std::vector<std::string> parts;
    SplitStr(NumberList(max, ','), ',', parts);
    EXPECT_EQ(parts.size(), MaxSplitParts);
    SplitStr(NumberList(max + 1, ','), ',', parts);
    EXPECT_THAT(parts, IsEmpty());
    SplitStrUntrimmed(NumberList(3 * max, ','), ',', parts);
    EXPECT_EQ(parts.size(), 3 * MaxSplitParts);

    QStringList qparts;
    SplitStr(QString::fromStdString(NumberList(max + 1, ',')), u',', qparts);
    EXPECT_TRUE(qparts.isEmpty());
}

// StripParens turns each parenthesis into a space and trims, so " (abc) (d)" becomes "abc   d".
// ParsePid takes "pid" in any letter case followed by exactly four decimal digits. Three or five
// digits, a non-digit or another prefix give -1.
TEST(TextRoutines, StripParensAndParsePid) {
    EXPECT_EQ(StripParens(" (abc) (d)"), "abc   d");
    const struct {
        const char* text;
        std::int16_t pid;
    } cases[] = {{"pid0045", 45},  {"PID0045", 45}, {"PiD1234", 1234}, {"pid045", -1},
                 {"pid00450", -1}, {"pidabcd", -1}, {"pid12a4", -1},   {"xid0045", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParsePid(c.text), c.pid) << c.text;
}
