/*
 * Writes the generated library (seed 1) to a temporary folder and loads its three files back
 * through the program's loaders. It then builds the search names and the user database index; the
 * folder is removed when the function returns.
 */
#include "LoadedLargeLibrary.h"

#include "LargeLibrary.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <stdexcept>
#include <vector>

LoadedLargeLibrary LoadLargeLibrary(const std::string& ignored) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    if (!tools::WriteLargeLibrary(tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(1)), folder.path()))
        throw std::runtime_error("the large library could not be written");
    LoadedLargeLibrary loaded;
    // The key codes and image are loaded only to check that the keys file loads; they are then
    // dropped.
    std::vector<std::int32_t> codes;
    platform::Bytes image;
    MyDatabaseItems items;
    if (LoadRemoteDb(dir.filePath(QStringLiteral("remote.db")), loaded.factory) != kRemoteDbLoaded ||
        LoadKeysDb(codes, dir.filePath(QStringLiteral("keysData.rif")), image) != kKeysDbLoaded ||
        LoadMyDatabase(dir.filePath(QStringLiteral("MyDatabase.dat")), items) != kMyDbLoaded)
        throw std::runtime_error("the large library does not load");
    BuildSearchNames(ignored, loaded.factory);
    BuildMyDatabaseIndex(items, loaded.myDatabase);
    return loaded;
}
