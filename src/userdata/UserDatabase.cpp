/*
 * Reads, writes and edits the user database, a header record followed by each entry record and
 * then that entry's key records. Reading goes through DatabaseBytes, either a memory span or a
 * file read in large pieces, into ReadMyDatabase. That function checks every count against the
 * bytes left and checks the header's length field against the real size. Writing builds the whole
 * image with RecordWriter, patches the file length last, and replaces the file through
 * SaveKeepingDamagedFile. The store and delete functions change the caller's list, save it, and
 * undo the change when the save fails.
 */
#include "userdata/UserDatabase.h"

#include "data/AppGlobals.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/FileBytes.h"
#include "platform/RandomAccessFile.h"
#include "platform/TextCodec.h"
#include "userdata/RecordCodec.h"
#include "userdata/SafeFileSave.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

// The global catalogue is defined here, but the functions in this file fill only the catalogue
// passed to them.
MyDatabaseCatalogue MyDatabaseIndex;

namespace {

constexpr std::size_t kMakerCapacity = 64;
constexpr std::string_view kMakerText = "Marvik Electronic";
// The reserved bytes at the end of an entry record are skipped on reading; on writing they stay
// zero because RecordWriter zeroes the whole record first.
constexpr std::size_t kEntryReserved = 64;
// The file length is an Int32 in the header: no user database is larger.
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;
// Ids are decimal text of at most five digits.
constexpr std::int64_t kLargestId = 99999;

// Index fields.
constexpr std::size_t kIndexDeviceCapacity = 8;
constexpr std::size_t kIndexModelCapacity = 48;
// Names a device page gives an entry.
constexpr std::size_t kPageDeviceCapacity = 8;
constexpr std::size_t kPageNameCapacity = 16;

// Texts are cut to their field capacity before they are stored, so the list holds what the file
// will hold.
std::string Cut(std::string_view text, std::size_t capacity) {
    return platform::CutCp936(text, capacity);
}

// ---- Reading ----

bool AllDigits(std::string_view text) {
    // An empty text is not all digits, so an empty id is replaced when read.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

MyDatabaseKey ReadKey(platform::ByteReader& input, bool& ok) {
    // Each key is read from its own fixed-size slice, so a short key record cannot spill into the
    // next one.
    RecordReader rec(input, kMyDbKeySize);
    MyDatabaseKey key;
    key.KeyNumber = rec.i32();
    key.KeyCode = rec.u8();
    key.Name = rec.text(kMyDbKeyNameCapacity);
    key.FormatIndex = rec.i32();
    key.Pid = rec.text(kMyDbPidCapacity);
    key.ProtocolName = rec.text(kMyDbProtocolNameCapacity);
    // A single byte lies between the protocol name and the parameters; WriteKey skips the same
    // byte.
    rec.skip(1);
    for (std::int64_t& value : key.Params)
        value = rec.i64();
    // The flag only ever goes from true to false, so one flag can collect the outcome of a whole
    // run of keys.
    ok = ok && rec.ok();
    return key;
}

// The body of the entry at `position`; its key count, or nothing when the
// body does not fit.
std::optional<std::size_t> ReadEntryBody(platform::ByteReader& input, std::size_t position,
                                         MyDatabaseEntry& entry) {
    RecordReader rec(input, kMyDbEntrySize);
    entry.Id = rec.text(kMyDbIdCapacity);
    entry.Device = rec.text(kMyDbDeviceCapacity);
    entry.Brand = rec.text(kMyDbNameCapacity);
    entry.Model = rec.text(kMyDbNameCapacity);
    // The key count is stored as one byte, so an entry in the file holds at most 255 keys.
    const std::uint8_t keyCount = rec.u8();
    entry.Origin = rec.u8();
    entry.StoredAt = rec.dayCount();
    rec.skip(kEntryReserved);
    if (!rec.ok())
        return std::nullopt;
    // An id that is not all digits becomes the entry's 0-based position: the third entry with id
    // "ab" becomes "2".
    if (!AllDigits(entry.Id))
        entry.Id = std::to_string(position);
    return keyCount;
}

// The bytes of a database in file order, from memory or from a file.
class DatabaseBytes {
public:
    virtual ~DatabaseBytes() = default;
    // The next `count` bytes, valid until the next call; nothing when they are
    // not all there.
    virtual std::optional<std::span<const std::uint8_t>> next(std::size_t count) = 0;
    // Skips `count` bytes. MemoryBytes reports false when they are not all there; FileInPieces
    // always reports true.
    virtual bool skip(std::uint64_t count) = 0;
};

class MemoryBytes final : public DatabaseBytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::span<const std::uint8_t>> next(std::size_t count) override {
        // Written as a subtraction so the comparison cannot overflow; position_ never passes the
        // span's size.
        if (count > bytes_.size() - position_)
            return std::nullopt;
        position_ += count;
        return bytes_.subspan(position_ - count, count);
    }
    bool skip(std::uint64_t count) override {
        if (count > bytes_.size() - position_)
            return false;
        position_ += static_cast<std::size_t>(count);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A file read a large piece at a time: a database of thousands of entries is
// read front to back, and a read of its own for every record cost more than
// the records' parsing.
class FileInPieces final : public DatabaseBytes {
public:
    // The piece is 262144 bytes (256 KiB).
    static constexpr std::size_t kPieceSize = 1u << 18;

    FileInPieces(platform::RandomAccessFile& file, std::uint64_t size) : file_(file), size_(size) {}

    std::optional<std::span<const std::uint8_t>> next(std::size_t count) override {
        // The file is touched only when the unused buffered bytes are fewer than asked for.
        if (count > buffer_.size() - used_ && !refill(count))
            return std::nullopt;
        used_ += count;
        // The span points into buffer_, which the next refill erases and resizes; that is why it
        // is valid only until the next call.
        return std::span<const std::uint8_t>(buffer_).subspan(used_ - count, count);
    }
    bool skip(std::uint64_t count) override {
        const std::size_t buffered = buffer_.size() - used_;
        if (count <= buffered) {
            used_ += static_cast<std::size_t>(count);
            return true;
        }
        // Past what is buffered: the next piece starts there.
        fileOffset_ += count - buffered;
        buffer_.clear();
        used_ = 0;
        return true;
    }

private:
    // Keeps the bytes not yet used and reads a piece after them, at least
    // `count` bytes in all.
    bool refill(std::size_t count) {
        // Moving the unused bytes to the front keeps a requested run in one contiguous span.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ = 0;
        const std::size_t kept = buffer_.size();
        // refill runs only when count exceeds the kept bytes, so the subtraction cannot wrap. For
        // example, with 100 kept and 40000 asked for, it reads up to a full piece, capped at what
        // the file has left.
        const std::size_t wanted = std::max(count - kept, kPieceSize);
        const std::size_t available =
            fileOffset_ < size_
                ? static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size_ - fileOffset_))
                : 0;
        // Reaching the end of the file before `count` bytes are in hand fails without a read.
        if (kept + available < count)
            return false;
        buffer_.resize(kept + available);
        // Only the new tail of the buffer is read; the kept bytes stay as they are.
        if (!file_.readAt(fileOffset_, std::span<std::uint8_t>(buffer_).subspan(kept)))
            return false;
        fileOffset_ += available;
        return true;
    }

    platform::RandomAccessFile& file_;
    const std::uint64_t size_;
    platform::Bytes buffer_;
    std::size_t used_ = 0;
    std::uint64_t fileOffset_ = 0;
};

// Reads a database of `size` bytes, its entries with their key records or
// (withKeys false) without them. The file must add up: its length field is
// its size, every count fits what follows and no byte is left over.
int ReadMyDatabase(std::uint64_t size, DatabaseBytes& input, bool withKeys, MyDatabaseItems& Items) {
    // Items is cleared first and assigned only at the end, so any failure leaves it empty.
    Items.clear();
    // Short input is caught before the read, and the header's size is subtracted safely below.
    const auto header = size < kMyDbHeaderSize ? std::nullopt : input.next(kMyDbHeaderSize);
    if (!header)
        return kMyDbDamaged;
    const auto entryCount = platform::GetLE<std::int32_t>(header->data() + kMyDbEntryCountOffset);
    const auto fileLength = platform::GetLE<std::int32_t>(header->data() + kMyDbFileLengthOffset);
    std::uint64_t offset = kMyDbHeaderSize;
    // The entry count is bounded by the bytes that follow before the list is allocated. Each entry
    // needs at least one entry record, so a large count in a small file is rejected before any
    // memory is taken.
    if (fileLength < 0 || static_cast<std::uint64_t>(fileLength) != size || entryCount < 0 ||
        static_cast<std::uint64_t>(entryCount) > (size - offset) / kMyDbEntrySize)
        return kMyDbDamaged;
    MyDatabaseItems entries(static_cast<std::size_t>(entryCount));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // offset tracks the position separately from the input, so every record and key run is
        // checked against `size` before it is read or skipped.
        const auto record = kMyDbEntrySize > size - offset ? std::nullopt : input.next(kMyDbEntrySize);
        if (!record)
            return kMyDbDamaged;
        platform::ByteReader body(*record);
        const std::optional<std::size_t> keyCount = ReadEntryBody(body, i, entries[i]);
        offset += kMyDbEntrySize;
        // The key records must fit the remaining bytes, whether they are then read or skipped.
        if (!keyCount || *keyCount * kMyDbKeySize > size - offset)
            return kMyDbDamaged;
        if (withKeys) {
            const auto keys = input.next(*keyCount * kMyDbKeySize);
            if (!keys)
                return kMyDbDamaged;
            platform::ByteReader keyRecords(*keys);
            bool ok = true;
            entries[i].Keys.reserve(*keyCount);
            for (std::size_t k = 0; k < *keyCount; ++k)
                entries[i].Keys.push_back(ReadKey(keyRecords, ok));
        } else if (!input.skip(*keyCount * kMyDbKeySize)) {
            return kMyDbDamaged;
        }
        offset += *keyCount * kMyDbKeySize;
    }
    // Leftover bytes after the last entry's keys also count as damage.
    if (offset != size)
        return kMyDbDamaged;
    Items = std::move(entries);
    return kMyDbLoaded;
}

