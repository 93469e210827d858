/*
 * Tests `ParseHotMap`, the hot-map file name helpers and `LoadHotMapFile`. Images are built field
 * by field with the chaining `Bytes` helper; `TypedFile` gives a valid typed image of three areas,
 * and `kTypedSpots` is the list it must parse to. The tests cover both header forms and the
 * optional MASK section after the areas. They also check that cut-off images and bad counts or
 * lengths give no list, and that randomly damaged images stay within bounds. Last, they check file
 * names and loading under a temporary app directory.
 */
#include "data/HotMapFile.h"

#include "platform/FileBytes.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Hot-map images written field by field, independently of any writer.
struct Bytes {
    // Each call appends to `w` in call order and returns the helper, so fields chain in file
    // order.
    platform::ByteWriter w;
    Bytes& i32(std::int32_t v) {
        w.i32(v);
        return *this;
    }
    Bytes& u8(std::uint8_t v) {
        w.u8(v);
        return *this;
    }
    Bytes& text(std::string_view s) {
        w.bytes(s.data(), s.size());
        return *this;
    }
    // Key id, kind, both colours, enabled, hint.
    Bytes& head(std::int32_t keyId, std::int32_t kind, bool enabled, std::string_view hint) {
        // The colours match those set by `Spot`, so parsed areas compare equal to `kTypedSpots`.
        // The hint is written as a length followed by its bytes, with no terminator.
        i32(keyId).i32(kind).i32(0x112233).i32(0x445566).u8(enabled ? 1 : 0);
        return i32(static_cast<std::int32_t>(hint.size())).text(hint);
    }
    platform::Bytes bytes() const { return w.bytes(); }
};

// "HMAP", typed: a rectangle, a triangle and an ellipse.
Bytes TypedFile(std::string_view signature = "HMAP") {
    Bytes b;
    // Typed header: the signature, a zero, then the area count. Each area starts with a shape
    // byte: 1 is a rectangle, 0 a polygon and 2 an ellipse, as `kTypedSpots` shows.
    b.text(signature).i32(0).i32(3);
    b.u8(1).head(5, 0, true, "OK").i32(10).i32(20).i32(30).i32(40);
    // The polygon gives a point count of 3, then three x,y pairs, so six ints.
    b.u8(0).head(6, 2, false, "").i32(3).i32(0).i32(0).i32(8).i32(0).i32(0).i32(8);
    b.u8(2).head(7, 1, true, "SHIFT").i32(1).i32(2).i32(3).i32(4);
    return b;
}

HotSpot Spot(SpotShape shape, std::int32_t keyId, std::int32_t kind, bool enabled, std::string hint,
             std::vector<std::int32_t> points) {
    HotSpot s;
    s.Shape = shape;
    s.KeyId = keyId;
    s.Kind = kind;
    s.NormalColor = 0x112233;
    s.ShiftColor = 0x445566;
    s.Enabled = enabled;
    s.Hint = std::move(hint);
    s.Points = std::move(points);
    return s;
}

const std::vector<HotSpot> kTypedSpots = {
    Spot(SpotShape::Rectangle, 5, 0, true, "OK", {10, 20, 30, 40}),
    Spot(SpotShape::Polygon, 6, 2, false, "", {0, 0, 8, 0, 0, 8}),
    Spot(SpotShape::Ellipse, 7, 1, true, "SHIFT", {1, 2, 3, 4}),
};

} // namespace

TEST(HotMapFile, ReadsTheTypedFormWithEitherSignature) {
    for (const char* signature : {"HMAP", "HMAp"}) {
        const auto spots = ParseHotMap(TypedFile(signature).bytes());
        ASSERT_TRUE(spots) << signature;
        EXPECT_EQ(*spots, kTypedSpots) << signature;
    }
}

