/*
 * Tests writing protocol libraries with WriteProtocolLibrary and reading them back with the system
 * and user loaders, plus the per-format blob, clone and tree-copy helpers. Libraries are built in
 * memory from FormatBuilder trees, written into a temporary directory and loaded into a
 * LibraryFormat table. The system loader replaces the table and compares the header's check value;
 * the user loader appends and does not compare it. Damaged files are made by inflating a good
 * library and changing bytes. Where only one fault is wanted, length and check value are resealed
 * before compressing again.
 */
#include "data/ProtocolLibrary.h"

#include "data/LibraryCipher.h"
#include "platform/Zlib.h"
#include "support/FormatBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::FormatBuilder;

// Offsets inside the inflated library stream.
constexpr std::size_t kCountAt = 4;
// The library name is stored as a short string; Reseal reads it back with ProtocolLibNameCapacity
// to recompute the check value.
constexpr std::size_t kNameAt = 8;
// A 64-bit length that must equal the inflated stream's size; one byte more is refused by both
// loaders.
constexpr std::size_t kLengthAt = 48;
// A 32-bit value from LibraryCheckValue over count, ProtocolLibMagic, name and length; only the
// system loader compares it.
constexpr std::size_t kCheckAt = 72;

// Builds a root with one frame of four parts (a fixed lead, an 8-bit parameter field, a field that
// is the inverse of part 2, and a fixed trailer), so the tree has six nodes.
FormatTree NecLike(std::string_view pid) {
    return FormatBuilder()
        .Pid(pid)
        .Name("NEC-like")
        .Carrier(38000)
        .Unit(564)
        .Symbols({"1,-1", "1,-3"})
        .LsbFirst()
        .Frame(1)
        .Period(108000)
        .Fixed(1, "9024,-4512")
        .Field(2, 8)
        .Param()
        .Field(3, 8)
        .InverseOfPart(2)
        .Fixed(4, "564,-x")
        .Build();
}

// Symbols that begin with a space and a code field first: the format has a lead space.
FormatTree SpaceFirst(std::string_view pid) {
    // For this format the loader sets MarkFirst 0, HasLeadSpace and a negative LeadSpace, unlike
    // the NEC-like format, as the system library test checks.
    return FormatBuilder()
        .Pid(pid)
        .Carrier(36000)
        .Unit(889)
        .Symbols({"1,-1", "-1,1"})
        .Frame(1)
        .Repeat()
        .Field(1, 1)
        .Value(1)
        .Field(2, 6)
        .Param()
        .Build();
}

// Two frames of three parts each.
FormatTree TwoByThree() {
    // The root, two frames and six parts give nine nodes. Part 2's value 0x5A is what the clone
    // test checks stays in the source after the copy changes.
    return FormatBuilder()
        .Pid("PID0777")
        .Name("two by three")
        .Carrier(40000)
        .Unit(500)
        .Symbols({"1,-1", "1,-2"})
        .Frame(1)
        .Period(50000)
        .Fixed(1, "4000,-2000")
        .Field(2, 8)
        .Param()
        .Value(0x5A)
        .Fixed(3, "500,-x")
        .Frame(2)
        .Repeat()
        .Fixed(4, "4000,-1000|3000,-1000")
        .Field(5, 8)
        .SameAsPart(2)
        .Fixed(6, "500,-x")
        .Build();
}

// The directory fields get fixed values so each loader's copy can be compared. The user loader
// keeps EntryValue1 but clears the texts and replaces the class and source number.
StoredFormat LibFormat(FormatTree tree, std::uint8_t formatClass = 0, std::string chip = "CHIP") {
    StoredFormat format;
    format.Tree = std::move(tree);
    format.Entry.ChipName = std::move(chip);
    format.Entry.EntryText = "entry text";
    format.Entry.SelectorFlag = "1";
    format.Entry.EntryValue1 = 11;
    format.Entry.EntryValue2 = 22;
    format.Entry.FormatClass = formatClass;
    format.SourceNumber = 1234;
    return format;
}

// Two formats with classes 0 and 2, in this order, so table index 1 holds PID0045.
std::vector<StoredFormat> TwoFormats() {
    std::vector<StoredFormat> formats;
    formats.push_back(LibFormat(NecLike("PID0295"), 0));
    formats.push_back(LibFormat(SpaceFirst("PID0045"), 2));
    return formats;
}

platform::Bytes Inflate(const platform::Bytes& file) {
    platform::Bytes inflated;
    // A failed inflate fails the calling test, but the buffer is still returned.
    EXPECT_EQ(platform::InflateZlib(file, inflated), platform::InflateResult::Ok);
    return inflated;
}

