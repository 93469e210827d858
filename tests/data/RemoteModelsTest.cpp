/*
 * Checks the model file's writer, parser and loader, and the model list shipped with the program.
 * Helpers build sample models, encode them and patch little-endian 32-bit fields at fixed offsets,
 * so damaged or cut files are made from a known good image. The tests expect a round trip through
 * bytes and through disk, and no models from missing, empty or zero-count input. They also expect
 * counts capped at what the file or record holds, and zero-filled fields where a last record is
 * cut short. LoadModels and ModelIdExists find their file through the application folder that
 * ScopedAppPath sets for a scope.
 */
#include "data/RemoteModels.h"
#include "platform/Jpeg.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using platform::Bytes;

namespace {

// Offsets of the fields that the crafted files below overwrite.
constexpr std::size_t kCountAt = 4;
// kCountAt counts from the start of the file; this offset and the two below count from the start
// of a record and are added to RecordAt.
constexpr std::size_t kKeyCountAt = 32;
constexpr std::size_t kPageCountAt = 1320;
constexpr std::size_t kPictureLengthAt = 1452;

// Models differ by id and name, so a swapped or repeated record fails the comparison. usb picks
// the family: a USB model has no shift layer and a split count of 0, any other has a shift layer
// and a split count of 2.
RemoteModel SampleModel(std::int32_t id, bool usb) {
    RemoteModel m;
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

// A refusal by the writer is recorded as a test failure, but empty bytes are still returned so the
// test runs on.
Bytes Encode(const std::vector<RemoteModel>& models) {
    auto image = EncodeModelFile(models);
    EXPECT_TRUE(image.has_value());
    return image.value_or(Bytes{});
}

// Writes value little-endian at byte offset at; the caller keeps at + 4 within the file.
void PutI32(Bytes& file, std::size_t at, std::int32_t value) {
    platform::PutLE(file.data() + at, value);
}

// Records follow the header back to back, so record 1 starts at kModelFileHeaderSize +
// kModelRecordSize.
std::size_t RecordAt(std::size_t index) {
    return kModelFileHeaderSize + index * kModelRecordSize;
}

} // namespace

TEST(ModelFile, WriterAndLoaderRoundTrip) {
    const std::vector<RemoteModel> models{SampleModel(0x0A0A, false), SampleModel(0x0A0B, true)};
    const Bytes image = Encode(models);
    EXPECT_EQ(image.size(), kModelFileHeaderSize + 2 * kModelRecordSize);
    EXPECT_EQ(ParseModelFile(image), models);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.mod"));
    // SaveModelFile returns 0 when the file is written.
    ASSERT_EQ(SaveModelFile(path, models), 0);
    EXPECT_EQ(LoadModelsFromFile(path), models);
}

TEST(ModelFile, MissingShortOrEmptyFilesGiveNoModels) {
    QTemporaryDir dir;
    EXPECT_TRUE(LoadModelsFromFile(dir.filePath(QStringLiteral("none.mod"))).empty());
    {
        // The temporary folder has no Data/model.mod, so LoadModels must empty the vector it was
        // given rather than leave the sample in it.
        const testsupport::ScopedAppPath app(dir.path());
        std::vector<RemoteModel> models{SampleModel(1, false)};
        LoadModels(models);
        EXPECT_TRUE(models.empty());
        EXPECT_FALSE(ModelIdExists(0));
    }
    EXPECT_TRUE(ParseModelFile(Bytes{}).empty());
    EXPECT_TRUE(ParseModelFile(Bytes(6, 0xFF)).empty());

    Bytes zeroCount = Encode({SampleModel(1, false)});
    // The record is still in the file, yet a count of 0 gives no models.
    PutI32(zeroCount, kCountAt, 0);
    EXPECT_TRUE(ParseModelFile(zeroCount).empty());

    Bytes headerOnly = Encode({});
    // The header claims five models but no record follows, and the count is capped at the records
    // present.
    PutI32(headerOnly, kCountAt, 5);
    EXPECT_TRUE(ParseModelFile(headerOnly).empty());
}

TEST(ModelFile, ModelIdIsFoundInEitherFamily) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    // Both families of one id are listed; the folder's case does not matter.
    const std::vector<RemoteModel> models{SampleModel(0x0A20, false), SampleModel(0x0A20, true),
                                          SampleModel(0x0A21, true)};
    ASSERT_EQ(SaveModelFile(dir.filePath(QStringLiteral("Data/model.mod")), models), 0);
    const testsupport::ScopedAppPath app(dir.path());
    std::vector<RemoteModel> loaded;
    // LoadModels reads Data/model.mod under the folder the scope set; both records with id 0x0A20
    // load, one per family.
    LoadModels(loaded);
    EXPECT_EQ(loaded, models);
    EXPECT_TRUE(ModelIdExists(0x0A20));
    EXPECT_TRUE(ModelIdExists(0x0A21));
    EXPECT_FALSE(ModelIdExists(0x0A22));
}

