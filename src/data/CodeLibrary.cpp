/*
 * Reads and writes two zlib-compressed binary files: the code list of device types, brands and
 * models, and the key database. The key database holds groups of slots, each slot possibly holding
 * a key block, which is a code text with its key items. Loading the code list fills a
 * CodeCatalogue. Loading the key database inflates the image into a caller's buffer, by default
 * KeyDbImage, and lists its codes. FindKeyItems, LoadKeyGroups and LoadFirstKeyBlocks walk that
 * image again through WalkKeySlots. Replacing KeyDbImage raises a generation counter, so data
 * derived from the image can detect that it is stale.
 */
#include "data/CodeLibrary.h"

#include "ircode/TextFields.h"
#include "platform/FileBytes.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

CodeCatalogue RemoteDb;
std::vector<std::int32_t> CodeNumberList;
platform::Bytes KeyDbImage;
std::string IgnoreChars;

namespace {
// KeyDbImageReplaced raises this counter; it starts at 0, counts replacements and is never reset.
std::uint64_t keyDbGeneration = 0;
} // namespace

namespace {

using platform::ByteReader;
using platform::Bytes;
using platform::ByteWriter;

// Offsets added to a stored code number to form the displayed one, indexed by
// the stored number's last digit. All differ and all end in 2, so the displayed
// number's last digit tells which offset was used.
constexpr std::array<int, 10> kCodeNumberOffsets = {4512, 1302, 7782, 2962, 9142,
                                                    622,  5832, 3352, 8072, 6202};

// Each record size must equal what ReadRemoteDbRecords reads per record, because its truncation
// check multiplies these sizes by the counts. A brand adds an i32 after its name field; a model
// has an i32 owner before its name field and two u16 fields after it.
constexpr std::size_t kDeviceTypeRecordSize = kDeviceTypeNameCapacity + 1;
constexpr std::size_t kBrandRecordSize = kBrandNameCapacity + 1 + 4;
constexpr std::size_t kCodeListModelRecordSize = 4 + kCodeListModelNameCapacity + 1 + 2 + 2;

// The header is 236 bytes. At offset 98 come the whole length, the key-block flag, the group count
// and the extra length; the remaining 125 bytes are skipped on read and written as zeros.
constexpr std::size_t kKeysDbHeaderSize = 236;
constexpr std::size_t kKeysDbLengthOffset = 98;
constexpr std::size_t kKeysDbHeaderTail = kKeysDbHeaderSize - kKeysDbLengthOffset - 4 - 1 - 4 - 4;
constexpr std::size_t kGroupRecordSize = 801;
// A block head is the code text field plus an item count byte; each item is a PID field, a key
// number byte and kKeyParamCount i32 parameters.
constexpr std::size_t kKeyBlockHeadSize = kCodeTextCapacity + 1 + 1;
constexpr std::size_t kKeyItemSize = kKeyPidCapacity + 1 + 1 + 4 * kKeyParamCount;

constexpr char kDamagedKeyDbMessage[] = "sys file keysdb:error!";

// The result is non-negative even for negative n (-3 gives 7), which DecodeCodeNumber relies on
// when the last digit minus 2 drops below 0.
int LastDigit(int n) {
    return ((n % 10) + 10) % 10;
}

// A code text counts when it is one to five decimal digits.
std::optional<std::int32_t> ParseCodeText(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// One key block as found in the image.
struct KeyBlockView {
    bool counts = false; // at least the head and a valid code text
    std::int32_t code = -1;
    std::uint8_t itemCount = 0;
    std::span<const std::uint8_t> items; // itemCount whole items
};

// Reads the head of a key block; nullopt when its items run past the block.
std::optional<KeyBlockView> ViewKeyBlock(std::span<const std::uint8_t> block) {
    KeyBlockView view;
    // A block shorter than its head is not treated as damage: it comes back as a slot that does
    // not count, with code -1 and no items.
    if (block.size() < kKeyBlockHeadSize)
        return view;
    ByteReader reader(block);
    const auto code = ParseCodeText(reader.shortStr(kCodeTextCapacity));
    view.itemCount = reader.u8();
    // The item count byte fixes how many bytes are taken. Three items need 3 * kKeyItemSize bytes
    // after the head, or the block is damaged.
    view.items = reader.take(std::size_t{view.itemCount} * kKeyItemSize);
    if (!reader.ok())
        return std::nullopt;
    // A code text that is not all digits still yields a view, so the walk goes on; callers skip
    // the block or leave it without items.
    view.counts = code.has_value();
    view.code = code.value_or(-1);
    return view;
}

std::vector<LibraryKey> ReadKeyItems(const KeyBlockView& view) {
    std::vector<LibraryKey> items(view.itemCount);
    ByteReader reader(view.items);
    for (auto& item : items) {
        item.Pid = reader.shortStr(kKeyPidCapacity);
        item.KeyNumber = reader.u8();
        for (auto& param : item.Params)
            param = reader.i32();
    }
    return items;
}

enum class WalkEnd { Finished, Stopped, Damaged };

// Walks every key block slot of an inflated key database in file order. The
// visitor gets the block of each slot (nullptr for an empty slot) and returns
// true to stop. Damaged: the header is short or holds the wrong length, or a
// group, slot or block runs past its end.
template <typename Visit> WalkEnd WalkKeySlots(std::span<const std::uint8_t> image, Visit&& visit) {
    ByteReader reader(image);
    reader.skip(kKeysDbLengthOffset);
    const std::uint32_t storedLength = reader.u32();
    const bool hasKeyBlocks = reader.u8() != 0;
    const std::uint32_t groupCount = reader.u32();
    const std::uint32_t extraLength = reader.u32();
    reader.skip(kKeysDbHeaderTail);
    // The stored length must equal the inflated size exactly; otherwise the image counts as
    // damaged before any group is read.
    if (!reader.ok() || storedLength != image.size())
        return WalkEnd::Damaged;

    // The extra block and each group's trailing data are skipped unread; their lengths come from
    // the file.
    reader.skip(extraLength);
    for (std::uint32_t g = 0; g < groupCount && reader.ok(); ++g) {
        reader.skip(kGroupRecordSize);
        reader.skip(reader.u32());
        // With the flag clear, groups carry no slot list, so the visitor is never called.
        if (!hasKeyBlocks)
            continue;
        const std::uint32_t slotCount = reader.u32();
        for (std::uint32_t s = 0; s < slotCount && reader.ok(); ++s) {
            const std::uint32_t length = reader.u32();
            const auto block = reader.take(length);
            // A slot that runs past the image ends this loop; the outer loop then stops too, and
            // the final ok test reports damage.
            if (!reader.ok())
                break;
            if (length == 0) {
                // An empty slot still reaches the visitor, so callers that keep one entry per slot
                // stay in step.
                if (visit(static_cast<const KeyBlockView*>(nullptr)))
                    return WalkEnd::Stopped;
                continue;
            }
            const auto view = ViewKeyBlock(block);
            if (!view)
                return WalkEnd::Damaged;
            if (visit(&*view))
                return WalkEnd::Stopped;
        }
    }
    return reader.ok() ? WalkEnd::Finished : WalkEnd::Damaged;
}

void ReportDamagedKeyDb() {
    platform::ShowInfo(QString::fromLatin1(kDamagedKeyDbMessage));
}

// Records of the code list, read after the header.
bool ReadRemoteDbRecords(ByteReader& reader, std::uint32_t types, std::uint32_t brands, std::uint32_t models,
                         CodeCatalogue& db) {
    // The counts come from the file. They are multiplied in 64 bits so a huge count cannot wrap to
    // a small size, and the check runs before any resize so a false count allocates nothing.
    const std::uint64_t needed = std::uint64_t{types} * kDeviceTypeRecordSize +
                                 std::uint64_t{brands} * kBrandRecordSize +
                                 std::uint64_t{models} * kCodeListModelRecordSize;
    if (needed > reader.remaining())
        return false;
    db.DeviceTypes.resize(types);
    for (auto& name : db.DeviceTypes)
        name = reader.shortStr(kDeviceTypeNameCapacity);
    db.Brands.resize(brands);
    for (auto& brand : db.Brands) {
        brand.Name = reader.shortStr(kBrandNameCapacity);
        brand.FirstModel = reader.i32();
    }
    db.Models.resize(models);
    for (auto& model : db.Models) {
        model.Owner = reader.i32();
        model.Name = reader.shortStr(kCodeListModelNameCapacity);
        model.DeviceType = reader.u16();
        model.CodeNumber = reader.u16();
    }
    return reader.ok();
}

// The four digits behind the device type digit: blanks in front are allowed, as
// the usual integer conversion allows them, nothing else.
std::optional<int> ParseDisplayedNumber(QStringView text) {
    const QStringView digits = TrimBlanks(text);
    if (digits.isEmpty() || digits.end() != text.end())
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

int LoadRemoteDbBytes(std::span<const std::uint8_t> Compressed, CodeCatalogue& Db) {
    // Db is emptied up front, so every failure returns with empty lists; SearchNames is left
    // untouched.
    Db.DeviceTypes.clear();
    Db.Brands.clear();
    Db.Models.clear();
    Bytes image;
    if (platform::InflateZlib(Compressed, image) != platform::InflateResult::Ok)
        return kRemoteDbUnreadable;

    ByteReader reader(image);
    // The header is 4 unread bytes, three counts, and the whole length at offset 16, which
    // BuildRemoteDbImage patches.
    reader.skip(4);
    const std::uint32_t types = reader.u32();
    const std::uint32_t brands = reader.u32();
    const std::uint32_t models = reader.u32();
    const std::uint32_t storedLength = reader.u32();
    if (!reader.ok())
        return kRemoteDbTruncated;
    if (storedLength != image.size())
        return kRemoteDbLengthMismatch;

    // Records are read into a separate catalogue and moved into Db only after all of them have
    // been read.
    CodeCatalogue loaded;
    if (!ReadRemoteDbRecords(reader, types, brands, models, loaded))
        return kRemoteDbTruncated;
    Db.DeviceTypes = std::move(loaded.DeviceTypes);
    Db.Brands = std::move(loaded.Brands);
    Db.Models = std::move(loaded.Models);
    return kRemoteDbLoaded;
}

int LoadRemoteDb(const QString& FileName, CodeCatalogue& Db) {
    // A file that cannot be read loads as no stream at all.
    const auto compressed = platform::ReadFileBytes(FileName, platform::kMaxInflatedSize);
    return LoadRemoteDbBytes(compressed ? *compressed : Bytes{}, Db);
}

int LoadKeysDbBytes(std::vector<std::int32_t>& Codes, std::span<const std::uint8_t> Compressed,
                    platform::Bytes& Image) {
    // Codes is emptied first and stays empty on every failure.
    Codes.clear();
    if (platform::InflateZlib(Compressed, Image) != platform::InflateResult::Ok) {
        Image.clear();
        // Only the shared image raises the generation, and it does so on failure too, because its
        // contents have changed.
        if (&Image == &KeyDbImage)
            KeyDbImageReplaced();
        return kKeysDbInvalid;
    }
    std::vector<std::int32_t> codes;
    const WalkEnd end = WalkKeySlots(Image, [&](const KeyBlockView* block) {
        // Only blocks with a valid code text and at least one item give a code; duplicate codes
        // are kept in file order.
        if (block && block->counts && block->itemCount > 0)
            codes.push_back(block->code);
        return false;
    });
    // After a damaged walk, Image keeps the inflated bytes while Codes stays empty.
    if (&Image == &KeyDbImage)
        KeyDbImageReplaced();
    if (end != WalkEnd::Finished)
        return kKeysDbInvalid;
    Codes = std::move(codes);
    return kKeysDbLoaded;
}

int LoadKeysDb(std::vector<std::int32_t>& Codes, const QString& FileName, platform::Bytes& Image) {
    const auto compressed = platform::ReadFileBytes(FileName, platform::kMaxInflatedSize);
    // An unreadable file clears Codes but leaves Image and the generation as they were.
    if (!compressed) {
        Codes.clear();
        return kKeysDbInvalid;
    }
    return LoadKeysDbBytes(Codes, *compressed, Image);
}

void FindKeyItems(const platform::Bytes& Image, std::int32_t Code, std::vector<LibraryKey>& Items) {
    // An empty image means nothing has been loaded; Items is left as it was, just as when no block
    // matches.
    if (Image.empty())
        return;
    const WalkEnd end = WalkKeySlots(Image, [&](const KeyBlockView* block) {
        if (!block || !block->counts || block->code != Code)
            return false;
        // The first matching block in file order wins and stops the walk, so damage after it is
        // not reported.
        Items = ReadKeyItems(*block);
        return true;
    });
    if (end == WalkEnd::Damaged)
        ReportDamagedKeyDb();
}

void FindKeyItems(std::int32_t Code, std::vector<LibraryKey>& Items) {
    FindKeyItems(KeyDbImage, Code, Items);
}

void LoadKeyGroups(const platform::Bytes& Image, std::vector<LibraryKeyBlock>& Groups) {
    Groups.clear();
    if (Image.empty())
        return;
    const WalkEnd end = WalkKeySlots(Image, [&](const KeyBlockView* block) {
        // One entry per slot, empty slots included, in file order; a block whose code text is not
        // all digits gives code -1 and no items.
        LibraryKeyBlock group;
        if (block) {
            group.Code = block->code;
            if (block->counts)
                group.Items = ReadKeyItems(*block);
        }
        Groups.push_back(std::move(group));
        return false;
    });
    if (end == WalkEnd::Damaged) {
        // A damaged image gives no groups at all, not the part read before the damage.
        Groups.clear();
        ReportDamagedKeyDb();
    }
}

void LoadKeyGroups(std::vector<LibraryKeyBlock>& Groups) {
    LoadKeyGroups(KeyDbImage, Groups);
}

void LoadFirstKeyBlocks(const platform::Bytes& Image, std::vector<LibraryKeyBlock>& Blocks) {
    Blocks.clear();
    if (Image.empty())
        return;
    std::vector<bool> seen; // by code number, which a code text keeps to five digits
    const WalkEnd end = WalkKeySlots(Image, [&](const KeyBlockView* block) {
        if (!block || !block->counts)
            return false;
        // counts means the code was parsed from digits, so it is never negative here.
        const auto code = static_cast<std::size_t>(block->code);
        if (code >= seen.size())
            seen.resize(code + 1, false);
        // Only the first block of each code is kept; later blocks with the same code are skipped.
        if (!seen[code]) {
            seen[code] = true;
            Blocks.push_back({block->code, ReadKeyItems(*block)});
        }
        return false;
    });
    if (end == WalkEnd::Damaged) {
        Blocks.clear();
        ReportDamagedKeyDb();
    }
}

std::uint64_t KeyDbGeneration() {
    return keyDbGeneration;
}

void KeyDbImageReplaced() {
    ++keyDbGeneration;
}

int IndexOfCode(std::int32_t N) {
    // A linear search; when a code appears more than once, the first index is returned.
    for (std::size_t i = 0; i < CodeNumberList.size(); ++i)
        if (CodeNumberList[i] == N)
            return static_cast<int>(i);
    return -1;
}

int FindCodeByText(const QString& Text) {
    const QStringView text(Text);
    const QStringView trimmed = TrimBlanks(text);
    if (trimmed.isEmpty())
        return -1;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return -1;
    // Every character of the trimmed text must be a digit and the untrimmed text exactly five
    // characters long. " 1234" passes with a blank as its device digit, while "1234 " later fails
    // in ParseDisplayedNumber.
    if (text.size() != 5)
        return -1;
    // The first character is the device type digit and is not used; the other four characters are
    // the displayed number.
    const auto displayed = ParseDisplayedNumber(text.mid(1));
    if (!displayed)
        return -1;
    return IndexOfCode(DecodeCodeNumber(*displayed));
}

int EncodeCodeNumber(int N) {
    // Stored 5 ends in 5, so offset 622 gives displayed 627 unless that exceeds kMaxCodeNumber; a
    // larger sum wraps by kMaxCodeNumber + 1.
    int displayed = N + kCodeNumberOffsets[LastDigit(N)];
    if (displayed > kMaxCodeNumber)
        displayed -= kMaxCodeNumber + 1;
    return displayed;
}

int DecodeCodeNumber(int N) {
    // A mathematical modulo: the displayed digits 0 and 1 come from stored 8 and 9.
    int stored = N - kCodeNumberOffsets[LastDigit(LastDigit(N) - 2)];
    if (stored < 0)
        stored += kMaxCodeNumber + 1;
    return stored;
}

char DigitChar(int N) {
    if (N < 0)
        return 'X';
    if (N > 9)
        return '9';
    return static_cast<char>('0' + N);
}

std::string DisplayedCode(char Digit, int N) {
    std::string number = std::to_string(EncodeCodeNumber(N));
    // The number is padded to four digits after the device digit: without a wrap,
    // DisplayedCode('1', 5) is "10627".
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    return Digit + number;
}

std::string DisplayedCode(int DeviceType, int N) {
    return DisplayedCode(DigitChar(DeviceType), N);
}

std::string DeviceTypeName(int I) {
    if (I < 0 || static_cast<std::size_t>(I) >= RemoteDb.DeviceTypes.size())
        return {};
    return RemoteDb.DeviceTypes[static_cast<std::size_t>(I)];
}

std::string BrandName(int I) {
    if (I < 0 || static_cast<std::size_t>(I) >= RemoteDb.Brands.size())
        return {};
    return RemoteDb.Brands[static_cast<std::size_t>(I)].Name;
}

void BuildSearchNames(const std::string& StripChars, CodeCatalogue& Db) {
    // Works on whole code page 936 characters, so that neither upper-casing nor
    // stripping touches the second byte of a double-byte character.
    Db.SearchNames.assign(Db.Models.size(), {});
    // One search name per model, in model order: the name is upper-cased, stripped of StripChars,
    // then cut to the model name capacity.
    for (std::size_t m = 0; m < Db.Models.size(); ++m)
        Db.SearchNames[m] =
            platform::CutCp936(platform::StripCp936Chars(platform::UpperCp936(Db.Models[m].Name), StripChars),
                               kCodeListModelNameCapacity);
}

namespace {

// The first model of a brand's run; nothing when the brand has no models: its
// first model index lies outside the models or that model has no owner.
std::optional<std::size_t> RunStart(const CodeCatalogue& db, const CatalogueBrand& brand) {
    if (brand.FirstModel < 0 || static_cast<std::size_t>(brand.FirstModel) >= db.Models.size())
        return std::nullopt;
    const auto first = static_cast<std::size_t>(brand.FirstModel);
    if (db.Models[first].Owner < 0)
        return std::nullopt;
    return first;
}

} // namespace

int ModelRunLength(const CodeCatalogue& Db, int Brand) {
    if (Brand < 0 || static_cast<std::size_t>(Brand) >= Db.Brands.size())
        return 0;
    const auto first = RunStart(Db, Db.Brands[static_cast<std::size_t>(Brand)]);
    if (!first)
        return 0;
    std::size_t end = *first;
    // A run is the consecutive models from FirstModel that share its Owner: owners 2, 2, 2, 5 with
    // FirstModel 0 give a run of 3.
    while (end < Db.Models.size() && Db.Models[end].Owner == Db.Models[*first].Owner)
        ++end;
    return static_cast<int>(end - *first);
}

int TotalCodeCount(const CodeCatalogue& Db) {
    // The end of the run that starts at each model, found in one pass from the
    // back, so that many brands sharing a long run cost no more than one.
    const std::size_t models = Db.Models.size();
    std::vector<std::size_t> runEnd(models);
    // Owners 1, 1, 2 give run ends 2, 2, 3, so the length of a run starting at first is
    // runEnd[first] - first.
    for (std::size_t m = models; m-- > 0;)
        runEnd[m] = m + 1 < models && Db.Models[m + 1].Owner == Db.Models[m].Owner ? runEnd[m + 1] : m + 1;

    // Counting starts at kCodeCountBase. A brand whose first model is missing or has no owner adds
    // nothing, and brands sharing a run each add it again.
    std::int64_t total = kCodeCountBase;
    for (const CatalogueBrand& brand : Db.Brands)
        if (const auto first = RunStart(Db, brand))
            total += static_cast<std::int64_t>(runEnd[*first] - *first);
    // A code list can name more runs than an int counts; the about box then shows the largest.
    return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

int TotalCodeCount() {
    return TotalCodeCount(RemoteDb);
}

Bytes BuildRemoteDbImage(const CodeCatalogue& Db) {
    ByteWriter out;
    // The first four bytes are written as zero and skipped on load.
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(Db.DeviceTypes.size()));
    out.u32(static_cast<std::uint32_t>(Db.Brands.size()));
    out.u32(static_cast<std::uint32_t>(Db.Models.size()));
    out.u32(0); // the whole length, patched below
    for (const auto& name : Db.DeviceTypes)
        out.shortStr(name, kDeviceTypeNameCapacity);
    for (const auto& brand : Db.Brands) {
        out.shortStr(brand.Name, kBrandNameCapacity);
        out.i32(brand.FirstModel);
    }
    for (const auto& model : Db.Models) {
        out.i32(model.Owner);
        out.shortStr(model.Name, kCodeListModelNameCapacity);
        out.u16(model.DeviceType);
        out.u16(model.CodeNumber);
    }
    // Offset 16 is the length field after the zero word and the three counts; LoadRemoteDbBytes
    // checks it against the image size.
    out.patchLE<std::uint32_t>(16, static_cast<std::uint32_t>(out.size()));
    return out.take();
}

Bytes BuildKeysDbImage(const KeyDatabaseContent& Content) {
    ByteWriter out;
    // Lays out the header that WalkKeySlots reads: zeros up to offset 98, the length, the flag,
    // the group count, a zero extra length, then 125 zero bytes.
    out.zeros(kKeysDbLengthOffset);
    out.u32(0); // the whole length, patched below
    out.u8(Content.HasKeyBlocks ? 1 : 0);
    out.u32(static_cast<std::uint32_t>(Content.Groups.size()));
    out.u32(0); // no extra block
    out.zeros(kKeysDbHeaderTail);
    for (const auto& group : Content.Groups) {
        // Group records are written as zeros.
        out.zeros(kGroupRecordSize);
        out.u32(0); // nothing behind the group record
        if (!Content.HasKeyBlocks)
            continue;
        out.u32(static_cast<std::uint32_t>(group.Slots.size()));
        for (const auto& slot : group.Slots) {
            if (!slot) {
                // A missing block is written as a zero length, which reads back as an empty slot.
                out.u32(0);
                continue;
            }
            // The item count is stored in one byte, so more than 255 items throws rather than
            // wrapping.
            if (slot->Items.size() > 255)
                throw std::length_error("a key block holds at most 255 items");
            // The slot length must match the bytes written below, head plus items, or the reader
            // would misplace every later slot.
            out.u32(static_cast<std::uint32_t>(kKeyBlockHeadSize + slot->Items.size() * kKeyItemSize));
            // The code text is written unchanged; one that is not all digits reads back as a slot
            // that does not count.
            out.shortStr(slot->CodeText, kCodeTextCapacity);
            out.u8(static_cast<std::uint8_t>(slot->Items.size()));
            for (const auto& item : slot->Items) {
                out.shortStr(item.Pid, kKeyPidCapacity);
                out.u8(item.KeyNumber);
                for (std::int32_t param : item.Params)
                    out.i32(param);
            }
        }
    }
    out.patchLE<std::uint32_t>(kKeysDbLengthOffset, static_cast<std::uint32_t>(out.size()));
    return out.take();
}

bool SaveRemoteDb(const QString& FileName, const CodeCatalogue& Db) {
    // True only when the compressed image was written.
    return platform::WriteFileBytes(FileName, platform::DeflateZlib(BuildRemoteDbImage(Db))).ok();
}

bool SaveKeysDb(const QString& FileName, const KeyDatabaseContent& Content) {
    return platform::WriteFileBytes(FileName, platform::DeflateZlib(BuildKeysDbImage(Content))).ok();
}
