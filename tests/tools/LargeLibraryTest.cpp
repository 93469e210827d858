// The large generated library: its files load through the program's loaders,
// hold what they are made to hold, and come out the same for the same seed.
#include "LargeLibrary.h"

#include "data/CodeLibrary.h"
#include "userdata/UserDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LargeLibrary, FullSizeFilesLoadThroughTheLoaders) {
    const tools::LargeLibrarySize size;
    const tools::LargeLibraryFiles files = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(42, size));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(tools::WriteLargeLibrary(files, folder.path()));
    const QDir dir(folder.path());

    CodeCatalogue db;
    ASSERT_EQ(LoadRemoteDb(dir.filePath(QStringLiteral("remote.db")), db), kRemoteDbLoaded);
    EXPECT_EQ(db.DeviceTypes.size(), 10u);
    EXPECT_EQ(db.Brands.size(), 10000u);
    EXPECT_EQ(db.Models.size(), 100000u);
    std::set<std::int32_t> firsts;
    std::set<std::string> upperNames, names;
    for (const CatalogueBrand& brand : db.Brands) {
        firsts.insert(brand.FirstModel);
        names.insert(brand.Name);
        std::string upper = brand.Name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        upperNames.insert(upper);
    }
    EXPECT_LT(firsts.size(), 9500u);            // aliases share their first model
    EXPECT_LT(upperNames.size(), names.size()); // some names differ only in case

    std::vector<std::int32_t> codes;
    platform::Bytes image;
    ASSERT_EQ(LoadKeysDb(codes, dir.filePath(QStringLiteral("keysData.rif")), image), kKeysDbLoaded);
    EXPECT_EQ(codes.size(), 10000u);
    std::vector<LibraryKey> keys;
    FindKeyItems(image, 9999, keys);
    EXPECT_GE(keys.size(), 38u);
    EXPECT_LE(keys.size(), 42u);

    MyDatabaseItems items;
    ASSERT_EQ(LoadMyDatabase(dir.filePath(QStringLiteral("MyDatabase.dat")), items), kMyDbLoaded);
    ASSERT_EQ(items.size(), 2000u);
    EXPECT_EQ(items.back().Keys.size(), 60u);
}

TEST(LargeLibrary, TheSameSeedGivesTheSameBytes) {
    // A tenth of the full size takes every path of the generator.
    const tools::LargeLibrarySize size{
        .brands = 1000, .models = 10000, .keyBlocks = 1000, .userEntries = 200};
    const auto first = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(42, size));
    const auto again = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(42, size));
    EXPECT_EQ(again.remoteDb, first.remoteDb);
    EXPECT_EQ(again.keysData, first.keysData);
    EXPECT_EQ(again.myDatabase, first.myDatabase);
    const auto other = tools::EncodeLargeLibrary(tools::GenerateLargeLibrary(43, size));
    EXPECT_NE(other.remoteDb, first.remoteDb);
    EXPECT_NE(other.keysData, first.keysData);
    EXPECT_NE(other.myDatabase, first.myDatabase);
}

} // namespace
