#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The factory code library: the code list "remote.db" (device types, brands and
// their models with the code number each model uses) and the key database
// "keysData.rif" (per code number the keys with protocol id, key number and
// parameter values). Both files are single zlib streams of fixed-layout records;
// texts are code page 936 bytes.

// Field capacities of the stored records, in bytes.
inline constexpr std::size_t kDeviceTypeNameCapacity = 8;
inline constexpr std::size_t kBrandNameCapacity = 28;
inline constexpr std::size_t kCodeListModelNameCapacity = 48;
inline constexpr std::size_t kCodeTextCapacity = 5;
inline constexpr std::size_t kKeyPidCapacity = 8;
inline constexpr int kKeyParamCount = 8;

// Stored code numbers run from 0 to this value.
inline constexpr int kMaxCodeNumber = 9999;

// The about box counts the codes of the library from this base on.
inline constexpr int kCodeCountBase = 1161;

// Result codes of LoadRemoteDb.
inline constexpr int kRemoteDbLoaded = 0;
inline constexpr int kRemoteDbUnreadable = 1;     // missing or not inflatable
inline constexpr int kRemoteDbLengthMismatch = 2; // stored length differs from the inflated one
inline constexpr int kRemoteDbTruncated = 3;      // records run past the end of the stream

// Result codes of LoadKeysDb.
inline constexpr int kKeysDbLoaded = 0;
inline constexpr int kKeysDbInvalid = 1; // missing, not inflatable, wrong length or damaged

struct CatalogueBrand {
    std::string Name;            // up to kBrandNameCapacity bytes
    std::int32_t FirstModel = 0; // index of the brand's first model record
    bool operator==(const CatalogueBrand&) const = default;
};

struct CatalogueModel {
    std::int32_t Owner = -1;      // index of the owning brand record; negative = no owner
    std::string Name;             // up to kCodeListModelNameCapacity bytes
    std::uint16_t DeviceType = 0; // index into the device type names
    std::uint16_t CodeNumber = 0; // stored code number
    bool operator==(const CatalogueModel&) const = default;
};

// The code list in memory. SearchNames holds one entry per model once
// BuildSearchNames has run; the loader leaves it alone.
struct CodeCatalogue {
    std::vector<std::string> DeviceTypes;
    std::vector<CatalogueBrand> Brands;
    std::vector<CatalogueModel> Models;
    std::vector<std::string> SearchNames;
};

struct LibraryKey {
    std::string Pid; // protocol id, up to kKeyPidCapacity bytes
    std::uint8_t KeyNumber = 0;
    std::array<std::int32_t, kKeyParamCount> Params{};
    bool operator==(const LibraryKey&) const = default;
};

// One key block: its code number (-1 when the block's code text is not a valid
// number, 0 for an empty slot) and its items.
struct LibraryKeyBlock {
    std::int32_t Code = 0;
    std::vector<LibraryKey> Items;
    bool operator==(const LibraryKeyBlock&) const = default;
};

// The library loaded at start-up.
extern CodeCatalogue RemoteDb;
extern std::vector<std::int32_t> CodeNumberList; // stored code numbers of the key blocks with items
extern platform::Bytes KeyDbImage;
extern std::string IgnoreChars; // characters the model-name searches ignore

// Loads a code list into Db (device types, brands, models; search names are not
// touched). On failure the three arrays are left empty.
int LoadRemoteDb(const QString& FileName, CodeCatalogue& Db);
int LoadRemoteDbBytes(std::span<const std::uint8_t> Compressed, CodeCatalogue& Db);

// Inflates a key database into Image and lists the code numbers of all key
// blocks with items into Codes. Start-up passes the global image; a caller that
// only validates a file passes a scratch one, so the running library stays as
// it is. When the file inflates but is found wrong, Image keeps the inflated
// bytes and Codes is empty.
int LoadKeysDb(std::vector<std::int32_t>& Codes, const QString& FileName, platform::Bytes& Image);
int LoadKeysDbBytes(std::vector<std::int32_t>& Codes, std::span<const std::uint8_t> Compressed,
                    platform::Bytes& Image);