// Reads the database file; a missing file is an empty database.
int LoadMyDatabaseFile(const QString& FileName, bool withKeys, MyDatabaseItems& Items) {
    Items.clear();
    platform::RandomAccessFile file;
    // A missing file loads as an empty database; a file that exists but will not open counts as
    // damaged.
    if (!file.open(FileName, platform::RandomAccessFile::Mode::Read))
        return file.missing() ? kMyDbLoaded : kMyDbDamaged;
    const std::uint64_t size = file.size();
    if (size > kMaxFileSize)
        return kMyDbDamaged;
    FileInPieces input(file, size);
    return ReadMyDatabase(size, input, withKeys, Items);
}

// ---- Writing ----

void WriteHeader(platform::ByteWriter& out, std::size_t entryCount, double savedAt) {
    RecordWriter rec(out, kMyDbHeaderSize);
    // The header fields are written in file order; the entry count and the file length land at the
    // offsets that ReadMyDatabase reads.
    rec.i32(1);
    rec.text(kMakerText, kMakerCapacity);
    rec.i32(0);
    rec.skip(8);
    rec.i32(static_cast<std::int32_t>(entryCount));
    rec.i32(0); // the file length, known at the end
    rec.dayCount(savedAt);
}

void WriteKey(platform::ByteWriter& out, const MyDatabaseKey& key) {
    RecordWriter rec(out, kMyDbKeySize);
    rec.i32(key.KeyNumber);
    rec.u8(key.KeyCode);
    rec.text(key.Name, kMyDbKeyNameCapacity);
    rec.i32(key.FormatIndex);
    rec.text(key.Pid, kMyDbPidCapacity);
    rec.text(key.ProtocolName, kMyDbProtocolNameCapacity);
    rec.skip(1);
    for (std::int64_t value : key.Params)
        rec.i64(value);
}

