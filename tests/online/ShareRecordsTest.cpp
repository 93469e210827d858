/*
 * Tests the share service's byte formats without a network: the 440-byte upload header, the list
 * and file replies with their 293-byte header, and the share index saved under the app path.
 * Replies are built with the test service's helpers, so a list is a header holding a count and a
 * whole length, followed by items of a fixed size. Every reader must mark a reply Damaged and hand
 * over nothing whenever its counts or lengths disagree with the bytes. Depending on how a saved
 * index is wrong, loading it keeps the file or deletes it.
 */
#include "online/ShareRecords.h"
#include "ShareFixtures.h"
#include "online/ShareIndex.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace online;
using testservice::ReplyHeaderBytes;

platform::Bytes Bytes(const QByteArray& bytes) {
    return platform::Bytes(bytes.begin(), bytes.end());
}

// An item of a list reply, written field by field.
QByteArray Item(std::int32_t id, const char* device, const char* brand, const char* model,
                const char* provider) {
    // The key text is left empty; only the list fields matter here.
    testservice::FixtureRemote remote{id,
                                      QString::fromUtf8(device),
                                      QString::fromUtf8(brand),
                                      QString::fromUtf8(model),
                                      QString::fromUtf8(provider),
                                      {}};
    // ListReplyBytes puts the item behind a 293-byte header, and mid(293) keeps just the 286-byte
    // item.
    return testservice::ListReplyBytes({remote}).mid(293);
}

// count and whole go into the header as given, so tests can make them disagree with the items that
// follow.
QByteArray List(std::int32_t count, std::int32_t whole, const QByteArray& items) {
    return ReplyHeaderBytes(0, count, whole, true, {}) + items;
}

// The header of an upload, byte for byte.
TEST(UploadHeader, GoldenBytes) {
    const UploadHeader header{.UserName = "tester",
                              .Password = "secret",
                              .Device = "TV",
                              .Brand = "Brightline",
                              .Model = "BL-200",
                              .KeyCount = 3,
                              .Note = "",
                              .Kind = "0"};
    // The header is zeros except for the fields below, each text being a length byte and its
    // bytes; 83 is passed to the encoder as the text length.
    std::string golden(440, '\0');
    const std::pair<std::size_t, std::string> fields[] = {
        {0, "\x01"},        // logged in
        {1, "\x06tester"},  // user name
        {33, "\x06secret"}, // password
        {65, "\x02TV"},     // device
        {72, "\x0A"
             "Brightline"}, // brand
        {105, "\x06"
              "BL-200"},                           // model
        {170, "\x03"},                             // coded keys
        {427, std::string("\x0B\x02\x00\x00", 4)}, // 440 + 83 bytes of text
        {431, "\x01"
              "0"}, // kind
    };
    for (const auto& [at, bytes] : fields)
        golden.replace(at, bytes.size(), bytes);
    const platform::Bytes encoded = EncodeUploadHeader(header, 83);
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), golden);
}

TEST(UploadHeader, TextsAreCutOnCharacterBoundaries) {
    UploadHeader header;
    header.Device = platform::ToCp936(QString::fromUtf8("abcde电视")); // 9 bytes into 6
    header.Kind = "123456789";
    header.KeyCount = 300;
    // Passing 0 as the text length makes the length field count the header alone.
    const platform::Bytes bytes = EncodeUploadHeader(header, 0);
    EXPECT_EQ(bytes[0], 0) << "nobody logged in";
    // Five ASCII bytes plus one two-byte character would need 7 bytes, more than the 6 the field
    // holds. The character is dropped rather than split, which leaves a length of 5.
    EXPECT_EQ(bytes[65], 5) << "the double-byte character is left out whole";
    EXPECT_EQ(std::string(bytes.begin() + 66, bytes.begin() + 71), "abcde");
    EXPECT_EQ(bytes[71], 0);
    EXPECT_EQ(bytes[170], 255) << "the key count is kept to one byte";
    // Kind keeps 8 of its 9 characters.
    EXPECT_EQ(bytes[431], 8);
    // With no text, the encoded header is exactly 440 bytes.
    EXPECT_EQ(bytes.size(), 440u);
}

