/*
 * Reads and writes the remote model file: a 512-byte header whose bytes 4 to 7 hold the record
 * count, read as little-endian, then fixed records of 103860 bytes each. Reading goes through
 * ModelFileBytes, which wraps a byte-range callback (an in-memory image for ParseModelFile, a
 * random-access file for LoadModelsFromFile) and zero-fills whatever lies past the file's end.
 * FillRecord loads only the used parts of each record into one reused buffer, and ReadRecord
 * decodes that buffer. Writing first checks every model with Fits, then WriteRecord pads with
 * zeros so each field lands at its fixed offset.
 */
#include "data/RemoteModels.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"
#include "platform/RandomAccessFile.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr std::size_t kModelCountOffset = 4;
// A key record is its 16-byte name field (capacity 15 plus one, as the page-name assert below
// counts it) followed by four one-byte fields.
constexpr std::size_t kKeyRecordSize = 20;

// Field offsets inside a model record; the name comes first, at 0.
constexpr std::size_t kKeyCountOffset = 32;
// The key count byte at 32 is followed by three zero bytes, so the id starts at 36 and the key
// slots follow it directly at 40.
constexpr std::size_t kModelIdOffset = 36;
constexpr std::size_t kKeysOffset = 40;
// The key area always spans all 64 slots, whatever the key count, so the page count sits at a
// fixed place.
constexpr std::size_t kPageCountOffset = kKeysOffset + kMaxModelKeys * kKeyRecordSize; // 1320
constexpr std::size_t kPageNamesOffset = kPageCountOffset + 1;
// The page names end at 1321 + 8 × 16 = 1449; the bytes from there up to 1452 stay zero.
constexpr std::size_t kPictureLengthOffset = 1452;
constexpr std::size_t kPictureOffset = kPictureLengthOffset + 4;
constexpr std::size_t kUsbFlagOffset = kPictureOffset + kMaxModelPictureLength; // 103857
constexpr std::size_t kShiftFlagOffset = kUsbFlagOffset + 1;
constexpr std::size_t kSplitCountOffset = kShiftFlagOffset + 1;
// These asserts tie the offsets to the record size: the split count is the record's last byte, and
// eight page names fit before the picture length.
static_assert(kSplitCountOffset + 1 == kModelRecordSize);
static_assert(kPageNamesOffset + kMaxModelPages * (kModelPageNameCapacity + 1) <= kPictureLengthOffset);

using RecordBuffer = std::array<std::uint8_t, kModelRecordSize>;

// Reads the fields in the order WriteRecord writes them.
ModelKey ReadKey(platform::ByteReader& in) {
    ModelKey key;
    key.Name = in.shortStr(kModelKeyNameCapacity);
    key.KeyCode = in.u8();
    key.KeyNumber = in.u8();
    key.Hidden = in.u8() != 0;
    key.PageAssign = in.u8();
    return key;
}

// One record from a full-size buffer; every field lies inside it, so only the
// counts need checking.
RemoteModel ReadRecord(const RecordBuffer& record) {
    platform::ByteReader in(record);
    RemoteModel model;
    model.Name = in.shortStr(kModelNameCapacity);

    in.seek(kKeyCountOffset);
    // A stored count above 64 (say 200) reads only 64 keys, so reading never runs into the page
    // count.
    const std::size_t keyCount = std::min<std::size_t>(in.u8(), kMaxModelKeys);
    in.seek(kModelIdOffset);
    model.ModelId = in.i32();
    for (std::size_t i = 0; i < keyCount; ++i)
        model.Keys.push_back(ReadKey(in));

    in.seek(kPageCountOffset);
    const std::size_t pageCount = std::min<std::size_t>(in.u8(), kMaxModelPages);
    for (std::size_t i = 0; i < pageCount; ++i)
        model.PageNames.push_back(in.shortStr(kModelPageNameCapacity));

    in.seek(kPictureLengthOffset);
    const std::int32_t pictureLength = in.i32();
    // A zero or negative length gives an empty picture; a longer one is cut to 102401 bytes, the
    // same clamp FillRecord uses.
    if (pictureLength > 0) {
        auto picture =
            in.take(std::min<std::size_t>(static_cast<std::size_t>(pictureLength), kMaxModelPictureLength));
        model.Picture.assign(picture.begin(), picture.end());
    }

    in.seek(kUsbFlagOffset);
    model.IsUsb = in.u8() != 0;
    model.HasShift = in.u8() != 0;
    model.SplitCount = in.u8();
    return model;
}