platform::Bytes LibraryBytes(const std::vector<StoredFormat>& formats, std::string_view name = "test lib",
                             bool withCheck = true) {
    platform::Bytes bytes;
    EXPECT_TRUE(WriteProtocolLibrary(name, withCheck, formats, bytes));
    return bytes;
}

// Compresses an inflated stream after a change, with the header's length and
// check value made right again, so that only the intended fault remains.
platform::Bytes Reseal(platform::Bytes inflated) {
    // The length is written first because the check value covers it. Count and name are then read
    // from the changed stream, so a changed count still gets a matching check value.
    platform::PutLE<std::int64_t>(inflated.data() + kLengthAt, static_cast<std::int64_t>(inflated.size()));
    const auto count = platform::GetLE<std::int32_t>(inflated.data() + kCountAt);
    const std::string name = platform::GetShortStr(inflated.data() + kNameAt, ProtocolLibNameCapacity);
    platform::PutLE<std::int32_t>(
        inflated.data() + kCheckAt,
        LibraryCheckValue(count, ProtocolLibMagic, name, static_cast<std::int64_t>(inflated.size())));
    return platform::DeflateZlib(inflated);
}

class LibraryFileTest : public ::testing::Test {
protected:
    // The lookup test loads into the global ProtocolTable, so it is freed after every test to keep
    // tests apart.
    void TearDown() override { FreeProtocolLibrary(ProtocolTable); }

    QString Write(const platform::Bytes& bytes, const QString& name = "lib.lib") {
        const QString path = dir_.filePath(name);
        // The QFile closes when it leaves scope, so the bytes are written before the returned path
        // is loaded.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(LibraryFileTest, SystemLibraryLoadsWithItsDirectoryAndDerivedFields) {
    // Three default entries show that the system loader discards earlier contents; afterwards only
    // the two loaded formats remain.
    std::vector<LibraryFormat> table(3); // whatever was there goes
    ASSERT_EQ(LoadSystemProtocolLibrary(Write(LibraryBytes(TwoFormats())), table), LibLoaded);
    ASSERT_EQ(table.size(), 2u);

    const LibraryFormat& nec = table[0];
    EXPECT_EQ(nec.Tree->RootRecord()->ProtocolId(), "PID0295");
    EXPECT_EQ(nec.Tree->NodeCount(), 6);
    EXPECT_EQ(nec.FormatClass, 0);
    EXPECT_EQ(nec.ChipName, "CHIP");
    EXPECT_EQ(nec.EntryText, "entry text");
    EXPECT_EQ(nec.SelectorFlag, "1");
    EXPECT_EQ(nec.EntryValue1, 11u);
    EXPECT_EQ(nec.EntryValue2, 22u);
    EXPECT_EQ(nec.SourceNumber, 1234);
    EXPECT_EQ(nec.MarkFirst, 1);
    EXPECT_FALSE(nec.HasLeadSpace);
    EXPECT_EQ(nec.LeadSpace, 0);

    const LibraryFormat& rc5 = table[1];
    EXPECT_EQ(rc5.FormatClass, 2);
    EXPECT_EQ(rc5.MarkFirst, 0);
    EXPECT_TRUE(rc5.HasLeadSpace);
    EXPECT_EQ(rc5.LeadSpace, -8890);
}

TEST_F(LibraryFileTest, UserLibraryAppendsAsClassZeroWithoutDirectoryTexts) {
    std::vector<LibraryFormat> table;
    ASSERT_EQ(LoadSystemProtocolLibrary(Write(LibraryBytes(TwoFormats()), "sys.lib"), table), LibLoaded);
    std::vector<StoredFormat> user;
    user.push_back(LibFormat(NecLike("PID0901"), 3));
    user.push_back(LibFormat(NecLike("PID0902"), 4));
    // The user entries are stored as classes 3 and 4 with their own texts, yet they are appended
    // as class 0 with empty texts and with source numbers equal to their table positions, 2 and 3.
    ASSERT_EQ(LoadUserProtocolLibrary(Write(LibraryBytes(user, "mine", false), "user.lib"), table),
              LibLoaded);

    ASSERT_EQ(table.size(), 4u);
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(table[i].FormatClass, 0);
        EXPECT_EQ(table[i].SourceNumber, static_cast<std::int32_t>(i));
        EXPECT_TRUE(table[i].ChipName.empty());
        EXPECT_TRUE(table[i].EntryText.empty());
        EXPECT_TRUE(table[i].SelectorFlag.empty());
        EXPECT_EQ(table[i].EntryValue1, 11u);
    }
    EXPECT_EQ(table[3].Tree->RootRecord()->ProtocolId(), "PID0902");
}

