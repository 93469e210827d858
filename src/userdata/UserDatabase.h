#pragma once

#include "data/CodeLibrary.h"
#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "platform/BinaryIO.h"
#include "platform/FileBytes.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The user database ("My Database"): the remotes the user saved, one entry per
// device code set with its device, brand and model names and a record for every
// key. It is the one file "data\MyDatabase.dat", read and written whole; every
// operation that changes it works on a list the caller loaded, changes it and
// saves the whole file.
//
// File layout (little-endian, texts code page 936 of a fixed capacity, date-times
// day counts; see RecordCodec.h):
//   header, 352 bytes: Int32 1, text[64] maker, Int32 0, 8 zero bytes,
//     Int32 entry count N at 81, Int32 file length at 85, date-time of the save
//     at 89, 255 reserved bytes;
//   N entries, each a body of 163 bytes followed by its K key records of 129:
//     body: text[5] id, text[16] device, text[32] brand, text[32] model, UInt8 K,
//       UInt8 origin, date-time stored, 64 reserved bytes;
//     key record: Int32 key number, UInt8 key code, text[12] name, Int32 format
//       index, text[8] protocol id, text[32] protocol name, 1 reserved byte,
//       8 x Int64 parameter values.

inline constexpr std::size_t kMyDbHeaderSize = 352;
inline constexpr std::size_t kMyDbEntrySize = 163;
inline constexpr std::size_t kMyDbKeySize = 129;
inline constexpr std::size_t kMyDbEntryCountOffset = 81;
inline constexpr std::size_t kMyDbFileLengthOffset = 85;
inline constexpr std::size_t kMyDbSavedAtOffset = 89;

inline constexpr std::size_t kMyDbIdCapacity = 5;
inline constexpr std::size_t kMyDbDeviceCapacity = 16;
inline constexpr std::size_t kMyDbNameCapacity = 32; // brand and model
inline constexpr std::size_t kMyDbKeyNameCapacity = 12;
inline constexpr std::size_t kMyDbPidCapacity = 8;
inline constexpr std::size_t kMyDbProtocolNameCapacity = 32;
inline constexpr int kMyDbParamCount = 8;

// The key count of an entry is one byte: no entry is written with more keys.
inline constexpr std::size_t kMyDbMaxKeys = 255;

// Entries stored after this day count (3 November 2011, 00:00) carry key
// numbers in their key records; older ones are matched to columns by position.
inline constexpr double kMyDbKeyNumbersSince = 40850.0;

// Result codes of LoadMyDatabase.
inline constexpr int kMyDbLoaded = 0;  // read, or no file (no entries)
inline constexpr int kMyDbDamaged = 1; // the file does not add up (no entries)

// Origin flags of an entry.
inline constexpr std::uint8_t kMyDbFromLibrary = 0; // the factory library or the share service
inline constexpr std::uint8_t kMyDbMadeByUser = 1;

// One key record.
struct MyDatabaseKey {
    std::int32_t KeyNumber = 0;
    std::uint8_t KeyCode = 0;
    std::string Name;
    std::int32_t FormatIndex = -1; // in the protocol table when stored; -1 = no code
    std::string Pid;               // "PID0045"; empty = no code
    std::string ProtocolName;
    std::array<std::int64_t, kMyDbParamCount> Params{};
    bool operator==(const MyDatabaseKey&) const = default;
};

// One entry; its key count is the number of its keys (at most kMyDbMaxKeys are
// written).
struct MyDatabaseEntry {
    std::string Id; // decimal text, unique within the file
    std::string Device;
    std::string Brand;
    std::string Model;
    std::uint8_t Origin = kMyDbFromLibrary;
    double StoredAt = 0; // day count
    std::vector<MyDatabaseKey> Keys;
    bool operator==(const MyDatabaseEntry&) const = default;
};

// The whole database in file order; an entry's position is its entry index.
using MyDatabaseItems = std::vector<MyDatabaseEntry>;

// A model of the index: one per entry.
struct MyDatabaseModel {
    std::int32_t Brand = 0; // index into the brands
    std::string Name;       // at most 48 bytes
    std::int16_t Device = 0;
    std::int16_t CodeNumber = 0; // the entry id's value, kept to 16 bits
    std::int32_t Entry = 0;      // entry index
    bool operator==(const MyDatabaseModel&) const = default;
};

// The index the code database browser shows: device names (8 bytes at most),
// brands (28 bytes at most, with the index of their first model) and models.
struct MyDatabaseCatalogue {
    std::vector<std::string> Devices;
    std::vector<CatalogueBrand> Brands;
    std::vector<MyDatabaseModel> Models;
};

// The index of the whole program, built at start-up and after each change.
extern MyDatabaseCatalogue MyDatabaseIndex;

