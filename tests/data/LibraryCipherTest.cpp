#include "data/LibraryCipher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Expected cipher bytes were worked out independently from the cipher's
// description (key words, generator draws, byte chaining, block swaps).
TEST(LibraryCipherTest, EnciphersKnownAnswers) {
    LibraryCipher cipher;
    cipher.SetPassword("Key1234567890XYZ"); // only "Key123456789" counts
    cipher.SetMultKey(7);
    cipher.SetAddKey(13);
    EXPECT_EQ(cipher.Password(), "Key123456789");
    EXPECT_EQ(Hex(cipher.EncipherString("ABC")), "538FFC");

    LibraryCipher shortKey; // a password under 4 characters leaves W2 and W3 at 0
    shortKey.SetPassword("ab");
    shortKey.SetMultKey(-3);
    shortKey.SetAddKey(0x7fffffff);
    EXPECT_EQ(Hex(shortKey.EncipherString("Hello, world")), "BD0EA2734C872E333CDB9431");
}

TEST(LibraryCipherTest, ZeroKeysAreRefusedAndStoredAsOne) {
    LibraryCipher cipher;
    try {
        cipher.SetMultKey(0);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "LibraryCipher.MultKey is too big");
    }
    EXPECT_EQ(cipher.MultKey(), 1);
    try {
        cipher.SetAddKey(0);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "LibraryCipher.AddKey is too big");
    }
    EXPECT_EQ(cipher.AddKey(), 1);
}

// Blocks of 32768 bytes are transformed one after the other: the first block's
// output must not depend on what follows it.
TEST(LibraryCipherTest, BlocksAreIndependentOfLaterInput) {
    LibraryCipher cipher;
    const std::string first(32768, 'a');
    const std::string whole = first + "tail";
    const std::string cipherFirst = cipher.EncipherString(first);
    const std::string cipherWhole = cipher.EncipherString(whole);
    ASSERT_EQ(cipherWhole.size(), whole.size());
    EXPECT_EQ(cipherWhole.substr(0, first.size()), cipherFirst);
    EXPECT_EQ(cipher.EncipherString(""), "");
}

// The generator and the byte chaining carry on into the next block: the second
// block does not start afresh. Expected bytes worked out from the description.
TEST(LibraryCipherTest, KeyStateCarriesOverIntoTheNextBlock) {
    LibraryCipher cipher;
    cipher.SetPassword("Key123456789");
    cipher.SetMultKey(7);
    cipher.SetAddKey(13);
    const std::string out = cipher.EncipherString(std::string(32768, 'a') + "tail");
    EXPECT_EQ(Hex(out.substr(0, 4)), "7AF75D58");
    EXPECT_EQ(Hex(out.substr(32768)), "8167C17D");
    EXPECT_NE(Hex(cipher.EncipherString("tail")), "8167C17D");
}

// The check value is part of the library file format: these values must never
// change, or every library written before stops loading.
TEST(LibraryCheckValueTest, IsStableAndIgnoresBlanksAroundTheName) {
    EXPECT_EQ(LibraryCheckValue(0, -2, "  Test lib\t", 80), -1279331426);
    EXPECT_EQ(LibraryCheckValue(0, -2, "Test lib", 80), -1279331426);
    EXPECT_EQ(LibraryCheckValue(18, -2, "sys02", 123456), 1403625466);
    EXPECT_EQ(LibraryCheckValue(18, -2, "sys03", 123456), 244798701);
    EXPECT_EQ(LibraryCheckValue(19, -2, "sys02", 123456), 281386717);
}

TEST(LibraryCheckValueTest, CryptStringToHexGivesUpperCaseDigitsTwicePerByte) {
    const std::string hex = CryptStringToHex("abc");
    EXPECT_EQ(hex.size(), 6u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

} // namespace