void WriteEntry(platform::ByteWriter& out, const MyDatabaseEntry& entry) {
    // The one-byte key count and the key records written after it use the same capped count, so
    // they always agree.
    const std::size_t keyCount = std::min(entry.Keys.size(), kMyDbMaxKeys);
    RecordWriter rec(out, kMyDbEntrySize);
    rec.text(entry.Id, kMyDbIdCapacity);
    rec.text(entry.Device, kMyDbDeviceCapacity);
    rec.text(entry.Brand, kMyDbNameCapacity);
    rec.text(entry.Model, kMyDbNameCapacity);
    rec.u8(static_cast<std::uint8_t>(keyCount));
    rec.u8(entry.Origin);
    rec.dayCount(entry.StoredAt);
    // The entry's RecordWriter appended its full record at construction, so these key records
    // follow the record even though `rec` is still in scope.
    for (std::size_t k = 0; k < keyCount; ++k)
        WriteKey(out, entry.Keys[k]);
}

// ---- Storing ----

// Keeps at most kMyDbMaxKeys keys; true when some were dropped.
bool CutKeys(std::vector<MyDatabaseKey>& keys) {
    if (keys.size() <= kMyDbMaxKeys)
        return false;
    keys.resize(kMyDbMaxKeys);
    return true;
}

