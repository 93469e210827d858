/*
 * Tests the little-endian ByteReader and ByteWriter and the length-prefixed short strings in
 * fixed-capacity fields, including how a reader fails and stays failed.
 */
#include "platform/BinaryIO.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ByteReader, ReadsLittleEndianFields) {
    // Twelve bytes: u8, u16 and u32 take 7, and shortStr(4) takes its length byte plus all four
    // capacity bytes. So the unused 'z' is passed over and the reader ends exactly at the end.
    const Bytes data{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 3, 'a', 'b', 'c', 'z'};
    ByteReader r(data);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.shortStr(4), "abc");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, RefusesEveryReadPastTheEnd) {
    const Bytes full{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // u8 followed by i64 needs 9 bytes, so every cut from 0 to 8 bytes fails one of the two reads.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        ByteReader r(cut);
        r.u8();
        r.i64();
        EXPECT_FALSE(r.ok()) << n;
        EXPECT_EQ(r.u8(), 0) << "a failed reader stays failed";
        EXPECT_TRUE(r.take(1).empty());
    }
    ByteReader r(full);
    EXPECT_FALSE(r.seek(10));
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, ShortStringLengthIsClampedToCapacity) {
    // The stored length of 200 is clamped to the capacity of 3.
    const Bytes data{200, 'a', 'b', 'c'};
    ByteReader r(data);
    EXPECT_EQ(r.shortStr(3), "abc");
    EXPECT_TRUE(r.ok());
    ByteReader shortInput(Bytes{2, 'a'});
    EXPECT_EQ(shortInput.shortStr(3), "");
    EXPECT_FALSE(shortInput.ok());
}

TEST(ShortStr, WriteKeepsBytesBehindTheLength) {
    std::uint8_t field[6] = {5, 'h', 'e', 'l', 'l', 'o'};
    PutShortStr(field, 5, "hi");
    EXPECT_EQ(field[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 5), "hillo");
    // Six bytes put into a five-byte field are cut to four, not five, so that no double-byte
    // character is split.
    PutShortStr(field, 5, "\xD6\xD0\xCE\xC4\xD6\xD0"); // three double-byte characters
    EXPECT_EQ(field[0], 4);
}

TEST(ByteWriter, WritesWhatTheReaderReads) {
    ByteWriter w;
    w.i32(-2);
    w.shortStr("xyz", 5);
    w.f64(1.5);
    // Overwrites the -2 at offset 0 with 7 and leaves the later bytes as they are.
    w.patchLE<std::int32_t>(0, 7);
    ByteReader r(w.bytes());
    EXPECT_EQ(r.i32(), 7);
    EXPECT_EQ(r.shortStr(5), "xyz");
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_TRUE(r.atEnd());
}
