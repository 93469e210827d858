/*
 * Round-trip and robustness tests for the model file format. EncodeModelFile builds an image of a
 * fixed-size header followed by one fixed-size record per model, and ParseModelFile reads it back.
 * SaveModelFile and LoadModelsFromFile do the same through a file. The helpers encode sample
 * models and overwrite single little-endian fields at known offsets. With them each test gives the
 * parser a crafted count, a cut-off tail or out-of-range sizes and checks that it clamps instead
 * of reading past the data.
 */
#include "core/ModelFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Bytes;

namespace {

// Offsets of the fields that the crafted files below overwrite.
constexpr std::size_t kCountAt = 4;
// This offset and the two after it are within a record and are added to RecordAt(i); kCountAt is
// within the file header.
constexpr std::size_t kKeyCountAt = 32;
constexpr std::size_t kPageCountAt = 1320;
constexpr std::size_t kPictureLengthAt = 1452;

// The USB flag also sets HasShift and SplitCount, so the two sample kinds cover both settings of
// those fields.
TMyModelItem SampleModel(std::int32_t id, bool usb) {
    TMyModelItem m;
    m.Name = "Sample " + std::to_string(id);
    m.ModelId = id;
    m.Keys = {{"POWER", 1, 1, false, kPageAssignAllPages},
              {"MUTE", 2, 10, false, 0},
              {"M1", 3, 111, true, kPageAssignMacro}};
    m.PageNames = {"TV", "DVD"};
    m.Picture = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
    m.IsUsb = usb;
    m.HasShift = !usb;
    m.SplitCount = usb ? 0 : 2;
    return m;
}

// A failed encode is recorded as a test failure and yields an empty image.
Bytes Encode(const TMyModelItms& models) {
    auto image = EncodeModelFile(models);
    EXPECT_TRUE(image.has_value());
    return image.value_or(Bytes{});
}

void PutI32(Bytes& file, std::size_t at, std::int32_t value) {
    platform::PutLE(file.data() + at, value);
}

// e.g. record 1 starts at kModelFileHeaderSize + kModelRecordSize.
std::size_t RecordAt(std::size_t index) {
    return kModelFileHeaderSize + index * kModelRecordSize;
}

} // namespace

TEST(ModelFile, WriterAndLoaderRoundTrip) {
    const TMyModelItms models{SampleModel(0x0A0A, false), SampleModel(0x0A0B, true)};
    const Bytes image = Encode(models);
    EXPECT_EQ(image.size(), kModelFileHeaderSize + 2 * kModelRecordSize);
    EXPECT_EQ(ParseModelFile(image), models);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.mod"));
    // SaveModelFile returns 0 on success; the last test shows codes 1 and 2.
    ASSERT_EQ(SaveModelFile(path, models), 0);
    EXPECT_EQ(LoadModelsFromFile(path), models);
}

TEST(ModelFile, MissingShortOrEmptyFilesGiveNoModels) {
    QTemporaryDir dir;
    EXPECT_TRUE(LoadModelsFromFile(dir.filePath(QStringLiteral("none.mod"))).empty());
    EXPECT_TRUE(ParseModelFile(Bytes{}).empty());
    // Six bytes are shorter than a header that holds a 4-byte count at offset 4, so nothing is
    // parsed.
    EXPECT_TRUE(ParseModelFile(Bytes(6, 0xFF)).empty());

    Bytes zeroCount = Encode({SampleModel(1, false)});
    PutI32(zeroCount, kCountAt, 0);
    EXPECT_TRUE(ParseModelFile(zeroCount).empty());

    // An empty list encodes as the header alone, so a count of 5 with no records present yields no
    // models.
    Bytes headerOnly = Encode({});
    PutI32(headerOnly, kCountAt, 5);
    EXPECT_TRUE(ParseModelFile(headerOnly).empty());
}

TEST(ModelFile, ModelCountIsCappedAtTheRecordsPresent) {
    const TMyModelItms models{SampleModel(1, false), SampleModel(2, true), SampleModel(3, false)};
    const Bytes full = Encode(models);
    // Negative counts and counts above the records present both read as the three records that are
    // there.
    for (std::int32_t count : {-1, INT32_MIN, 4, 1000000, INT32_MAX}) {
        Bytes file = full;
        PutI32(file, kCountAt, count);
        EXPECT_EQ(ParseModelFile(file), models) << count;
    }
    Bytes two = full;
    PutI32(two, kCountAt, 2);
    EXPECT_EQ(ParseModelFile(two), TMyModelItms(models.begin(), models.begin() + 2));
}

