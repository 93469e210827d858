// The program's read-back decoding on images of the default models built by
// the program's builders: the head as the window sees it, and each outcome of
// decoding the pages.
#include "app/transfer/ProgramReadBackDecoder.h"
#include "app/transfer/ProgramImageBuilders.h"

#include "ImageFixtures.h"
#include "ReadBackCodeSets.h"
#include "data/ModelLoading.h"
#include "image/ClassicImage.h"
#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::ReadBackResult;
using imagetest::Bytes;

// One family under test: its model id, whether it is the USB family, and the byte of the read-back
// data that holds the test flag.
struct Family {
    std::int32_t id;
    bool usb;
    // Where the head says the pages are not to be decoded: the test flag.
    std::size_t testFlagAt;
};

class ProgramReadBackDecoderTest : public ::testing::Test {
protected:
    // Loads the family's model with every page's keys reset, which is the target that decode
    // fills. A failed load is reported, but the codes are still returned.
    CodeSet EmptyModel(const Family& family) const {
        CodeSet codes;
        EXPECT_TRUE(LoadRemoteModel(codes, library_.Models(), family.id, family.usb, false));
        for (int p = 0; p < codes.PageCount; ++p)
            ResetPageKeys(codes, p, true);
        return codes;
    }

    testsupport::ScopedFixtureLibrary library_;
    testsupport::FakeMessageService messages_;
    app::ProgramImageBuilders builders_;
    app::ProgramReadBackDecoder decoder_;
};

TEST_F(ProgramReadBackDecoderTest, HeadAndOutcomesOfRealImages) {
    ASSERT_TRUE(library_.Loaded());
    // Family 0's test flag sits at 8 + kHeadTestAt, family 1's at byte 10.
    for (const Family family : {Family{0x0A0A, false, 8 + kHeadTestAt}, Family{0x0A0B, true, 10}}) {
        SCOPED_TRACE(family.id);
        // The programmed set is built into ImageData by its family's builder, then wrapped as
        // read-back data; area receives the offset of the key code area.
        CodeSet written = readbacktest::ProgrammedCodeSet(library_.Models(), family.id);
        ASSERT_TRUE(family.usb ? builders_.buildFamily1Image(written) == app::Family1Build::Built
                               : builders_.buildFamily0Image(written));
        std::size_t area = 0;
        const Bytes data = family.usb ? imagetest::UsbReadBack(written.ImageData, area)
                                      : imagetest::ClassicReadBack(written.ImageData, area);
        // An offset of 0 is what the first case uses for an area that was not read, so the real
        // image must give a positive one.
        ASSERT_GT(area, 0u);

        const app::ReadBackHeadInfo head = decoder_.head(data, family.usb);
        EXPECT_TRUE(head.Complete);
        EXPECT_EQ(head.ModelId, family.id);
        EXPECT_EQ(head.NotCheckPassed, family.usb) << "only family 1 has the inverted id";
        EXPECT_TRUE(head.Decodable);
        // A head cut to 15 bytes for family 1, or to 39 for family 0, must not count as complete.
        EXPECT_FALSE(decoder_.head(std::span(data).first(family.usb ? 15 : 39), family.usb).Complete);

        CodeSet decoded = EmptyModel(family);
        // The untouched read-back decodes fully into a fresh empty model, and every written page
        // must come back with no differences.
        EXPECT_EQ(decoder_.decode(data, area, decoded), ReadBackResult::Decoded);
        for (int p = 0; p < written.PageCount; ++p)
            EXPECT_EQ(readbacktest::PageDifferences(written, decoded, p), "");

        struct Case {
            const char* name;
            std::function<void(Bytes&, std::size_t&)> edit;
            ReadBackResult result;
            bool pagesNamed; // the head's library pages are named
        };
        // Each case edits a copy of the data and of the offset and names the result it expects.
        // Example for the cut case: with 1000 bytes and the offset at 200, 600 bytes are kept.
        const Case cases[] = {
            {"key code area not read", [](Bytes&, std::size_t& offset) { offset = 0; },
             ReadBackResult::HeadOnly, true},
            {"a byte of the key code area changed",
             [](Bytes& d, std::size_t& offset) { d[offset + 3] ^= 0x10; }, ReadBackResult::Damaged, true},
            {"cut inside the key code area",
             [](Bytes& d, std::size_t& offset) { d.resize(offset + (d.size() - offset) / 2); },
             ReadBackResult::Damaged, true},
            {"key code area beyond the data", [](Bytes& d, std::size_t& offset) { offset = d.size() + 1; },
             ReadBackResult::Damaged, true},
            // Family 0 holds its page codes in the head; family 1 in the slot block after it.
            {"cut after the head", [](Bytes& d, std::size_t&) { d.resize(40); }, ReadBackResult::Damaged,
             !family.usb},
            {"test flag", [&family](Bytes& d, std::size_t&) { d[family.testFlagAt] = 1; },
             ReadBackResult::NotDecoded, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Every case starts from the unedited data and the real offset, so the edits never add
            // up.
            Bytes edited = data;
            std::size_t offset = area;
            c.edit(edited, offset);
            // A fresh empty model per case keeps one case's decoded codes out of the next.
            CodeSet codes = EmptyModel(family);
            EXPECT_EQ(decoder_.decode(edited, offset, codes), c.result);
            // The changed pages never hold a code that did not decode.
            EXPECT_EQ(readbacktest::HeadPagesOnly(written, codes, c.pagesNamed), "");
        }
    }
    // No message is shown over all the builds and decodes of both families.
    EXPECT_TRUE(messages_.shown.empty());
}

} // namespace