TEST_F(LibraryFileTest, EmptyLibraryLoadsAndChangesNothingForTheUserLoader) {
    // An empty library is a valid file: the system loader leaves an empty table, and the user
    // loader adds nothing to the two loaded formats.
    const QString path = Write(LibraryBytes({}));
    std::vector<LibraryFormat> table(1);
    EXPECT_EQ(LoadSystemProtocolLibrary(path, table), LibLoaded);
    EXPECT_TRUE(table.empty());
    ASSERT_EQ(LoadSystemProtocolLibrary(Write(LibraryBytes(TwoFormats()), "sys.lib"), table), LibLoaded);
    EXPECT_EQ(LoadUserProtocolLibrary(path, table), LibLoaded);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(LibraryFileTest, BlanksAroundTheNameDoNotChangeTheCheckButAnotherNameDoes) {
    std::vector<LibraryFormat> table;
    // Leading and trailing blanks in the name do not change the check value, so this file loads.
    EXPECT_EQ(LoadSystemProtocolLibrary(Write(LibraryBytes(TwoFormats(), "  spaced name\t")), table),
              LibLoaded);

    // Same length, other letters, check value left as written for the old name.
    platform::Bytes inflated = Inflate(LibraryBytes(TwoFormats(), "name A"));
    // One letter of the stored name changes and the stream is compressed without Reseal, so the
    // check value still belongs to "name A". The system loader refuses the file and clears the
    // table.
    inflated[kNameAt + 6] = 'B';
    EXPECT_EQ(LoadSystemProtocolLibrary(Write(platform::DeflateZlib(inflated)), table), LibBadContent);
    EXPECT_TRUE(table.empty());
    // The user loader computes no check value.
    EXPECT_EQ(LoadUserProtocolLibrary(Write(platform::DeflateZlib(inflated)), table), LibLoaded);
}

// Maker of one damaged file, with the result each loader must return for it.
struct DamagedFile {
    const char* what;
    std::function<platform::Bytes()> make;
    std::int16_t systemResult;
    std::int16_t userResult;
};

// Every fault, read by both loaders: the system loader ends with an empty
// table, the user loader leaves the table as it was.
TEST_F(LibraryFileTest, DamagedFilesGiveTheirResultAndLeaveTheTableAsTheLoaderPromises) {
    const platform::Bytes good = LibraryBytes(TwoFormats());
    const platform::Bytes inflated = Inflate(good);
    // The directory follows the header, one entry per format; the first entry starts with the
    // first blob's 16-bit length.
    const std::size_t directoryEnd = ProtocolLibHeaderSize + 2 * ProtocolLibEntrySize;
    const std::size_t firstBlobLength =
        platform::GetLE<std::uint16_t>(inflated.data() + ProtocolLibHeaderSize);

    const std::vector<DamagedFile> cases = {
        {"not zlib", [] { return platform::Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}; }, LibMissing,
         LibMissing},
        {"empty file", [] { return platform::Bytes{}; }, LibMissing, LibMissing},
        {"wrong magic",
         [&] {
             auto b = inflated;
             // Reseal keeps length and check value right, so only the magic is wrong.
             b[0] = 0xFD;
             return Reseal(b);
         },
         LibBadMagic, LibBadMagic},
        {"stream shorter than the magic",
         [] {
             // Two bytes cannot hold the magic; this is reported as LibBadMagic rather than
             // LibBadContent.
             return platform::DeflateZlib(platform::Bytes{0xFE, 0xFF});
         },
         LibBadMagic, LibBadMagic},
        {"header shorter than 80 bytes",
         [&] { return platform::DeflateZlib(platform::Bytes(inflated.begin(), inflated.begin() + 40)); },
         LibBadContent, LibBadContent},
        {"length one byte more than the stream",
         [&] {
             auto b = inflated;
             // The user loader ignores the check value, so its LibBadContent here comes from the
             // length alone.
             platform::PutLE<std::int64_t>(b.data() + kLengthAt, static_cast<std::int64_t>(b.size()) + 1);
             return platform::DeflateZlib(b);
         },
         LibBadContent, LibBadContent},
        {"wrong check value",
         [&] {
             auto b = inflated;
             // Flipping one bit of the check value is the only fault, and the user loader loads
             // such a file.
             b[kCheckAt] ^= 0x01;
             return platform::DeflateZlib(b);
         },
         LibBadContent, LibLoaded},
        {"negative count",
         [&] {
             auto b = inflated;
             platform::PutLE<std::int32_t>(b.data() + kCountAt, -1);
             return Reseal(b);
         },
         LibBadContent, LibBadContent},
        {"count beyond the directory",
         [&] {
             auto b = inflated;
             // A count of 1000 needs far more directory entries than the stream holds.
             platform::PutLE<std::int32_t>(b.data() + kCountAt, 1000);
             return Reseal(b);
         },
         LibBadContent, LibBadContent},
        {"directory cut short",
         [&] { return Reseal(platform::Bytes(inflated.begin(), inflated.begin() + directoryEnd - 10)); },
         LibBadContent, LibBadContent},
        {"last blob cut short", [&] { return Reseal(platform::Bytes(inflated.begin(), inflated.end() - 1)); },
         LibBadContent, LibBadContent},
        {"blob length past the end",
         [&] {
             auto b = inflated;
             // Writes 0xFFFF as the second directory entry's length, more than remains after the
             // first blob.
             platform::PutLE<std::uint16_t>(b.data() + ProtocolLibHeaderSize + ProtocolLibEntrySize, 0xFFFF);
             return Reseal(b);
         },
         LibBadContent, LibBadContent},
        {"tree text asks for more records than the blob holds",
         [&] {
             // The first blob loses its last part record; its text still lists the part.
             auto b = inflated;
             // Removes one 136-byte part record from the first blob and shortens its stored length
             // to match, so only the text still names the lost part. The erased bytes end where
             // the first blob ends: 4 bytes past directoryEnd plus the blob's length.
             platform::PutLE<std::uint16_t>(b.data() + ProtocolLibHeaderSize,
                                            static_cast<std::uint16_t>(firstBlobLength - 136));
             const auto blobStart =
                 b.begin() + static_cast<std::ptrdiff_t>(directoryEnd + 4 + firstBlobLength - 136);
             b.erase(blobStart, blobStart + 136);
             return Reseal(b);
         },
         LibBadContent, LibBadContent},
    };
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(c.make());
        std::vector<LibraryFormat> table;
        // Each case starts from a loaded two-format table, so the result shows whether the failed
        // load emptied it.
        ASSERT_EQ(LoadSystemProtocolLibrary(Write(good, "good.lib"), table), LibLoaded);
        EXPECT_EQ(LoadSystemProtocolLibrary(path, table), c.systemResult);
        EXPECT_EQ(table.empty(), c.systemResult != LibLoaded);

        ASSERT_EQ(LoadSystemProtocolLibrary(Write(good, "good.lib"), table), LibLoaded);
        EXPECT_EQ(LoadUserProtocolLibrary(path, table), c.userResult);
        // A successful user load appends the damaged file's two formats to the two already loaded,
        // giving four.
        EXPECT_EQ(table.size(), c.userResult == LibLoaded ? 4u : 2u);
    }
    std::vector<LibraryFormat> table(2);
    // A missing file gives LibMissing, and the system loader still empties the table.
    EXPECT_EQ(LoadSystemProtocolLibrary(dir_.filePath("missing.lib"), table), LibMissing);
    EXPECT_TRUE(table.empty());
    ASSERT_EQ(LoadSystemProtocolLibrary(Write(good, "good.lib"), table), LibLoaded);
    EXPECT_EQ(LoadUserProtocolLibrary(dir_.filePath("missing.lib"), table), LibMissing);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(LibraryFileTest, FindFormatByPidReturnsTheFirstMatchWithoutRegardToCase) {
    EXPECT_EQ(FindFormatByPid("PID0045"), -1); // empty table
    ASSERT_EQ(LoadSystemProtocolLibrary(Write(LibraryBytes(TwoFormats()), "sys.lib"), ProtocolTable),
              LibLoaded);
    std::vector<StoredFormat> user;
    user.push_back(LibFormat(NecLike("PID0045")));
    user.push_back(LibFormat(NecLike("PID0901")));
    ASSERT_EQ(LoadUserProtocolLibrary(Write(LibraryBytes(user, "u", false), "user.lib"), ProtocolTable),
              LibLoaded);

    // PID0045 is in the system library (index 1) and in the user library (index 2). The first
    // match, 1, is returned, and lower case finds it too.
    EXPECT_EQ(FindFormatByPid("PID0045"), 1);
    EXPECT_EQ(FindFormatByPid("pid0045"), 1);
    EXPECT_EQ(FindFormatByPid("PID0901"), 3);
    EXPECT_EQ(FindFormatByPid("PID0999"), -1);
    EXPECT_EQ(FindFormatByPid(""), -1);
}