TEST(ModelFile, ShortLastRecordReadsAsZeroFilled) {
    const TMyModelItms models{SampleModel(1, false), SampleModel(7, true)};
    const Bytes full = Encode(models);

    // Cut inside the second record's key table: name, id and the first key survive.
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(RecordAt(1) + 60));
    // The key count at record offset 32 lies before the cut at 60, so Keys still has 3 entries;
    // those past the cut equal a default key.
    const TMyModelItms loaded = ParseModelFile(cut);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], models[0]);
    EXPECT_EQ(loaded[1].Name, models[1].Name);
    EXPECT_EQ(loaded[1].ModelId, 7);
    ASSERT_EQ(loaded[1].Keys.size(), 3u);
    EXPECT_EQ(loaded[1].Keys[0], models[1].Keys[0]);
    EXPECT_EQ(loaded[1].Keys[2], TMyModelKey{});
    EXPECT_TRUE(loaded[1].PageNames.empty());
    EXPECT_TRUE(loaded[1].Picture.empty());
    EXPECT_FALSE(loaded[1].IsUsb);

    // Cut inside the picture: the stored length stands, the missing bytes are zero.
    const Bytes inPicture(full.begin(), full.begin() + static_cast<long>(RecordAt(1) + kPictureLengthAt + 7));
    const TMyModelItem last = ParseModelFile(inPicture).at(1);
    ASSERT_EQ(last.Picture.size(), models[1].Picture.size());
    EXPECT_EQ(last.Picture[2], 0x01);
    EXPECT_EQ(last.Picture[3], 0x00);
}

TEST(ModelFile, CountsInsideARecordAreClamped) {
    Bytes file = Encode({SampleModel(1, false)});
    const std::size_t at = RecordAt(0);
    // 200 keys and 255 pages are over the maxima and are cut to kMaxModelKeys and kMaxModelPages;
    // the huge picture length is cut to kMaxModelPictureLength.
    file[at + kKeyCountAt] = 200;
    file[at + kPageCountAt] = 255;
    PutI32(file, at + kPictureLengthAt, 0x7FFFFFFF);
    TMyModelItem loaded = ParseModelFile(file).at(0);
    EXPECT_EQ(loaded.Keys.size(), kMaxModelKeys);
    EXPECT_EQ(loaded.PageNames.size(), kMaxModelPages);
    EXPECT_EQ(loaded.Picture.size(), kMaxModelPictureLength);
    // IsUsb and SplitCount keep the sample's values, so clamping does not shift the fields that
    // follow.
    EXPECT_EQ(loaded.IsUsb, false);
    EXPECT_EQ(loaded.SplitCount, 2);

    // A negative picture length gives an empty picture.
    PutI32(file, at + kPictureLengthAt, -5);
    EXPECT_TRUE(ParseModelFile(file).at(0).Picture.empty());
}

TEST(ModelFile, WriterRefusesModelsThatDoNotFitARecord) {
    TMyModelItem keys = SampleModel(1, false);
    keys.Keys.resize(kMaxModelKeys + 1);
    TMyModelItem pages = SampleModel(1, false);
    pages.PageNames.resize(kMaxModelPages + 1);
    TMyModelItem picture = SampleModel(1, false);
    picture.Picture.resize(kMaxModelPictureLength + 1);
    // One model over any single limit makes the whole encode fail, even with a valid model beside
    // it.
    for (const TMyModelItem& m : {keys, pages, picture})
        EXPECT_FALSE(EncodeModelFile({SampleModel(2, true), m}).has_value());

    // A picture exactly at the limit still fits and round-trips.
    picture.Picture.resize(kMaxModelPictureLength);
    EXPECT_EQ(ParseModelFile(Encode({picture})).at(0), picture);
    QTemporaryDir dir;
    // 1 means the models could not be encoded, 2 that the file could not be written.
    EXPECT_EQ(SaveModelFile(dir.filePath(QStringLiteral("m.mod")), {keys}), 1);
    EXPECT_EQ(SaveModelFile(dir.filePath(QStringLiteral("no/such/dir/m.mod")), {picture}), 2);
}