// Saves Items as changed by an operation; when the save fails, `undo` puts
// them back as they were, so that the list always matches the file.
void SaveOrUndo(MyDatabaseItems& Items, MyDatabaseStore& result, const std::function<void()>& undo) {
    const platform::FileWriteResult saved = SaveMyDatabase(Items);
    // The result carries the save's outcome and error text whether or not the undo runs.
    result.Saved = saved.ok();
    result.Error = saved.error();
    if (!result.Saved)
        undo();
}

// Puts `entry`, with the names and keys it can hold, at Index (keeping the id
// there) or appends it with a new id, dated now; then saves.
MyDatabaseStore StoreEntry(int Index, MyDatabaseEntry entry, MyDatabaseItems& Items) {
    MyDatabaseStore result;
    // Keys beyond the limit are dropped and reported in KeysCut rather than silently lost.
    result.KeysCut = CutKeys(entry.Keys);
    entry.Device = Cut(entry.Device, kMyDbDeviceCapacity);
    entry.Brand = Cut(entry.Brand, kMyDbNameCapacity);
    entry.Model = Cut(entry.Model, kMyDbNameCapacity);
    // The date also decides how keys are later placed on a page: LoadMyDatabaseEntryToPage matches
    // keys by number only for entries dated after kMyDbKeyNumbersSince.
    entry.StoredAt = platform::CurrentDayCount();
    if (Index >= 0 && static_cast<std::size_t>(Index) < Items.size()) {
        MyDatabaseEntry& slot = Items[static_cast<std::size_t>(Index)];
        entry.Id = slot.Id;
        // The swap leaves the old entry in `entry`, so the undo only has to swap back. `slot`
        // stays valid because Items is not resized in this branch.
        std::swap(slot, entry);
        result.Index = Index;
        SaveOrUndo(Items, result, [&] { std::swap(slot, entry); });
    } else {
        // A new id may repair the ids of other entries; those are put back too.
        std::vector<std::string> ids;
        ids.reserve(Items.size());
        for (const MyDatabaseEntry& item : Items)
            ids.push_back(item.Id);
        entry.Id = NextMyDatabaseId(Items);
        Items.push_back(std::move(entry));
        result.Index = static_cast<int>(Items.size() - 1);
        // The undo removes the appended entry and restores every id as it was before
        // NextMyDatabaseId ran.
        SaveOrUndo(Items, result, [&] {
            Items.pop_back();
            for (std::size_t i = 0; i < ids.size(); ++i)
                Items[i].Id = std::move(ids[i]);
        });
    }
    return result;
}

MyDatabaseKey KeyOfColumnCode(const ColumnCode& code, std::string_view label) {
    MyDatabaseKey key;
    key.KeyNumber = code.KeyNumber;
    key.KeyCode = code.KeyCode;
    // Only the name is cut here; the other texts are cut when the key record is written.
    key.Name = Cut(label, kMyDbKeyNameCapacity);
    key.FormatIndex = code.FormatIndex;
    key.Pid = code.Pid;
    key.ProtocolName = code.ProtocolName;
    key.Params = code.Params;
    return key;
}

bool ValidPage(int page) {
    return page >= 0 && page < kCodeSetPages;
}

// The id's decimal value, 0 when it is not a number.
std::int64_t IdValue(std::string_view id) {
    // An id with blanks around it still parses. Text that is not a number counts as 0.
    return ParseInt32(TrimBlanks(id)).value_or(0);
}

} // namespace

QString MyDatabasePath() {
    return UserFilePath(u"data\\MyDatabase.dat");
}

int ReadMyDatabaseBytes(std::span<const std::uint8_t> Bytes, MyDatabaseItems& Items) {
    MemoryBytes input(Bytes);
    return ReadMyDatabase(Bytes.size(), input, true, Items);
}

int LoadMyDatabase(const QString& FileName, MyDatabaseItems& Items) {
    return LoadMyDatabaseFile(FileName, true, Items);
}

