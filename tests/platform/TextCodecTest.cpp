#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextCodec, RoundTripsChineseAndAscii) {
    const QString text = QString::fromUtf8("中文abc");
    const std::string bytes = ToCp936(text);
    EXPECT_EQ(bytes, std::string("\xD6\xD0\xCE\xC4"
                                 "abc"));
    EXPECT_EQ(FromCp936(bytes), text);
}

TEST(TextCodec, FixedCapacityCutsOnCharacterBoundary) {
    const QString text = QString::fromUtf8("中文abc");
    EXPECT_EQ(FromCp936(ToCp936Fixed(text, 4)), QString::fromUtf8("中文"));
    EXPECT_EQ(FromCp936(ToCp936Fixed(text, 3)), QString::fromUtf8("中"));
    EXPECT_EQ(ToCp936Fixed(text, 1), std::string());
    EXPECT_EQ(FromCp936(ToCp936Fixed(text, 6)), QString::fromUtf8("中文ab"));
}

TEST(TextCodec, UnmappableAndDanglingBytesBecomeQuestionMarks) {
    EXPECT_EQ(ToCp936(QString::fromUtf8("a\xF0\x9F\x98\x80z")), "a?z"); // an emoji has no code
    EXPECT_EQ(FromCp936(std::string("ab\xD6")), QStringLiteral("ab?"));
    EXPECT_EQ(FromCp936(std::string("\xFF")), QStringLiteral("?"));
    // A lead byte without a valid second byte stands alone; the byte after it is kept.
    EXPECT_EQ(FromCp936(std::string("\x81 x")), QStringLiteral("? x"));
    EXPECT_EQ(FromCp936(std::string("\x80")), QString::fromUtf8("€"));
}

TEST(TextCodec, UpperCaseLeavesDoubleByteCharactersWhole) {
    // The second byte of a double-byte character may be a letter's byte.
    const std::string withLetterByte = "\x81\x61";
    EXPECT_EQ(UpperCp936("tv " + withLetterByte + "abc"), "TV " + withLetterByte + "ABC");
    EXPECT_EQ(UpperCp936(ToCp936(QString::fromUtf8("电视x"))), ToCp936(QString::fromUtf8("电视X")));
    EXPECT_EQ(UpperCp936("ab\x81"), "AB\x81") << "a dangling lead byte";
}

TEST(TextCodec, StripAndSearchTakeWholeCharacters) {
    // 0x81 0x40 is a double-byte character whose second byte is "@": it is
    // neither stripped nor matched on its own.
    EXPECT_EQ(StripCp936Chars("K-\x81\x40@1", "@-"), "K\x81\x40"
                                                     "1");
    EXPECT_EQ(StripCp936Chars("A\x81\x40"
                              "B",
                              "\x81\x40"),
              "AB");
    struct Case {
        const char* text;
        const char* part;
        bool found;
    };
    const Case cases[] = {
        {"SONY", "ON", true},
        {"SONY", "", false},
        {"SON", "SONY", false},
        {"\x81\x40"
         "AB",
         "@AB", false},               // only inside a character
        {"\x81\x40@AB", "@AB", true}, // a later match on a boundary counts
        {"\x81\x40"
         "AB",
         "AB", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsCp936(c.text, c.part), c.found) << c.text << " / " << c.part;
}