// Serializes each node's record in tree order, one byte vector per node, so two trees can be
// compared record by record. A node with none of the three records gives an empty vector.
std::vector<platform::Bytes> RecordBytes(const FormatTree& view) {
    std::vector<platform::Bytes> records;
    for (const FormatNode* node : view.NodesInTreeOrder()) {
        platform::ByteWriter writer;
        if (node->RootRecord())
            node->RootRecord()->Write(writer);
        else if (node->FrameRecord())
            node->FrameRecord()->Write(writer);
        else if (node->PartRecord())
            node->PartRecord()->Write(writer);
        records.push_back(writer.take());
    }
    return records;
}

TEST(FormatBlobTest, CloneIsADeepCopyWithTheSameTextAndRecords) {
    const FormatTree source = TwoByThree();
    FormatTree clone;
    CloneFormat(source, clone);
    EXPECT_EQ(clone.SaveToStream(), source.SaveToStream());
    EXPECT_EQ(clone.NodeCount(), 9);
    EXPECT_EQ(RecordBytes(clone), RecordBytes(source));

    // Root().Nodes(0)->Nodes(1) is part 2 of the first frame; its value 0x5A must stay in the
    // source after the clone's copy is set to 7.
    clone.Root().Nodes(0)->Nodes(1)->PartRecord()->SetValue(7);
    EXPECT_EQ(source.Root().Nodes(0)->Nodes(1)->PartRecord()->Value(), 0x5A);
}