// Key records are skipped rather than parsed, so only entry records are read.
int LoadMyDatabaseEntries(const QString& FileName, MyDatabaseItems& Items) {
    return LoadMyDatabaseFile(FileName, false, Items);
}

platform::Bytes BuildMyDatabaseImage(const MyDatabaseItems& Items, double SavedAt) {
    platform::ByteWriter out;
    WriteHeader(out, Items.size(), SavedAt);
    for (const MyDatabaseEntry& entry : Items)
        WriteEntry(out, entry);
    // The length is known only after every record has been appended; loading then requires that it
    // equals the file's size.
    out.patchLE(kMyDbFileLengthOffset, static_cast<std::int32_t>(out.size()));
    return out.take();
}

platform::FileWriteResult SaveMyDatabaseFile(const QString& FileName, const MyDatabaseItems& Items) {
    const platform::Bytes image = BuildMyDatabaseImage(Items, platform::CurrentDayCount());
    // Key records take any bytes: a file whose entries add up loads whole.
    const auto loads = [](const QString& path) {
        MyDatabaseItems scratch;
        return LoadMyDatabaseEntries(path, scratch) == kMyDbLoaded;
    };
    // A file counts as valid when its entries, read without their keys, add up. A file larger than
    // the header's Int32 length field can describe counts as damaged.
    return SaveKeepingDamagedFile(FileName, image, loads, kMaxFileSize);
}

platform::FileWriteResult SaveMyDatabase(const MyDatabaseItems& Items) {
    return SaveMyDatabaseFile(MyDatabasePath(), Items);
}

std::string NextMyDatabaseId(MyDatabaseItems& Items) {
    std::int64_t largest = 0;
    for (MyDatabaseEntry& entry : Items) {
        // Ids that do not parse are set to "1" in the caller's list as a side effect; StoreEntry
        // saves the old ids before calling this.
        const std::optional<std::int32_t> value = ParseInt32(TrimBlanks(entry.Id));
        if (value)
            largest = std::max<std::int64_t>(largest, *value);
        else
            entry.Id = std::to_string(1); // not = "1", on which gcc 12 warns wrongly at -O3
    }
    // The usual case is one more than the largest id: ids 3 and 7 give "8".
    if (largest < kLargestId)
        return std::to_string(largest + 1);
    // The next number would not fit the id field and be cut into another id.
    std::set<std::int64_t> used;
    for (const MyDatabaseEntry& entry : Items)
        used.insert(IdValue(entry.Id));
    // The smallest positive value not yet in use: with 1, 2 and 4 to 99999 taken, the result is
    // "3".
    std::int64_t free = 1;
    while (used.count(free))
        ++free;
    return std::to_string(free);
}

MyDatabaseStore PutKeyListToMyDatabase(int Index, const std::vector<ColumnCode>& Keys, std::string_view Brand,
                                       std::string_view Model, std::string_view Device,
                                       MyDatabaseItems& Items) {
    MyDatabaseEntry entry;
    entry.Brand = Brand;
    entry.Model = Model;
    entry.Device = Device;
    entry.Origin = kMyDbFromLibrary;
    for (const ColumnCode& key : Keys)
        entry.Keys.push_back(KeyOfColumnCode(key, key.Caption));
    return StoreEntry(Index, std::move(entry), Items);
}

MyDatabaseStore PutPageToMyDatabase(const CodeSet& Info, int Page, int Index, MyDatabaseItems& Items) {
    // An invalid page stores nothing and saves nothing.
    if (!ValidPage(Page))
        return {};
    const auto p = static_cast<std::size_t>(Page);
    MyDatabaseEntry entry;
    // Page names are cut to the page's capacities here, then cut again to the entry capacities in
    // StoreEntry.
    entry.Device = Cut(Info.PageDevice[p], kPageDeviceCapacity);
    entry.Brand = Cut(Info.PageBrand[p], kPageNameCapacity);
    entry.Model = Cut(Info.PageModel[p], kPageNameCapacity);
    // A page status of 0 marks the entry as from the library; any other status marks it as made by
    // the user.
    entry.Origin = Info.PageStatus[p] == 0 ? kMyDbFromLibrary : kMyDbMadeByUser;
    const std::vector<ColumnCode>& page = Info.Keys[p];
    for (std::size_t c = 0; c < page.size(); ++c) {
        const ColumnCode& code = page[c];
        // A key without a caption is named by KeyCaption for its column index.
        const std::string label = code.Caption.empty() ? KeyCaption(Info, static_cast<int>(c)) : code.Caption;
        entry.Keys.push_back(KeyOfColumnCode(code, label));
    }
    return StoreEntry(Index, std::move(entry), Items);
}