TEST(HotMapFile, ReadsTheUntypedFormAsPolygons) {
    Bytes b;
    b.text("HMAp").i32(3);
    for (int i = 0; i < 3; ++i)
        b.head(i + 1, 0, true, "K").i32(2).i32(i).i32(i + 1).i32(i + 2).i32(i + 3);
    const auto spots = ParseHotMap(b.bytes());
    ASSERT_TRUE(spots);
    ASSERT_EQ(spots->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*spots)[i].Shape, SpotShape::Polygon);
        EXPECT_EQ((*spots)[i].KeyId, i + 1);
        EXPECT_EQ((*spots)[i].Points, (std::vector<std::int32_t>{i, i + 1, i + 2, i + 3}));
    }
}

TEST(HotMapFile, MaskItemsSetAndRemoveMasksOfTheAreasTheyName) {
    Bytes b = TypedFile();
    // Item size 20: 16 bytes of offsets read, 4 skipped.
    b.text("MASK").i32(20).i32(5);
    // Each item is an area index, a flag byte, then item-size bytes. 0xFD keeps only bit 0, so
    // area 0 gets the mask {1, 1, 2, 3, 4}.
    b.i32(0).u8(0xFD).i32(1).i32(2).i32(3).i32(4).i32(99); // bits above 1 cleared
    // An item with a negative area index consists of the index alone; the next item follows at
    // once.
    b.i32(-1);                                             // an empty item
    b.i32(2).u8(2).i32(5).i32(6).i32(7).i32(8).i32(99);
    b.i32(2).u8(0).i32(0).i32(0).i32(0).i32(0).i32(0); // removes the mask just set
    b.i32(9).u8(3).i32(0).i32(0).i32(0).i32(0).i32(0); // names no area
    const auto spots = ParseHotMap(b.bytes());
    ASSERT_TRUE(spots);
    ASSERT_TRUE((*spots)[0].Mask);
    EXPECT_EQ(*(*spots)[0].Mask, (HotSpotMask{1, 1, 2, 3, 4}));
    // Area 1's mask was set by one item and removed by the next, whose flag is zero.
    EXPECT_FALSE((*spots)[1].Mask);
    EXPECT_FALSE((*spots)[2].Mask);

    // A short item size fills the first offsets only.
    Bytes shortItems = TypedFile();
    // With an item size of 8, two offsets (-3 and 4) are read for area 1; the rest of its mask
    // stays zero.
    shortItems.text("MASK").i32(8).i32(1).i32(1).u8(1).i32(-3).i32(4);
    const auto shortSpots = ParseHotMap(shortItems.bytes());
    ASSERT_TRUE(shortSpots);
    EXPECT_EQ(*(*shortSpots)[1].Mask, (HotSpotMask{1, -3, 4, 0, 0}));
}

TEST(HotMapFile, TrailingBytesWithoutTheMaskSignatureAreIgnored) {
    // "MAS" is too short to be the signature, and "XXXX" is a different one; in both cases the
    // tail is skipped.
    for (std::string_view tail : {"", "MAS", "XXXXjunk"}) {
        Bytes b = TypedFile();
        b.text(tail);
        const auto spots = ParseHotMap(b.bytes());
        ASSERT_TRUE(spots) << tail;
        EXPECT_EQ(*spots, kTypedSpots);
    }
}

