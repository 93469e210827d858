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