MyDatabaseStore PutEntryToMyDatabase(int Index, const MyDatabaseEntry& Entry, MyDatabaseItems& Items) {
    MyDatabaseEntry entry = Entry;
    entry.Origin = kMyDbMadeByUser;
    return StoreEntry(Index, std::move(entry), Items);
}

MyDatabaseStore DeleteMyDatabaseEntry(int Index, MyDatabaseItems& Items) {
    MyDatabaseStore result;
    if (Index < 0 || static_cast<std::size_t>(Index) >= Items.size())
        return result;
    result.Index = Index;
    // The entry is moved out before the erase, so the undo can reinsert it at the same position.
    MyDatabaseEntry removed = std::move(Items[static_cast<std::size_t>(Index)]);
    Items.erase(Items.begin() + Index);
    SaveOrUndo(Items, result, [&] { Items.insert(Items.begin() + Index, std::move(removed)); });
    return result;
}

int FindMyDatabaseEntry(std::string_view Brand, std::string_view Device, std::string_view Model,
                        const MyDatabaseItems& Items) {
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const MyDatabaseEntry& entry = Items[i];
        // All three names are compared ignoring letter case, and the first match wins.
        if (EqualsIgnoringCase(entry.Device, Device) && EqualsIgnoringCase(entry.Brand, Brand) &&
            EqualsIgnoringCase(entry.Model, Model))
            return static_cast<int>(i);
    }
    return -1;
}

int FindPageInMyDatabase(const CodeSet& Info, int Page, const MyDatabaseItems& Items) {
    if (!ValidPage(Page))
        return -1;
    const auto p = static_cast<std::size_t>(Page);
    return FindMyDatabaseEntry(Info.PageBrand[p], Info.PageDevice[p], Info.PageModel[p], Items);
}

int FindMyDatabaseId(std::string_view Id) {
    MyDatabaseItems items;
    // The file is loaded fresh and a failed load is not checked. A damaged file yields an empty
    // list, and the result is then -1.
    LoadMyDatabase(MyDatabasePath(), items);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Id == Id)
            return static_cast<int>(i);
    return -1;
}

void LoadMyDatabaseEntryToPage(CodeSet& Info, int Index, int Page, const MyDatabaseItems& Items) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= Items.size() || !ValidPage(Page))
        return;
    const MyDatabaseEntry& entry = Items[static_cast<std::size_t>(Index)];
    // Keys of entries dated after kMyDbKeyNumbersSince are placed by their stored key number;
    // older entries are placed by their position in the list.
    const bool byNumber = entry.StoredAt > kMyDbKeyNumbersSince;
    std::vector<DecodedKey> decoded;
    for (std::size_t j = 0; j < entry.Keys.size(); ++j) {
        const MyDatabaseKey& key = entry.Keys[j];
        // A key whose PID is not in the protocol table is skipped. In positional placement `j`
        // still counts it, so the keys after it keep their columns.
        const int format = FindFormatByPid(TrimBlanks(key.Pid));
        if (format < 0)
            continue;
        DecodedKey d;
        d.Label = key.Name;
        d.FormatIndex = format;
        d.Params = key.Params;
        d.KeyNumber = byNumber ? key.KeyNumber : static_cast<std::int32_t>(j);
        decoded.push_back(std::move(d));
    }
    if (byNumber)
        ApplyDecodedKeysByNumber(Info, decoded, Page);
    else
        ApplyDecodedKeysByColumn(Info, decoded, Page);
    Info.PageStatus[static_cast<std::size_t>(Page)] = 1;
    Info.HistoryIndex = -1;
}