// WriteRecord depends on these limits: it stores the counts as single bytes and pads by
// subtracting each size from its maximum.
bool Fits(const RemoteModel& model) {
    return model.Keys.size() <= kMaxModelKeys && model.PageNames.size() <= kMaxModelPages &&
           model.Picture.size() <= kMaxModelPictureLength;
}

void WriteRecord(platform::ByteWriter& out, const RemoteModel& model) {
    // Offsets are relative to the record's start, since `out` already holds the header and the
    // earlier records.
    const std::size_t start = out.size();
    out.shortStr(model.Name, kModelNameCapacity);
    out.u8(static_cast<std::uint8_t>(model.Keys.size()));
    out.zeros(3);
    out.i32(model.ModelId);
    for (const ModelKey& key : model.Keys) {
        out.shortStr(key.Name, kModelKeyNameCapacity);
        out.u8(key.KeyCode);
        out.u8(key.KeyNumber);
        out.u8(key.Hidden ? 1 : 0);
        out.u8(key.PageAssign);
    }
    // Zero-fills the unused key slots so that the page count lands at 1320.
    out.zeros((kMaxModelKeys - model.Keys.size()) * kKeyRecordSize);
    out.u8(static_cast<std::uint8_t>(model.PageNames.size()));
    for (const std::string& name : model.PageNames)
        out.shortStr(name, kModelPageNameCapacity);
    out.zeros(start + kPictureLengthOffset - out.size());
    out.i32(static_cast<std::int32_t>(model.Picture.size()));
    out.bytes(model.Picture);
    // Pads the rest of the picture area so the flags start at 103857.
    out.zeros(start + kUsbFlagOffset - out.size());
    out.u8(model.IsUsb ? 1 : 0);
    out.u8(model.HasShift ? 1 : 0);
    out.u8(model.SplitCount);
}

// Reads `into` from `offset` of the model file, a range that lies inside it;
// false when the file cannot be read.
using ReadModelBytes = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The bytes of a model file of `size` bytes at `offset`, zeros past its end, as
// the last record may be short.
class ModelFileBytes {
public:
    ModelFileBytes(std::uint64_t size, ReadModelBytes read) : size_(size), read_(std::move(read)) {}

    std::uint64_t size() const { return size_; }

    bool read(std::uint64_t offset, std::span<std::uint8_t> into) const {
        // The part of the range that lies inside the file. Example: size 1000, offset 900, 200
        // bytes wanted gives held = 100, and the last 100 bytes are zeroed; an offset at or past
        // the end gives 0.
        const std::size_t held =
            offset < size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size_ - offset))
                           : 0;
        std::fill(into.begin() + static_cast<std::ptrdiff_t>(held), into.end(), 0);
        // Only the in-file prefix reaches the callback, which keeps its precondition; a range
        // wholly past the end succeeds without calling it.
        return held == 0 || read_(offset, into.first(held));
    }

private:
    std::uint64_t size_;
    ReadModelBytes read_;
};

