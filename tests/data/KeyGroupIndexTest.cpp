// The key-group index: the first block of each code number, as the image walk
// finds it, and the program's index following the key database image.
#include "data/KeyGroupIndex.h"

#include "platform/Zlib.h"
#include "support/FakeMessageService.h"
#include "support/KeptKeyDatabase.h"

#include <gtest/gtest.h>

namespace {

LibraryKey Key(std::uint8_t number, std::int32_t value) {
    LibraryKey key;
    key.Pid = "PID0001";
    key.KeyNumber = number;
    key.Params[0] = value;
    return key;
}

StoredKeyBlock Block(std::string codeText, std::vector<LibraryKey> items) {
    return {std::move(codeText), std::move(items)};
}

// Code 0 behind an empty slot, code 7 twice (the second block differs), a
// block whose code text is no number, code 5 first without keys, then with.
KeyDatabaseContent Duplicates() {
    KeyDatabaseContent content;
    content.Groups.resize(2);
    content.Groups[0].Slots = {std::nullopt, Block("7", {Key(0, 1)}), Block("1a", {Key(0, 9)}),
                               Block("5", {})};
    content.Groups[1].Slots = {Block("0", {Key(0, 2)}), Block("7", {Key(0, 3)}), std::nullopt,
                               Block("5", {Key(1, 4)}), Block("00012", {Key(2, 5)})};
    return content;
}

TEST(KeyGroupIndex, FindsTheFirstBlockOfEachCodeNumberAsTheImageWalkDoes) {
    const platform::Bytes image = BuildKeysDbImage(Duplicates());
    const KeyGroupIndex index(image);
    EXPECT_EQ(index.BlockCount(), 4u); // 7, 5, 0, 12
    for (const std::int32_t code : {0, 5, 7, 12, 1, -1, 99999, 100000}) {
        std::vector<LibraryKey> walked;
        FindKeyItems(image, code, walked);
        const LibraryKeyBlock* block = index.Find(code);
        ASSERT_EQ(block != nullptr, code == 0 || code == 5 || code == 7 || code == 12) << code;
        if (block) {
            EXPECT_EQ(block->Code, code);
            EXPECT_EQ(block->Items, walked) << code;
        }
    }
    // An empty slot is no block of code 0, and the first block of 5 has no keys.
    EXPECT_EQ(index.Find(0)->Items, std::vector<LibraryKey>{Key(0, 2)});
    EXPECT_TRUE(index.Find(5)->Items.empty());
    EXPECT_EQ(index.Find(7)->Items, std::vector<LibraryKey>{Key(0, 1)});
}

TEST(KeyGroupIndex, ADamagedImageGivesNoBlocksAndIsReported) {
    platform::Bytes image = BuildKeysDbImage(Duplicates());
    image.resize(image.size() - 3);
    testsupport::FakeMessageService messages;
    const KeyGroupIndex index(image);
    EXPECT_EQ(index.BlockCount(), 0u);
    EXPECT_EQ(index.Find(7), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("sys file keysdb:error!"));
    EXPECT_EQ(KeyGroupIndex(platform::Bytes{}).BlockCount(), 0u);
}

TEST(KeyGroupIndex, TheProgramsIndexIsBuiltAgainWhenTheImageIsReplaced) {
    const testsupport::KeptKeyDatabase kept;

    KeyDatabaseContent first;
    first.Groups.resize(1);
    first.Groups[0].Slots = {Block("3", {Key(0, 30)})};
    ASSERT_EQ(LoadKeysDbBytes(CodeNumberList, platform::DeflateZlib(BuildKeysDbImage(first), 1), KeyDbImage),
              kKeysDbLoaded);
    const std::uint64_t generation = KeyDbGeneration();
    ASSERT_NE(CurrentKeyGroups().Find(3), nullptr);
    EXPECT_EQ(CurrentKeyGroups().Find(3)->Items[0].Params[0], 30);

    // Loading into a scratch image leaves the program's index alone.
    std::vector<std::int32_t> scratchCodes;
    platform::Bytes scratch;
    ASSERT_EQ(
        LoadKeysDbBytes(scratchCodes, platform::DeflateZlib(BuildKeysDbImage(Duplicates()), 1), scratch),
        kKeysDbLoaded);
    EXPECT_EQ(KeyDbGeneration(), generation);

    KeyDatabaseContent second;
    second.Groups.resize(1);
    second.Groups[0].Slots = {Block("4", {Key(0, 40)}), Block("3", {Key(0, 31)})};
    ASSERT_EQ(LoadKeysDbBytes(CodeNumberList, platform::DeflateZlib(BuildKeysDbImage(second), 1), KeyDbImage),
              kKeysDbLoaded);
    EXPECT_GT(KeyDbGeneration(), generation);
    EXPECT_EQ(CurrentKeyGroups().Find(3)->Items[0].Params[0], 31);
    EXPECT_NE(CurrentKeyGroups().Find(4), nullptr);

    // An image assigned by hand counts once its owner says so.
    KeyDbImage = BuildKeysDbImage(first);
    KeyDbImageReplaced();
    EXPECT_EQ(CurrentKeyGroups().Find(4), nullptr);
}

} // namespace