void BuildMyDatabaseIndex(const MyDatabaseItems& Items, MyDatabaseCatalogue& Index) {
    Index = {};
    // Names are compared exactly, letter case included, in their cut form.
    const auto positionOf = [](std::vector<std::string>& names, std::string name) {
        const auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return static_cast<std::size_t>(found - names.begin());
        names.push_back(std::move(name));
        return names.size() - 1;
    };
    std::vector<std::string> brands;
    std::vector<std::size_t> deviceOf(Items.size());
    std::vector<std::size_t> brandOf(Items.size());
    for (std::size_t i = 0; i < Items.size(); ++i) {
        deviceOf[i] = positionOf(Index.Devices, Cut(Items[i].Device, kIndexDeviceCapacity));
        brandOf[i] = positionOf(brands, Cut(Items[i].Brand, kBrandNameCapacity));
    }
    // Models are grouped by brand in first-seen order, and within a brand in entry order; each
    // brand records where its models start. For example, entries of brands A, B, A give models e0,
    // e2, e1, with A starting at 0 and B at 2.
    for (std::size_t b = 0; b < brands.size(); ++b) {
        Index.Brands.push_back({brands[b], static_cast<std::int32_t>(Index.Models.size())});
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (brandOf[i] != b)
                continue;
            MyDatabaseModel model;
            model.Brand = static_cast<std::int32_t>(b);
            model.Name = Cut(Items[i].Model, kIndexModelCapacity);
            model.Device = static_cast<std::int16_t>(deviceOf[i]);
            // The id value keeps only its low 16 bits, read as signed: 99999 becomes 34463 as
            // unsigned, then -31073.
            model.CodeNumber = static_cast<std::int16_t>(static_cast<std::uint16_t>(IdValue(Items[i].Id)));
            model.Entry = static_cast<std::int32_t>(i);
            Index.Models.push_back(std::move(model));
        }
    }
}

void LoadMyDatabaseIndex(MyDatabaseCatalogue& Index) {
    MyDatabaseItems items;
    // A failed load leaves the list empty, which gives an empty catalogue.
    LoadMyDatabaseEntries(MyDatabasePath(), items);
    BuildMyDatabaseIndex(items, Index);
}

void KeyDataToKeyList(const CodeSet& Info, int CodeIndex, std::vector<ColumnCode>& Keys,
                      std::string_view DeviceTypeName, const KeyPictureLookup* Pictures) {
    // With shift, every key has a second column, so the column count doubles.
    const int columns = static_cast<int>(Info.KeyCount) * (Info.HasShift ? 2 : 1);
    // Every column first gets a default key with no protocol, carrying its column's key number and
    // key code; library keys then overwrite the columns they match.
    Keys.assign(static_cast<std::size_t>(columns), ColumnCode{});
    for (int c = 0; c < columns; ++c) {
        ColumnCode& key = Keys[static_cast<std::size_t>(c)];
        key.FormatIndex = -1;
        key.KeyNumber = KeyNumberOfColumn(Info, c);
        key.KeyCode = static_cast<std::uint8_t>(KeyCodeOfColumn(Info, c));
    }
    std::vector<LibraryKey> items;
    // A CodeIndex out of range finds no library keys, so only the defaults remain.
    if (CodeIndex >= 0 && static_cast<std::size_t>(CodeIndex) < CodeNumberList.size())
        FindKeyItems(CodeNumberList[static_cast<std::size_t>(CodeIndex)], items);
    for (const LibraryKey& item : items) {
        const std::string_view pid = TrimBlanks(item.Pid);
        if (pid.empty())
            continue;
        const int column = ColumnOfKeyNumber(Info, item.KeyNumber);
        const int format = FindFormatByPid(pid);
        // Library keys that map to no column, or whose PID is not in the protocol table, are
        // skipped. A later key for the same column overwrites an earlier one.
        if (column < 0 || column >= columns || format < 0)
            continue;
        const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(format)].Tree.get();
        ColumnCode& key = Keys[static_cast<std::size_t>(column)];
        key.KeyNumber = item.KeyNumber;
        key.Pid = pid;
        key.ProtocolName =
            tree && tree->RootRecord() ? Cut(tree->RootRecord()->Name(), kKeyTextCapacity) : "";
        key.FormatIndex = format;
        // Only as many values as both the format and the key hold are copied; the rest stay zero.
        const int values = std::min(tree ? tree->ParamCount() : 0, kMyDbParamCount);
        for (int v = 0; v < values; ++v)
            key.Params[static_cast<std::size_t>(v)] =
                static_cast<std::uint32_t>(item.Params[static_cast<std::size_t>(v)]);
        key.Caption =
            Cut(KeyDisplayName(Info, DeviceTypeName, item.KeyNumber, column, Pictures), kKeyTextCapacity);
    }
}