TEST(FormatBlobTest, BlobHoldsTextLengthTextAndRecordsInTreeOrder) {
    const FormatTree source = TwoByThree();
    platform::Bytes blob;
    ASSERT_TRUE(WriteFormatBlob(source, blob));
    const std::string text = source.SaveToStream();
    EXPECT_EQ(platform::GetLE<std::uint16_t>(blob.data()), text.size());
    // The blob holds 2 length bytes, then the text, then the records in tree order: 442 bytes for
    // the root, 98 per frame and 136 per part for TwoByThree.
    EXPECT_EQ(blob.size(), 2 + text.size() + 442 + 2 * 98 + 6 * 136);

    FormatTree read;
    EXPECT_TRUE(ReadFormatBlob(blob, read));
    EXPECT_EQ(RecordBytes(read), RecordBytes(source));
    // Any byte short: the last part record is missing.
    FormatTree shortRead;
    // Dropping one byte leaves the last part record incomplete, and a single byte does not even
    // hold the text length.
    EXPECT_FALSE(ReadFormatBlob(std::span(blob).first(blob.size() - 1), shortRead));
    EXPECT_FALSE(ReadFormatBlob(std::span(blob).first(1), shortRead));
}

// The directory holds a blob length in 16 bits: a longer blob must be refused,
// not written with a wrapped length.
TEST(FormatBlobTest, BlobsBeyond65535BytesAreRefused) {
    FormatBuilder manyParts = FormatBuilder().Frame(1);
    // 500 parts of 136 bytes come to 68000 bytes, past the 65535 that a 16-bit length can hold.
    for (std::uint32_t id = 1; id <= 500; ++id) // 500 part records of 136 bytes
        manyParts.Fixed(id, "1");
    std::vector<StoredFormat> formats;
    formats.push_back(LibFormat(manyParts.Build()));
    // Output buffers start non-empty so the test can show that a refused write leaves them empty.
    platform::Bytes file{1, 2, 3};
    EXPECT_FALSE(WriteProtocolLibrary("big", true, formats, file));
    EXPECT_TRUE(file.empty());

    FormatTree longText = FormatBuilder().Frame(1).Build();
    // 70000 bytes of text alone exceed the 16-bit text length at the start of a blob.
    longText.Root().Text = std::string(70000, 'n');
    platform::Bytes blob{1, 2, 3};
    EXPECT_FALSE(WriteFormatBlob(longText, blob));
    EXPECT_TRUE(blob.empty());
}

TEST(FormatBlobTest, FormatToTreeViewReplacesWhatAnEarlierCallPut) {
    FormatTreeCopy tree;
    ASSERT_TRUE(FormatToTreeCopy(TwoByThree(), tree));
    // TwoByThree gives nine nodes; the second call must replace them with NecLike's six rather
    // than add to them.
    EXPECT_EQ(tree.Nodes().size(), 9u);
    ASSERT_TRUE(FormatToTreeCopy(NecLike("PID0295"), tree));
    ASSERT_EQ(tree.Nodes().size(), 6u);
    EXPECT_EQ(tree.RootNode()->RootRecord()->ProtocolId(), "PID0295");
    // Node 5 is the last in tree order, NecLike's fixed trailer part.
    EXPECT_EQ(tree.Nodes()[5]->PartRecord()->TimingOrDigits(), "564,-x");
}

} // namespace