TEST(ShareListReply, CountsAndLengthsMustMatchTheBytes) {
    const QByteArray three =
        Item(1, "TV", "B1", "M1", "p") + Item(2, "DVD", "B2", "M2", "q") + Item(3, "SAT", "B3", "M3", "r");
    const QByteArray empty = List(0, 293, {});
    // A count of 0x7FFFFFFF fits no length and -1 is negative, so both are Damaged. 1150 states
    // one byte less than the 1151 sent. 1152 matches the size but leaves a byte after the items,
    // which is also Damaged.
    const struct {
        const char* what;
        QByteArray reply;
        ShareReplyStatus status;
        std::size_t items;
    } cases[] = {
        {"an empty list of 293 bytes", empty, ShareReplyStatus::Ok, 0},
        {"292 bytes", empty.left(292), ShareReplyStatus::Damaged, 0},
        {"three items", List(3, 1151, three), ShareReplyStatus::Ok, 3},
        {"1151 bytes that claim 4 items", List(4, 1151, three), ShareReplyStatus::Damaged, 0},
        {"a count beyond any length", List(0x7FFFFFFF, 1151, three), ShareReplyStatus::Damaged, 0},
        {"a negative count", List(-1, 1151, three), ShareReplyStatus::Damaged, 0},
        {"a whole length that is not the length", List(3, 1150, three), ShareReplyStatus::Damaged, 0},
        {"bytes left after the items", List(3, 1152, three + 'x'), ShareReplyStatus::Damaged, 0},
        {"refused", testservice::RefusalBytes(QStringLiteral("Service closed")), ShareReplyStatus::Refused,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShareListReply reply = ReadShareListReply(Bytes(c.reply));
        EXPECT_EQ(reply.Status, c.status);
        EXPECT_EQ(reply.Items.size(), c.items);
    }
    const ShareListReply list = ReadShareListReply(Bytes(List(3, 1151, three)));
    ASSERT_EQ(list.Items.size(), 3u);
    // Items keep their fields exactly as written in the reply.
    EXPECT_EQ(list.Items[1], (ShareItem{2, "DVD", "B2", "M2", "q"}));
    // A refusal carries the service's text in Message.
    EXPECT_EQ(ReadShareListReply(Bytes(testservice::RefusalBytes(QStringLiteral("Service closed")))).Message,
              "Service closed");
}

TEST(ShareFileReply, ThePayloadMustLieWithinTheBytes) {
    const QByteArray text = "FileFormat=QUZTOOL\r\n";
    // This is the whole length a header must state: 293 header bytes plus the payload.
    const auto whole = [](const QByteArray& payload) { return std::int32_t(293 + payload.size()); };
    // A payload length of 20 is exactly the text, while 21 runs one byte past it and -1 is
    // negative. A whole length one byte beyond the bytes fails even when the payload length is
    // right.
    const struct {
        const char* what;
        QByteArray reply;
        ShareReplyStatus status;
        std::string keyText;
    } cases[] = {
        {"the text", ReplyHeaderBytes(20, 9, whole(text), true, {}) + text, ShareReplyStatus::Ok,
         text.toStdString()},
        {"an empty text", ReplyHeaderBytes(0, 9, 293, true, {}), ShareReplyStatus::Ok, ""},
        {"a payload past the end", ReplyHeaderBytes(21, 9, whole(text), true, {}) + text,
         ShareReplyStatus::Damaged, ""},
        {"a negative payload", ReplyHeaderBytes(-1, 9, whole(text), true, {}) + text,
         ShareReplyStatus::Damaged, ""},
        {"a whole length past the end", ReplyHeaderBytes(20, 9, whole(text) + 1, true, {}) + text,
         ShareReplyStatus::Damaged, ""},
        {"shorter than the header", ReplyHeaderBytes(0, 9, 293, true, {}).left(100),
         ShareReplyStatus::Damaged, ""},
        {"refused", ReplyHeaderBytes(0, 0, 293, false, "No such remote."), ShareReplyStatus::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShareFileReply reply = ReadShareFileReply(Bytes(c.reply));
        EXPECT_EQ(reply.Status, c.status);
        EXPECT_EQ(reply.KeyText, c.keyText);
        // The header's second value, 9, is checked as the score only for Ok replies.
        if (c.status == ShareReplyStatus::Ok) {
            EXPECT_EQ(reply.Score, 9);
        }
    }
}

class ShareIndexTest : public ::testing::Test {
protected:
    // ShareIndexPath lies in the Data folder under the app path, which must exist before the
    // write.
    void write(const QByteArray& bytes) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data")));
        ASSERT_TRUE(platform::WriteFileBytes(ShareIndexPath(), Bytes(bytes)));
    }

    QTemporaryDir dir;
    // Points the app path at the temporary folder so the index lives there; it is declared after
    // dir, which has to exist first.
    testsupport::ScopedAppPath appPath{dir.path()};
    // Blanks and lower case show how loading normalises names. The second brand is given as UTF-8
    // and written into the item in its double-byte form.
    const QByteArray items = Item(7, " tv ", "brightline ", " bl-200 ", "someone") +
                             Item(8, "dvd", QByteArray("\xE6\x99\xA8\xE5\x85\x89").constData(), "mg 5", "p") +
                             Item(9, "sat", "o", "m", "p");
};

TEST_F(ShareIndexTest, SavedListLoadsOrIsDeleted) {
    // A header count of 4 with the right length gets the file deleted. A whole length other than
    // the header's loads nothing but keeps the file. In both cases the count is 0.
    const struct {
        const char* what;
        QByteArray file;
        std::size_t items;
        int count;
        bool kept;
    } cases[] = {
        {"three items", List(3, 1151, items), 3, 3, true},
        {"the right length with 4 items in the header", List(4, 1151, items), 0, 0, false},
        {"a length other than the header's", List(3, 1150, items), 0, 0, true},
        {"an empty list of 293 bytes", List(0, 293, {}), 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file);
        EXPECT_EQ(GetShareIndexCount(), c.count);
        // One placeholder item shows that the loader clears the vector first, even when nothing
        // loads.
        std::vector<ShareItem> loaded{ShareItem{}};
        LoadShareIndexFile(loaded);
        EXPECT_EQ(loaded.size(), c.items);
        EXPECT_EQ(QFile::exists(ShareIndexPath()), c.kept);
    }
    write(List(3, 1151, items));
    std::vector<ShareItem> fromFile;
    LoadShareIndexFile(fromFile);
    // Blanks are trimmed from device, brand and model, and device and brand become upper case.
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[0], (ShareItem{7, "TV", "BRIGHTLINE", "bl-200", "someone"}))
        << "the file's models keep their case";
    EXPECT_EQ(fromFile[1].Brand, "\xB3\xBF\xB9\xE2") << "double-byte names stay as they are";

    std::vector<ShareItem> fromReply;
    // Loading from reply bytes instead of the file upper-cases the model as well.
    LoadShareIndex(Bytes(List(3, 1151, items)), fromReply);
    ASSERT_EQ(fromReply.size(), 3u);
    EXPECT_EQ(fromReply[0], (ShareItem{7, "TV", "BRIGHTLINE", "BL-200", "someone"}));
    // An empty list clears the items that were loaded before.
    LoadShareIndex(Bytes(List(0, 293, {})), fromReply);
    EXPECT_TRUE(fromReply.empty());

    // Without a file the count is 0, and loading empties the vector.
    QFile::remove(ShareIndexPath());
    EXPECT_EQ(GetShareIndexCount(), 0);
    LoadShareIndexFile(fromFile);
    EXPECT_TRUE(fromFile.empty());
}

TEST_F(ShareIndexTest, SavingMakesTheDataFolder) {
    const QByteArray list = List(3, 1151, items);
    // The Data folder does not exist yet, so SaveShareIndex has to create it.
    ASSERT_FALSE(QDir(dir.filePath(QStringLiteral("Data"))).exists());
    ASSERT_TRUE(SaveShareIndex(Bytes(list)));
    EXPECT_EQ(platform::ReadFileBytes(ShareIndexPath()), Bytes(list));
    EXPECT_EQ(GetShareIndexCount(), 3);
}

} // namespace