TEST(ModelFile, ModelCountIsCappedAtTheRecordsPresent) {
    const std::vector<RemoteModel> models{SampleModel(1, false), SampleModel(2, true), SampleModel(3, false)};
    const Bytes full = Encode(models);
    // Negative and too-large counts alike give the three records that are present.
    for (std::int32_t count : {-1, INT32_MIN, 4, 1000000, INT32_MAX}) {
        Bytes file = full;
        PutI32(file, kCountAt, count);
        EXPECT_EQ(ParseModelFile(file), models) << count;
    }
    Bytes two = full;
    // A smaller count is kept: only the first two records are read.
    PutI32(two, kCountAt, 2);
    EXPECT_EQ(ParseModelFile(two), std::vector<RemoteModel>(models.begin(), models.begin() + 2));
}

TEST(ModelFile, ShortLastRecordReadsAsZeroFilled) {
    const std::vector<RemoteModel> models{SampleModel(1, false), SampleModel(7, true)};
    const Bytes full = Encode(models);

    // Cut inside the second record's key table: name, id and the first key survive.
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(RecordAt(1) + 60));
    // The second record is still returned although the file ends 60 bytes into it.
    const std::vector<RemoteModel> loaded = ParseModelFile(cut);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], models[0]);
    EXPECT_EQ(loaded[1].Name, models[1].Name);
    EXPECT_EQ(loaded[1].ModelId, 7);
    ASSERT_EQ(loaded[1].Keys.size(), 3u);
    EXPECT_EQ(loaded[1].Keys[0], models[1].Keys[0]);
    // The key count of 3 survived the cut, so three keys are made; the third lies past the cut and
    // is all zero.
    EXPECT_EQ(loaded[1].Keys[2], ModelKey{});
    EXPECT_TRUE(loaded[1].PageNames.empty());
    EXPECT_TRUE(loaded[1].Picture.empty());
    // IsUsb was written as true; it lies past the cut and reads as false.
    EXPECT_FALSE(loaded[1].IsUsb);

    // Cut inside the picture: the stored length stands, the missing bytes are zero.
    const Bytes inPicture(full.begin(), full.begin() + static_cast<long>(RecordAt(1) + kPictureLengthAt + 7));
    const RemoteModel last = ParseModelFile(inPicture).at(1);
    ASSERT_EQ(last.Picture.size(), models[1].Picture.size());
    // The cut lies 7 bytes past the length field: its 4 bytes and picture bytes 0 to 2 remain, so
    // byte 2 is still 0x01 while byte 3, written as 0x02, reads 0.
    EXPECT_EQ(last.Picture[2], 0x01);
    EXPECT_EQ(last.Picture[3], 0x00);
}

TEST(ModelFile, CountsInsideARecordAreClamped) {
    Bytes file = Encode({SampleModel(1, false)});
    const std::size_t at = RecordAt(0);
    // The key count and the page count are single bytes here; 200 and 255 both exceed the limits.
    file[at + kKeyCountAt] = 200;
    file[at + kPageCountAt] = 255;
    PutI32(file, at + kPictureLengthAt, 0x7FFFFFFF);
    RemoteModel loaded = ParseModelFile(file).at(0);
    EXPECT_EQ(loaded.Keys.size(), kMaxModelKeys);
    EXPECT_EQ(loaded.PageNames.size(), kMaxModelPages);
    EXPECT_EQ(loaded.Picture.size(), kMaxModelPictureLength);
    // Fields after the clamped counts keep the values written for a non-USB sample.
    EXPECT_EQ(loaded.IsUsb, false);
    EXPECT_EQ(loaded.SplitCount, 2);

    // A negative picture length gives an empty picture, not a clamped one.
    PutI32(file, at + kPictureLengthAt, -5);
    EXPECT_TRUE(ParseModelFile(file).at(0).Picture.empty());
}

// The loader reads only the parts of a record a model uses, straight from the
// file: it gives what the parser gives for the whole file's bytes.
TEST(ModelFile, LoaderReadsWhatTheParserReads) {
    const std::vector<RemoteModel> models{SampleModel(1, false), SampleModel(7, true), SampleModel(9, false)};
    const Bytes full = Encode(models);
    Bytes countOfTwo = full;
    PutI32(countOfTwo, kCountAt, 2);
    Bytes countTooLarge = full;
    PutI32(countTooLarge, kCountAt, INT32_MAX);
    Bytes longPicture = full;
    PutI32(longPicture, RecordAt(0) + kPictureLengthAt, 0x7FFFFFFF);
    // The intact file, a header count of 2, a header count of INT32_MAX, an oversized first
    // picture length, the third record cut inside its keys and inside its picture, the header plus
    // one byte, and the header alone.
    const Bytes files[] = {
        full,
        countOfTwo,
        countTooLarge,
        longPicture,
        Bytes(full.begin(), full.begin() + static_cast<long>(RecordAt(2) + 60)),
        Bytes(full.begin(), full.begin() + static_cast<long>(RecordAt(2) + kPictureLengthAt + 7)),
        Bytes(full.begin(), full.begin() + static_cast<long>(kModelFileHeaderSize + 1)),
        Bytes(full.begin(), full.begin() + static_cast<long>(kModelFileHeaderSize)),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.mod"));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        QFile file(path);
        // Truncate, so each image replaces the last and no bytes of a longer earlier one remain.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(files[i].data()), static_cast<qint64>(files[i].size()));
        file.close();
        EXPECT_EQ(LoadModelsFromFile(path), ParseModelFile(files[i])) << i;
    }
}