TEST(HotMapFile, BrokenFilesGiveNoList) {
    const platform::Bytes whole = TypedFile().bytes();
    // Every strict prefix of a valid image fails, down to the empty input.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(ParseHotMap(std::span(whole).first(size))) << "cut to " << size;

    Bytes withMask = TypedFile();
    // The item size promises 16 bytes of offsets, but only 8 follow.
    withMask.text("MASK").i32(16).i32(1).i32(0).u8(1).i32(1).i32(2);
    EXPECT_FALSE(ParseHotMap(withMask.bytes())) << "mask item cut short";

    const auto bad = [](auto build) {
        Bytes b;
        build(b);
        return ParseHotMap(b.bytes());
    };
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAX").i32(0).i32(0); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("hmap").i32(0).i32(0); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(0).i32(0x7FFFFFFF); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(0x7FFFFFFF); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(-4); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(0).i32(1).u8(3).head(1, 0, true, "").i32(0); }));
    // Hint lengths that are too large (this line) or negative (the next) give no list.
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(1).head(1, 0, true, "").i32(0x7FFFFFFF); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(1).head(1, 0, true, "").i32(-1); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(1).i32(1).i32(0).i32(0).i32(0).u8(1).i32(-1); }));
    // A mask item count beyond the data, and a negative item size (next line), give no list.
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(0).i32(0).text("MASK").i32(16).i32(0x7FFFFFFF); }));
    EXPECT_FALSE(bad([](Bytes& b) { b.text("HMAP").i32(0).i32(0).text("MASK").i32(-1).i32(1).i32(0); }));

    // An empty but valid list is told apart from a broken file.
    EXPECT_TRUE(bad([](Bytes& b) { b.text("HMAP").i32(0).i32(0); }));
}

// Random damage to a valid file: the reader never reads past its input
// (the sanitizers watch) and whatever it accepts has well-formed areas.
TEST(HotMapFile, SurvivesRandomDamage) {
    Bytes b = TypedFile();
    b.text("MASK").i32(16).i32(1).i32(0).u8(1).i32(1).i32(2).i32(3).i32(4);
    const platform::Bytes valid = b.bytes();
    // The fixed seed makes every run apply the same damage.
    std::mt19937 random(27);
    for (int round = 0; round < 20000; ++round) {
        platform::Bytes data = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % data.size();
            switch (random() % 4) {
            case 0:
                data[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                data[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 2:
                // Keeping `at + 1` bytes means the data is never empty, so the next `random() %
                // data.size()` never divides by zero.
                data.resize(at + 1);
                break;
            default:
                data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), 0xFF);
                break;
            }
        }
        const auto spots = ParseHotMap(data);
        if (!spots)
            continue;
        for (const HotSpot& spot : *spots) {
            // Any list that is accepted must have polygons with an even number of coordinates and
            // other shapes with exactly four. No hint may be longer than the input.
            if (spot.Shape == SpotShape::Polygon)
                EXPECT_EQ(spot.Points.size() % 2, 0u);
            else
                EXPECT_EQ(spot.Points.size(), 4u);
            EXPECT_LE(spot.Hint.size(), data.size());
        }
    }
}

TEST(HotMapFile, FileNamesCarryTheModelIdInFourUpperCaseHexDigits) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    // Points the app path at the temporary directory, so `HotMapFileName` resolves into the `data`
    // folder created just above.
    testsupport::ScopedAppPath app(dir.path());
    // 163 is 0xA3, padded to four digits; an id wider than four hex digits keeps all its digits,
    // as 0x1ABCD shows.
    EXPECT_EQ(HotMapBaseName(163), QStringLiteral("Model00A3.hmt"));
    EXPECT_EQ(HotMapBaseName(0x1ABCD), QStringLiteral("Model1ABCD.hmt"));
    EXPECT_EQ(HotMapFileName(0x0A0A), dir.path() + QStringLiteral("/data/Model0A0A.hmt"));

    // A missing or broken file loads as an empty list.
    EXPECT_TRUE(LoadHotMapFile(HotMapFileName(0x0A0A)).empty());
    ASSERT_TRUE(platform::WriteFileBytes(HotMapFileName(0x0A0A), TypedFile().bytes()));
    EXPECT_EQ(LoadHotMapFile(HotMapFileName(0x0A0A)), kTypedSpots);
    // "HMA!" is not an accepted signature, so this image is broken and loads as an empty list.
    ASSERT_TRUE(platform::WriteFileBytes(HotMapFileName(0x0A0A), TypedFile("HMA!").bytes()));
    EXPECT_TRUE(LoadHotMapFile(HotMapFileName(0x0A0A)).empty());
}