// What a put or delete operation did. When the file could not be written the
// list is as it was before the operation and Error says why.
struct MyDatabaseStore {
    int Index = -1;       // the entry's position
    bool Saved = false;   // the file was written
    bool KeysCut = false; // more than kMyDbMaxKeys keys were given; the rest were dropped
    QString Error;        // why the file could not be written
    explicit operator bool() const { return Saved; }
};

// "data\MyDatabase.dat" in the user's folder.
QString MyDatabasePath();

// Reads the named file into Items. kMyDbLoaded also when the file does not
// exist; kMyDbDamaged, with Items empty, when it cannot be read or does not add
// up: its length differs from the header's (a file larger than its Int32
// length field can say is not read at all), a count asks for more than the
// file holds, or bytes are left over. Ids that are empty or not all digits
// become the entry's position. The file is read entry by entry, never whole.
int LoadMyDatabase(const QString& FileName, MyDatabaseItems& Items);
int ReadMyDatabaseBytes(std::span<const std::uint8_t> Bytes, MyDatabaseItems& Items);
// The same without the key records (every entry's Keys empty), for the index:
// only the entries' bodies are read. A file that loads this way loads whole.
int LoadMyDatabaseEntries(const QString& FileName, MyDatabaseItems& Items);

// The file's bytes for Items, saved at the day count SavedAt. Texts are cut to
// their fields, key lists to kMyDbMaxKeys.
platform::Bytes BuildMyDatabaseImage(const MyDatabaseItems& Items, double SavedAt);

// Writes Items as the whole file, atomically; a file there that does not load
// is first kept as "<name>.bad-<date-time>" and the user is told. The result
// says why nothing was written.
platform::FileWriteResult SaveMyDatabase(const MyDatabaseItems& Items);
platform::FileWriteResult SaveMyDatabaseFile(const QString& FileName, const MyDatabaseItems& Items);

// The id for a new entry: one more than the largest id. An entry whose id is
// not a number gets the id "1" in Items and is not counted. When the next
// number no longer fits the id field, the smallest free id is used.
std::string NextMyDatabaseId(MyDatabaseItems& Items);

// The put operations store an entry and save. A negative Index, or one past
// the entries, appends an entry with a new id; the Index of an entry replaces
// it and keeps its id. The entry gets the current date-time. Items changes
// only when the file was saved.

// A key list (origin: the library); labels are cut to 12 bytes.
MyDatabaseStore PutKeyListToMyDatabase(int Index, const std::vector<ColumnCode>& Keys, std::string_view Brand,
                                       std::string_view Model, std::string_view Device,
                                       MyDatabaseItems& Items);
// Device page Page of a code set, every column; origin: the library when the
// page's codes came from it, else the user.
MyDatabaseStore PutPageToMyDatabase(const CodeSet& Info, int Page, int Index, MyDatabaseItems& Items);
// A copy of an entry (origin: the user).
MyDatabaseStore PutEntryToMyDatabase(int Index, const MyDatabaseEntry& Entry, MyDatabaseItems& Items);

// Removes the entry at Index and saves. Not saved, with Items unchanged, for
// an Index outside the entries or when the file could not be written.
MyDatabaseStore DeleteMyDatabaseEntry(int Index, MyDatabaseItems& Items);

// The first entry with these names, letter case ignored; -1 when none.
int FindMyDatabaseEntry(std::string_view Brand, std::string_view Device, std::string_view Model,
                        const MyDatabaseItems& Items);
// FindMyDatabaseEntry with the names of device page Page.
int FindPageInMyDatabase(const CodeSet& Info, int Page, const MyDatabaseItems& Items);
// Loads the file and gives the position of the first entry whose id is Id
// exactly; -1 when none.
int FindMyDatabaseId(std::string_view Id);

// Puts entry Index on device page Page: each key record whose protocol id is in
// the protocol table, by key number (entries stored after
// kMyDbKeyNumbersSince) or by position. The page's source becomes 1 (my
// database) and the history index -1. Nothing happens for an Index or Page out
// of range.
void LoadMyDatabaseEntryToPage(CodeSet& Info, int Index, int Page, const MyDatabaseItems& Items);

// The index of Items; LoadMyDatabaseIndex loads the file's entries first.
void BuildMyDatabaseIndex(const MyDatabaseItems& Items, MyDatabaseCatalogue& Index);
void LoadMyDatabaseIndex(MyDatabaseCatalogue& Index);

// The key list of factory code CodeIndex (a position in CodeNumberList) for the
// model of Info: one key per key-table column, the library's keys placed by
// key number and labelled with KeyDisplayName in the layout DeviceTypeName.
void KeyDataToKeyList(const CodeSet& Info, int CodeIndex, std::vector<ColumnCode>& Keys,
                      std::string_view DeviceTypeName, const KeyPictureLookup* Pictures);