TEST(ModelFile, WriterRefusesModelsThatDoNotFitARecord) {
    RemoteModel keys = SampleModel(1, false);
    // Each of the three models exceeds exactly one limit, by one.
    keys.Keys.resize(kMaxModelKeys + 1);
    RemoteModel pages = SampleModel(1, false);
    pages.PageNames.resize(kMaxModelPages + 1);
    RemoteModel picture = SampleModel(1, false);
    picture.Picture.resize(kMaxModelPictureLength + 1);
    // The oversized model comes second, after a valid one, and the whole encode is still refused.
    for (const RemoteModel& m : {keys, pages, picture})
        EXPECT_FALSE(EncodeModelFile({SampleModel(2, true), m}).has_value());

    // At exactly the limit the picture is accepted and reads back unchanged.
    picture.Picture.resize(kMaxModelPictureLength);
    EXPECT_EQ(ParseModelFile(Encode({picture})).at(0), picture);
    QTemporaryDir dir;
    // Result 1: the writer refused the models.
    EXPECT_EQ(SaveModelFile(dir.filePath(QStringLiteral("m.mod")), {keys}), 1);
    // Result 2: the models fit, but the folder does not exist.
    EXPECT_EQ(SaveModelFile(dir.filePath(QStringLiteral("no/such/dir/m.mod")), {picture}), 2);
}

TEST(DefaultModelList, HoldsTheModelsTheProgramNeeds) {
    const std::vector<RemoteModel> models =
        LoadModelsFromFile(testsupport::BuiltAppDir() + QStringLiteral("data/model.mod"));
    ASSERT_FALSE(models.empty());
    auto find = [&](std::int32_t id) {
        return std::find_if(models.begin(), models.end(),
                            [&](const RemoteModel& m) { return m.ModelId == id; });
    };
    // The ids config.ini names by default, one per family.
    ASSERT_NE(find(0x0A0A), models.end());
    EXPECT_FALSE(find(0x0A0A)->IsUsb);
    ASSERT_NE(find(0x0A0B), models.end());
    EXPECT_TRUE(find(0x0A0B)->IsUsb);

    // Each flag notes that at least one model has that feature; mostPages keeps the largest page
    // count.
    bool shift = false, macro = false, split = false;
    std::size_t mostPages = 0;
    for (const RemoteModel& m : models) {
        SCOPED_TRACE(m.Name);
        EXPECT_FALSE(m.Keys.empty());
        EXPECT_FALSE(m.PageNames.empty());
        // Each picture must decode as a JPEG at least 101 by 201 pixels.
        const auto picture = platform::DecodeJpeg(m.Picture);
        ASSERT_TRUE(picture.has_value());
        EXPECT_GT(picture->width, 100);
        EXPECT_GT(picture->height, 200);
        for (const ModelKey& key : m.Keys) {
            EXPECT_GE(key.KeyNumber, 1);
            // The shift layer adds 56 to a key code and 43 to a 0-based key
            // number: a number lies on the normal layer (0 to 42) or beyond
            // both layers (86 on), so that no shift key takes another's number.
            if (m.HasShift) {
                // A code of at most 199 keeps the shifted code at most 199 + 56 = 255.
                EXPECT_LE(key.KeyCode, 199) << key.Name;
                EXPECT_TRUE(key.KeyNumber <= 43 || key.KeyNumber > 86) << key.Name;
            }
            // A family-1 remote keeps a macro step's pause in the shift layer's
            // record of key codes 20 to 23.
            if (m.IsUsb && key.PageAssign == kPageAssignMacro) {
                EXPECT_TRUE(m.HasShift) << key.Name;
                EXPECT_GE(key.KeyCode, 20) << key.Name;
                EXPECT_LE(key.KeyCode, 23) << key.Name;
            }
            macro = macro || key.PageAssign == kPageAssignMacro;
        }
        shift = shift || m.HasShift;
        // A split count counts only when it lies strictly between 0 and the number of keys.
        split = split || (m.SplitCount > 0 && m.SplitCount < m.Keys.size());
        mostPages = std::max(mostPages, m.PageNames.size());
    }
    EXPECT_TRUE(shift);
    EXPECT_TRUE(macro);
    EXPECT_TRUE(split);
    EXPECT_EQ(mostPages, kMaxModelPages);
}
