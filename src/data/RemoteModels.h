#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The remote model list "data\model.mod": one fixed-size record per remote
// model that the program can set up, behind a 512-byte header that holds the
// number of records.

inline constexpr std::size_t kModelFileHeaderSize = 512;
inline constexpr std::size_t kModelRecordSize = 103860;
inline constexpr std::size_t kModelNameCapacity = 31;
inline constexpr std::size_t kModelKeyNameCapacity = 15;
inline constexpr std::size_t kModelPageNameCapacity = 15;
inline constexpr std::size_t kMaxModelKeys = 64;
inline constexpr std::size_t kMaxModelPages = 8;
inline constexpr std::size_t kMaxModelPictureLength = 102401;

// Page assignments of a model key with a meaning of their own; other values
// are the model's own.
inline constexpr std::uint8_t kPageAssignAllPages = 0xFF;
inline constexpr std::uint8_t kPageAssignMacro = 0xFE;

struct ModelKey {
    std::string Name;           // code page 936, at most 15 bytes
    std::uint8_t KeyCode = 0;   // the code the remote's chip uses for the key
    std::uint8_t KeyNumber = 0; // 1-based
    bool Hidden = false;        // not shown in the key table
    std::uint8_t PageAssign = 0;

    bool operator==(const ModelKey&) const = default;
};

struct RemoteModel {
    std::string Name; // code page 936, at most 31 bytes
    std::int32_t ModelId = 0;
    std::vector<ModelKey> Keys;         // at most 64
    std::vector<std::string> PageNames; // at most 8, each at most 15 bytes
    platform::Bytes Picture;            // JPEG bytes; empty = no picture
    bool IsUsb = false;                 // family 1, programmed over USB
    bool HasShift = false;              // the keys have a shift layer
    std::uint8_t SplitCount = 0;

    bool operator==(const RemoteModel&) const = default;
};

// The records of a model file image. Counts are clamped to what a record can
// hold; a header count that is negative or larger than the records present is
// cut to the records present, a short last record counting as zero-filled.
std::vector<RemoteModel> ParseModelFile(std::span<const std::uint8_t> data);

// Reads the model file at `path`; a missing or unreadable file gives an empty list.
std::vector<RemoteModel> LoadModelsFromFile(const QString& path);

// The models of AppPath + "data\model.mod"; none when the file is missing.
void LoadModels(std::vector<RemoteModel>& Models);

// Some model of "data\model.mod" has this id, whatever its family.
bool ModelIdExists(std::int32_t Id);

// The model file image of `models`, or nothing when a model does not fit its
// record (too many keys or pages, a picture above the record's limit).
std::optional<platform::Bytes> EncodeModelFile(const std::vector<RemoteModel>& models);

// Writes the model file; 0 = written, 1 = a model does not fit, 2 = write error.
int SaveModelFile(const QString& path, const std::vector<RemoteModel>& models);
