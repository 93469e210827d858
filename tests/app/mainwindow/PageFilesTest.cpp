// The texts the file commands and the history list derive: the names of the
// brand input cut to a page's fields, and the text a rename offers.
#include "app/mainwindow/HistoryListLogic.h"
#include "app/mainwindow/PageFilesLogic.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(PageInfoFromInput, NamesAreCutToTheirFieldsOnACharacterBoundary) {
    const QString seven = QStringLiteral("Bedroom");
    const QString chinese = QStringLiteral("客厅电视"); // two bytes a character
    const struct {
        QString typed;
        std::size_t deviceBytes; // of at most 8
        std::size_t nameBytes;   // of at most 16
    } cases[] = {
        {seven, 7, 7},
        {QStringLiteral("TV"), 2, 2},
        {QStringLiteral("Television set of the lounge"), 8, 16},
        {chinese, 8, 8},
        // A double-byte character across the last byte of a field stays out whole.
        {QStringLiteral("Bedroom客"), 7, 9},
        {QStringLiteral("ABCDEFGHIJKLMNO客"), 8, 15},
    };
    for (const auto& c : cases) {
        const app::PageInfoTexts stored = app::PageInfoFromInput(c.typed, c.typed, c.typed);
        EXPECT_EQ(stored.Device.size(), c.deviceBytes) << c.typed.toStdString();
        EXPECT_EQ(stored.Brand.size(), c.nameBytes) << c.typed.toStdString();
        EXPECT_EQ(stored.Model.size(), c.nameBytes) << c.typed.toStdString();
        // Every byte kept belongs to a whole character of what was typed.
        EXPECT_TRUE(c.typed.startsWith(platform::FromCp936(stored.Brand))) << c.typed.toStdString();
        EXPECT_TRUE(c.typed.startsWith(platform::FromCp936(stored.Device))) << c.typed.toStdString();
    }
}

TEST(RenameOffer, TextBehindTheFirstUnderscoreOrTheWholeLine) {
    const struct {
        const char* line;
        const char* offered;
    } cases[] = {
        {"13/12/26_Living room", "Living room"},
        {"13/12/26_TV_DVD", "TV_DVD"},
        {"13/12/26_", ""},
        {"no date", "no date"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::RenameOffer(QString::fromUtf8(c.line)), QString::fromUtf8(c.offered)) << c.line;
}

} // namespace
