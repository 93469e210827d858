// The program's image builders on the default models with fixture codes: both
// families' images of a default model fit their remote, the test packet has its
// head, and the family-1 work copy and pulse generator are gone after every build.
#include "app/transfer/ProgramImageBuilders.h"
#include "image/ImageSizeLimit.h"

#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const RemoteModel* ModelOf(const std::vector<RemoteModel>& models, std::int32_t id) {
    const auto found =
        std::find_if(models.begin(), models.end(), [id](const RemoteModel& m) { return m.ModelId == id; });
    return found == models.end() ? nullptr : &*found;
}

TEST(ProgramImageBuildersTest, DefaultModelsBuildImagesWithinTheirRemotesMemory) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    testsupport::FakeMessageService messages;
    app::ProgramImageBuilders builders;
    for (const std::int32_t id : {0x0A0A, 0x0A0B}) {
        SCOPED_TRACE(id);
        const RemoteModel* model = ModelOf(library.Models(), id);
        ASSERT_NE(model, nullptr);
        CodeSet codes = testsupport::DefaultModelWithCodes(library.Models(), *model);
        const bool built = codes.IsUsb ? builders.buildFamily1Image(codes) == app::Family1Build::Built
                                       : builders.buildFamily0Image(codes);
        ASSERT_TRUE(built);
        EXPECT_FALSE(builders.holdsGenerator());
        EXPECT_FALSE(codes.ImageData.empty());
        EXPECT_LE(codes.ImageData.size(), ImageSizeLimit(codes));
    }
    EXPECT_TRUE(messages.shown.empty());

    // A set without any code builds nothing and keeps no generator either.
    CodeSet empty = testsupport::DefaultModelWithCodes(library.Models(), *ModelOf(library.Models(), 0x0A0B));
    for (auto& page : empty.Keys)
        for (ColumnCode& key : page)
            key.FormatIndex = -1;
    empty.ImageData.clear();
    EXPECT_EQ(builders.buildFamily1Image(empty), app::Family1Build::Failed);
    EXPECT_FALSE(builders.holdsGenerator());
    EXPECT_TRUE(empty.ImageData.empty());

    // More pages than an image has room for: beyond its limits, which the
    // caller tells the user.
    CodeSet tooMany =
        testsupport::DefaultModelWithCodes(library.Models(), *ModelOf(library.Models(), 0x0A0B));
    tooMany.PageCount = 9;
    EXPECT_EQ(builders.buildFamily1Image(tooMany), app::Family1Build::BeyondLimits);
    EXPECT_FALSE(builders.holdsGenerator());
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ProgramImageBuildersTest, TestPacketOfAKeyAndOfNoFormat) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    const CodeSet codes =
        testsupport::DefaultModelWithCodes(library.Models(), *ModelOf(library.Models(), 0x0A0B));
    const auto coded = std::find_if(codes.Keys[0].begin(), codes.Keys[0].end(),
                                    [](const ColumnCode& key) { return key.FormatIndex >= 0; });
    ASSERT_NE(coded, codes.Keys[0].end());
    app::ProgramImageBuilders builders;
    app::KeyPacketRequest request;
    request.FormatIndex = coded->FormatIndex;
    request.Params = coded->Params;
    std::vector<std::uint8_t> packet;
    ASSERT_TRUE(builders.buildKeyPacket(request, packet));
    ASSERT_GE(packet.size(), 8u);
    EXPECT_EQ(packet[0], 0xAA);
    EXPECT_EQ(packet[1], 0xF1);
    EXPECT_EQ(packet[2], 0xFF);
    EXPECT_EQ(packet[5], 2); // the mode
    EXPECT_FALSE(builders.holdsGenerator());

    request.FormatIndex = static_cast<std::int32_t>(ProtocolTable.size());
    EXPECT_FALSE(builders.buildKeyPacket(request, packet));
    EXPECT_TRUE(packet.empty());
    EXPECT_FALSE(builders.holdsGenerator());
}

} // namespace