// The items of the first key block whose code number is Code. Items is left
// unchanged when no block matches or the image is empty; a damaged image is
// reported with an information box.
void FindKeyItems(const platform::Bytes& Image, std::int32_t Code, std::vector<LibraryKey>& Items);
void FindKeyItems(std::int32_t Code, std::vector<LibraryKey>& Items);

// Every key block slot of every group, in file order. A damaged image is
// reported with an information box and gives no groups.
void LoadKeyGroups(const platform::Bytes& Image, std::vector<LibraryKeyBlock>& Groups);
void LoadKeyGroups(std::vector<LibraryKeyBlock>& Groups);

// For each code number the first key block that holds it, in file order: the
// block FindKeyItems finds (a slot with a block whose code text is a number;
// empty slots and blocks without a number are passed over). A damaged image is
// reported as LoadKeyGroups reports it and gives no blocks.
void LoadFirstKeyBlocks(const platform::Bytes& Image, std::vector<LibraryKeyBlock>& Blocks);

// Counts the replacements of KeyDbImage, so that what is built from it knows
// when to build again: LoadKeysDb into KeyDbImage counts one, and a caller
// that assigns KeyDbImage itself calls KeyDbImageReplaced.
std::uint64_t KeyDbGeneration();
void KeyDbImageReplaced();

// Index of the first occurrence of stored code number N in CodeNumberList; -1 when absent.
int IndexOfCode(std::int32_t N);

// The CodeNumberList index of a displayed code typed by the user (device type
// digit and four digits); -1 when the text is no displayed code or the code is
// not in the list.
int FindCodeByText(const QString& Text);

// Stored code number to displayed code number and back.
int EncodeCodeNumber(int N);
int DecodeCodeNumber(int N);

// The device type digit shown in front of a displayed code.
char DigitChar(int N);

// A factory code as the user sees and types it: a digit followed by the
// displayed code number of stored number N (EncodeCodeNumber) written with at
// least four digits, leading zeros added. The digit is that of the device type
// (DigitChar) or one given.
std::string DisplayedCode(char Digit, int N);
std::string DisplayedCode(int DeviceType, int N);

// Names of device type I and brand I of RemoteDb; empty when I is out of range.
std::string DeviceTypeName(int I);
std::string BrandName(int I);

// Rebuilds the search names of Db: each model name upper-cased (letters a to z)
// without the characters of StripChars.
void BuildSearchNames(const std::string& StripChars, CodeCatalogue& Db);

// Number of model records in the run of brand Brand: the records from its first
// model on that share the first record's owner; 0 when there is none.
int ModelRunLength(const CodeCatalogue& Db, int Brand);

// The size of the code library shown by the about box.
int TotalCodeCount(const CodeCatalogue& Db);
int TotalCodeCount();

// ---- Writers, for the default library and for tests ----

// Content of a key database file: groups of key block slots. A slot without a
// block is an empty slot.
struct StoredKeyBlock {
    std::string CodeText; // up to kCodeTextCapacity bytes
    std::vector<LibraryKey> Items;
};
struct StoredKeyGroup {
    std::vector<std::optional<StoredKeyBlock>> Slots;
};
struct KeyDatabaseContent {
    bool HasKeyBlocks = true; // false writes groups without slots
    std::vector<StoredKeyGroup> Groups;
};

// The inflated file images. Texts are cut to their fields' capacities; more than
// 255 items in a block throw std::length_error.
platform::Bytes BuildRemoteDbImage(const CodeCatalogue& Db);
platform::Bytes BuildKeysDbImage(const KeyDatabaseContent& Content);

// Compresses an image and writes it to FileName; false when the file cannot be written.
bool SaveRemoteDb(const QString& FileName, const CodeCatalogue& Db);
bool SaveKeysDb(const QString& FileName, const KeyDatabaseContent& Content);