// The parts of the record at `at` that ReadRecord reads: the fields before the
// picture, the picture as long as its length says and the flags after it.
// Records are mostly room for a picture, which only the picture's bytes use.
bool FillRecord(RecordBuffer& record, std::uint64_t at, const ModelFileBytes& file) {
    const std::span<std::uint8_t> bytes(record);
    // Loads the fields before the picture, including the picture length at 1452.
    if (!file.read(at, bytes.first(kPictureOffset)))
        return false;
    const auto stored = platform::GetLE<std::int32_t>(record.data() + kPictureLengthOffset);
    // Picture bytes past this length keep the previous record's content, but ReadRecord reads only
    // this many, so they are never used.
    const std::size_t picture = std::min<std::size_t>(std::max(stored, 0), kMaxModelPictureLength);
    return file.read(at + kPictureOffset, bytes.subspan(kPictureOffset, picture)) &&
           file.read(at + kUsbFlagOffset, bytes.subspan(kUsbFlagOffset));
}

// The records of a model file.
std::vector<RemoteModel> ReadModels(const ModelFileBytes& file) {
    std::vector<RemoteModel> models;
    std::array<std::uint8_t, 4> count{};
    // A file no larger than the header holds no records.
    if (file.size() <= kModelFileHeaderSize || !file.read(kModelCountOffset, count))
        return models;
    const auto stored = platform::GetLE<std::int32_t>(count.data());
    // Records present, the last one possibly short.
    const std::uint64_t present =
        (file.size() - kModelFileHeaderSize + kModelRecordSize - 1) / kModelRecordSize;
    // A negative header count means "every record present".
    const std::uint64_t wanted = stored < 0 ? present : std::min<std::uint64_t>(stored, present);
    // The buffer is kept on the heap and reused for every record.
    auto record = std::make_unique<RecordBuffer>();
    for (std::uint64_t i = 0; i < wanted; ++i) {
        // A single failed read discards every model read so far.
        if (!FillRecord(*record, kModelFileHeaderSize + i * kModelRecordSize, file))
            return {};
        models.push_back(ReadRecord(*record));
    }
    return models;
}

} // namespace

std::vector<RemoteModel> ParseModelFile(std::span<const std::uint8_t> data) {
    // ModelFileBytes only asks for ranges inside `data`, so this copy stays in bounds.
    return ReadModels({data.size(), [data](std::uint64_t offset, std::span<std::uint8_t> into) {
                           std::copy_n(data.subspan(static_cast<std::size_t>(offset)).begin(), into.size(),
                                       into.begin());
                           return true;
                       }});
}

std::vector<RemoteModel> LoadModelsFromFile(const QString& path) {
    platform::RandomAccessFile file;
    if (!file.open(path, platform::RandomAccessFile::Mode::Read))
        return {};
    // The callback holds `file` by reference; ReadModels is finished with it before `file` goes
    // out of scope.
    return ReadModels({file.size(), [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
                           return file.readAt(offset, into);
                       }});
}

void LoadModels(std::vector<RemoteModel>& Models) {
    // The path is resolved by AppFilePath.
    Models = LoadModelsFromFile(AppFilePath(u"data\\model.mod"));
}

// Reads the file again on every call.
bool ModelIdExists(std::int32_t Id) {
    std::vector<RemoteModel> models;
    LoadModels(models);
    return std::any_of(models.begin(), models.end(), [Id](const RemoteModel& m) { return m.ModelId == Id; });
}

std::optional<platform::Bytes> EncodeModelFile(const std::vector<RemoteModel>& models) {
    // Every model is checked before anything is written, so a misfit gives no image at all.
    if (!std::all_of(models.begin(), models.end(), Fits))
        return std::nullopt;
    platform::ByteWriter out;
    out.zeros(kModelCountOffset);
    out.i32(static_cast<std::int32_t>(models.size()));
    out.zeros(kModelFileHeaderSize - out.size());
    for (const RemoteModel& model : models)
        WriteRecord(out, model);
    return out.take();
}

int SaveModelFile(const QString& path, const std::vector<RemoteModel>& models) {
    const auto image = EncodeModelFile(models);
    if (!image)
        return 1;
    return platform::WriteFileBytes(path, *image) ? 0 : 2;
}
