#pragma once

#include "data/CodeLibrary.h"
#include "platform/BinaryIO.h"
#include "userdata/UserDatabase.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

// A code library of realistic size made from a seed: device types, brands with
// aliases (brands that share their first model), brands whose names differ
// only in letter case, models with separators, lower-case and Chinese names,
// a key database with one key block per code number, and a user database. The
// same seed and size always give the same bytes.
namespace tools {

struct LargeLibrarySize {
    int deviceTypes = 10;
    int brands = 10000;
    int models = 100000;
    int keyBlocks = 10000; // code numbers 0 .. keyBlocks - 1, at most 10000
    int keysPerBlock = 40; // about: each block has two more or fewer
    int userEntries = 2000;
    int userKeys = 60;
};

struct LargeLibrary {
    CodeCatalogue codeList; // without search names
    KeyDatabaseContent keyDatabase;
    MyDatabaseItems myDatabase;
};

LargeLibrary GenerateLargeLibrary(std::uint64_t seed, const LargeLibrarySize& size = {});

// The protocols of the generated keys: protocol id, name and parameter count.
// A user database key's format index is its position here.
struct LargeLibraryProtocol {
    std::string_view pid;
    std::string_view name;
    int params;
};
std::span<const LargeLibraryProtocol> LargeLibraryProtocols();

// The files as written: "remote.db" and "keysData.rif" compressed, and
// "MyDatabase.dat" with a fixed save date.
struct LargeLibraryFiles {
    platform::Bytes remoteDb;
    platform::Bytes keysData;
    platform::Bytes myDatabase;
};
LargeLibraryFiles EncodeLargeLibrary(const LargeLibrary& library);

// Writes the three files into Folder; false when one cannot be written.
bool WriteLargeLibrary(const LargeLibraryFiles& files, const QString& folder);

} // namespace tools
