// The main window's logic on the default models and the fixture code library,
// driven through the port fakes and a recording view: loading models, switching
// pages and codes typed into the page tabs.
#include "app/mainwindow/MainWindowLogic.h"
#include "app/dialogs/ExitWaitLogic.h"
#include "app/dialogs/MainWindowRequests.h"
#include "app/dialogs/ModelSelectorLogic.h"
#include "app/shared/Settings.h"
#include "app/support/FakeCodeBrowser.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"

#include "data/CodeLibrary.h"
#include "data/HotMapFile.h"
#include "data/ProtocolLibrary.h"
#include "platform/TextCodec.h"
#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "userdata/UserDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using app::MainWindowLogic;
using app::PageTabRow;
using apptest::FakeTexts;

// The code, brand and model shown on one page tab, compared as a whole.
struct TabTexts {
    QString code, brand, model;
    bool operator==(const TabTexts&) const = default;
};

// Keeps the last value of each view call, keyed by panel, row or page, so the tests read the final
// state the logic left. It reaches back into the logic only when logic is set.
class RecordingView : public app::MainWindowView {
public:
    void showPicture(std::span<const std::uint8_t> jpeg, const QString& hotMapFile) override {
        pictureBytes = jpeg.size();
        hotMap = hotMapFile;
    }
    void setPictureHint(const QString& text) override { hint = text; }
    void setPictureMarks(const std::vector<app::PictureKeyMark>& list) override { marks = list; }
    void setStatusText(int panel, const QString& text) override { status[panel] = text; }
    void setMacroKeyItems(const std::vector<app::MacroKeyItem>& items) override { macroKeys = items; }
    void setWindowWidth(int value) override { width = value; }
    void setKeyTableEnabled(bool enabled) override { tableEnabled = enabled; }
    void setMacColumnVisible(bool visible) override { macColumn = visible; }
    // The moment the tabs are rebuilt, this records whether automatic reading was armed. It also
    // drops the row's old per-page texts, so texts from a previous model cannot survive.
    void setPageTabs(PageTabRow row, const QStringList& titles) override {
        if (logic != nullptr)
            armedAtTabs.push_back(logic->transfers().AutoReadArmed());
        tabs[row] = titles;
        texts[row].clear();
    }
    void setPageTabTexts(PageTabRow row, int page, const QString& code, const QString& brand,
                         const QString& model) override {
        texts[row][page] = {code, brand, model};
    }
    // Updates only brand and model, keeping the code text already on the tab.
    void setPageInfo(PageTabRow row, int page, const QString& brand, const QString& model) override {
        texts[row][page].brand = brand;
        texts[row][page].model = model;
    }
    void setPageCodeFound(int page, bool value) override { found[page] = value; }
    void clearTypedCode(int page) override { clearedCodes.push_back(page); }
    // Plays the tab strip: an accepted change reaches the logic.
    void setActivePage(int page) override {
        if (logic != nullptr)
            logic->IRDeviceTab1PageChanged(page);
    }
    void selectKeyRow(int row) override { selectedRow = row; }
    void setDeviceConnected(bool value) override { connected.push_back(value); }

    // Set by makeLogic. It becomes null again whenever a test assigns view_ = {}, until the next
    // makeLogic.
    MainWindowLogic* logic = nullptr;
    int selectedRow = -1;
    std::vector<bool> connected;
    std::vector<bool> armedAtTabs; // AutoReadArmed while the page tabs were made

    std::size_t pictureBytes = 0;
    QString hotMap, hint;
    std::vector<app::PictureKeyMark> marks;
    std::map<int, QString> status;
    std::vector<app::MacroKeyItem> macroKeys;
    int width = 0;
    bool tableEnabled = false;
    bool macColumn = false;
    std::map<PageTabRow, QStringList> tabs;
    std::map<PageTabRow, std::map<int, TabTexts>> texts;
    std::map<int, bool> found;
    std::vector<int> clearedCodes;
};

using FakeBrowser = apptest::FakeCodeBrowser;

class MainWindowLogicTest : public ::testing::Test {
protected:
    // Links the context to this fixture's code set and options, and creates the data folder inside
    // the temporary app path.
    MainWindowLogicTest() {
        context_.codeSet = &codes_;
        context_.options = &options_;
        QDir(dir_.path()).mkpath(QStringLiteral("data"));
    }

    MainWindowLogic& makeLogic(bool usbMode) {
        options_.UsbMode = usbMode;
        logic_.reset(); // gives the device handler back before the next takes it
        // The last argument supplies the model list from the fixture library each time the logic
        // asks for it.
        logic_ = std::make_unique<MainWindowLogic>(
            context_, MainWindowLogic::Ports{texts_, prompts_, device_, waitBox_, dialogs_},
            MainWindowLogic::TransferPorts{builders_, transferDialog_, uiState_, decoder_}, view_,
            [this] { return library_.Models(); });
        // Lets the view's setActivePage forward page changes to the new logic.
        view_.logic = logic_.get();
        return *logic_;
    }

    // "9" and the displayed number of the library's first code.
    static QString FirstLibraryCode() {
        // The number is padded with zeros to four digits. For example, an encoded number of 12
        // would give "90012".
        return QStringLiteral("9%1").arg(EncodeCodeNumber(CodeNumberList.at(0)), 4, 10, QChar(u'0'));
    }
    // The number of programmed keys on a page of the fixture's code set.
    int codedKeys(int page) const { return PageProgrammedKeyCount(codes_, page); }

    testsupport::ScopedFixtureLibrary library_;
    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_{dir_.path()};
    CodeSet codes_;
    app::RunOptions options_;
    app::AppContext context_;
    FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeDialogs dialogs_;
    apptest::FakeImageBuilders builders_;
    apptest::FakeTransferDialog transferDialog_;
    apptest::FakeUiState uiState_;
    apptest::FakeReadBackDecoder decoder_;
    RecordingView view_;
    // Declared last, so it is destroyed before the fakes it refers to.
    std::unique_ptr<MainWindowLogic> logic_;
};

// Each case names the edition, the id asked for and whether fallback is allowed. It gives the
// model expected to load (0 for none), the window width and the device filter. With fallback, an
// unknown or other-family id loads 0x0A0A in the non-USB edition and 0x0A0B in the USB edition.
TEST_F(MainWindowLogicTest, ModelLoadsByIdAndFamilyAndKeepsTheRequestedId) {
    ASSERT_TRUE(library_.Loaded());
    struct Case {
        const char* name;
        bool usbMode;
        std::int32_t id;
        bool fallback;
        std::int32_t loaded; // 0: nothing loaded
        int width;
        int productKind;
    };
    const Case cases[] = {
        {"family 0 by id", false, 0x0A0C, false, 0x0A0C, MainWindowLogic::kNarrowWidth, 0},
        {"family 1 with eight pages is wide", true, 0x0A0E, false, 0x0A0E, MainWindowLogic::kWideWidth, 1},
        {"a model of the other family falls back", true, 0x0A0A, true, 0x0A0B, MainWindowLogic::kWideWidth,
         1},
        {"an unknown id falls back", false, 0x7777, true, 0x0A0A, MainWindowLogic::kNarrowWidth, 0},
        {"an unknown id without fallback", false, 0x7777, false, 0, 0, -1},
        {"the other family without fallback", false, 0x0A0B, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The code set, view, filters and config.ini are reset for each case, so every load starts
        // from the defaults. ModelId 1 marks a load that never happened.
        codes_ = {};
        codes_.ModelId = 1;
        view_ = {};
        device_.filters.clear();
        QFile::remove(dir_.filePath(QStringLiteral("config.ini")));
        MainWindowLogic& logic = makeLogic(c.usbMode);
        EXPECT_EQ(logic.LoadRemoteModel(c.id, c.fallback), c.loaded != 0) << c.name;
        const app::ConfigSettings config(dir_.filePath(QStringLiteral("config.ini")));
        // A failed load leaves the model, the device filter and the remembered model all at their
        // defaults.
        if (c.loaded == 0) {
            EXPECT_EQ(codes_.ModelId, 1) << c.name;
            EXPECT_TRUE(device_.filters.empty()) << c.name;
            EXPECT_EQ(config.lastModel(c.usbMode),
                      c.usbMode ? app::ConfigSettings::DefaultUsbModel : app::ConfigSettings::DefaultModel)
                << c.name;
            continue;
        }
        EXPECT_EQ(codes_.ModelId, c.loaded) << c.name;
        EXPECT_EQ(view_.width, c.width) << c.name;
        EXPECT_EQ(device_.filters, std::vector<int>{c.productKind}) << c.name;
        EXPECT_EQ(config.lastModel(c.usbMode), c.id) << c.name; // the id asked for
        EXPECT_GT(view_.pictureBytes, 0U) << c.name;
        EXPECT_EQ(view_.hotMap, HotMapFileName(c.loaded)) << c.name;
        const QString name = view_.status[1];
        EXPECT_FALSE(name.isEmpty()) << c.name;
        // The picture hint is the model name from status panel 1, followed by ", " and text 89.
        EXPECT_EQ(view_.hint, name + ", " + FakeTexts::DefaultText(89)) << c.name;
    }
}

// Macro model 0x0A0D lists four macro keys starting with M1. Each item's key indexes KeyList. Both
// tab rows carry the same five page names, and status panel 2 shows the current page.
TEST_F(MainWindowLogicTest, MacroModelListsItsMacroKeysAndPagesComeBackOnSelection) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false));
    EXPECT_TRUE(codes_.HasMac);
    ASSERT_EQ(view_.macroKeys.size(), 4U);
    EXPECT_EQ(view_.macroKeys[0].name, "M1");
    EXPECT_EQ(codes_.KeyList[std::size_t(view_.macroKeys[0].key)].Name, "M1");
    EXPECT_TRUE(view_.macColumn);
    EXPECT_TRUE(view_.tableEnabled);
    EXPECT_EQ(view_.tabs[PageTabRow::Edit], (QStringList{"TV", "DVD", "SAT", "AUD", "AUX"}));
    EXPECT_EQ(view_.tabs[PageTabRow::Read], view_.tabs[PageTabRow::Edit]);
    EXPECT_EQ(view_.status[2], "TV");

    // Another model keeps the pages' codes by position, and their tabs show them.
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 1));
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    EXPECT_FALSE(codes_.HasMac);
    EXPECT_TRUE(view_.macroKeys.empty());
    EXPECT_FALSE(view_.macColumn);
    EXPECT_EQ(view_.texts[PageTabRow::Edit][1].code, FirstLibraryCode());
    EXPECT_EQ(view_.texts[PageTabRow::Edit][1].brand, "Code." + FirstLibraryCode());
    EXPECT_GT(codedKeys(1), 0);

    // Selecting without loading keeps the model and shows it from page 0.
    logic.IRDeviceTab1PageChanged(3);
    ASSERT_EQ(logic.CurPage(), 3);
    EXPECT_TRUE(logic.SelectRemoteModel(0x7777, false, false));
    EXPECT_EQ(logic.CurPage(), 0);
    EXPECT_EQ(codes_.ModelId, 0x0A0B);
}

// A page change updates the status name, tells the browser the page name, and moves the key table
// to that page. The table's HasCode rows, the picture's set marks and the page's programmed keys
// must all give the same count.
TEST_F(MainWindowLogicTest, PageChangeShowsThePageAndTellsTheBrowser) {
    MainWindowLogic& logic = makeLogic(true);
    FakeBrowser browser;
    logic.setCodeBrowser(&browser);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 2));

    logic.IRDeviceTab1PageChanged(2);
    EXPECT_EQ(logic.CurPage(), 2);
    EXPECT_EQ(view_.status[2], "SAT");
    EXPECT_EQ(browser.pageNames, QStringList{"SAT"});
    EXPECT_EQ(logic.keys().page(), 2);
    int coded = 0;
    for (int row = 0; row < logic.keys().rowCount(); ++row)
        coded += logic.keys()
                     .index(row, app::KeyTableModel::HasCode)
                     .data(app::KeyTableModel::HasCodeRole)
                     .toBool();
    EXPECT_EQ(coded, codedKeys(2));
    int marked = 0;
    for (const app::PictureKeyMark& mark : view_.marks)
        marked += mark.Set;
    EXPECT_EQ(marked, coded);

    // Page 6 is past this six-page model, so the change is ignored. With the browser detached,
    // page changes still work.
    logic.IRDeviceTab1PageChanged(6); // the model has six pages: 0..5
    EXPECT_EQ(logic.CurPage(), 2);
    logic.setCodeBrowser(nullptr);
    logic.IRDeviceTab1PageChanged(0);
    EXPECT_EQ(logic.CurPage(), 0);
}

// One entry of the user's database, id "12" with a single key, is saved so that typing "M12" can
// find it. The cases cover the test code in either case, the user's code with an upper-case M
// only, missing codes, a library code with surrounding spaces, and empty text.
TEST_F(MainWindowLogicTest, TypedCodesPutTheirCodesOnTheCurrentPage) {
    ASSERT_TRUE(library_.Loaded());
    MyDatabaseEntry entry;
    entry.Id = "12";
    entry.Device = "TV";
    entry.Brand = "Sony";
    entry.Model = "RM-1";
    MyDatabaseKey power;
    power.KeyNumber = 0;
    power.Pid = "PID0051";
    entry.Keys.push_back(power);
    ASSERT_TRUE(SaveMyDatabase({entry}));

    enum Result { None, Test, Mine, Library };
    struct Case {
        QString typed;
        Result result;
    };
    const QString library = FirstLibraryCode();
    const Case cases[] = {
        {"test", Test},
        {"TeSt", Test},
        {"M12", Mine},
        {"m12", None},
        {"M99", None},
        {library, Library},
        {" " + library + " ", Library},
        {"98", None},
        {"", None},
    };
    for (const Case& c : cases) {
        const std::string what = "'" + c.typed.toStdString() + "'";
        codes_ = {};
        view_ = {};
        MainWindowLogic& logic = makeLogic(true);
        ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
        logic.ResetDevicePages();
        // Page 1 holds a library code before the text is typed into its tab.
        ASSERT_TRUE(logic.SetPageFromCodeNumber(1, 1));
        logic.IRDeviceTab1PageChanged(1);
        // Cleared so that only the wait box use of the typed lookup is checked.
        waitBox_.events.clear();

        logic.IRDeviceTab1CodeChange(c.typed, 1);
        const TabTexts tab = view_.texts[PageTabRow::Edit][1];
        EXPECT_TRUE(prompts_.shown.empty()) << what;
        switch (c.result) {
        case Test:
            for (int p = 0; p < codes_.PageCount; ++p) {
                EXPECT_EQ(codes_.PageCode[std::size_t(p)], "TEST") << what << p;
                EXPECT_EQ(codedKeys(p), codes_.KeyCount) << what << p;
                EXPECT_EQ(view_.texts[PageTabRow::Edit][p].code, "TEST") << what << p;
            }
            break;
        case Mine:
            // The user's code fills page 1 from database source 0, with number 12, status 1, one
            // coded key, and the entry's brand and model on the tab.
            EXPECT_EQ(codes_.PageCode[1], "M12") << what;
            EXPECT_EQ(codes_.PageSourceIndex[1], 0) << what;
            EXPECT_EQ(codes_.PageCodeNumber[1], 12) << what;
            EXPECT_EQ(codes_.PageStatus[1], 1) << what;
            EXPECT_EQ(codedKeys(1), 1) << what;
            EXPECT_EQ(tab, (TabTexts{"M12", "Sony", "RM-1"})) << what;
            EXPECT_TRUE(view_.found[1]) << what;
            break;
        case Library:
            EXPECT_EQ(codes_.PageCode[1], library.toStdString()) << what;
            EXPECT_EQ(codes_.PageCodeNumber[1], CodeNumberList[0]) << what;
            EXPECT_GT(codedKeys(1), 0) << what;
            EXPECT_EQ(tab.brand, "Code." + library) << what;
            EXPECT_TRUE(view_.found[1]) << what;
            EXPECT_FALSE(waitBox_.visible) << what;
            EXPECT_FALSE(waitBox_.events.empty()) << what;
            break;
        case None:
            EXPECT_EQ(codedKeys(1), 0) << what;
            EXPECT_EQ(codes_.PageCode[1], "") << what;
            EXPECT_EQ(codes_.PageBrand[1], "") << what;
            EXPECT_EQ(codes_.PageCodeNumber[1], -1) << what;
            EXPECT_EQ(codes_.HistoryIndex, -1) << what;
            EXPECT_EQ(tab.brand, c.typed.isEmpty() ? "" : "????") << what;
            EXPECT_EQ(tab.model, "") << what;
            EXPECT_FALSE(view_.found[1]) << what;
            break;
        }
        // The test code fills every page, so page 0 stays empty only in the other cases.
        if (c.result != Test) {
            EXPECT_EQ(codes_.PageCode[0], "") << what; // other pages are left alone
        }
        // The key table and the picture follow the page.
        int coded = 0;
        for (int row = 0; row < logic_->keys().rowCount(); ++row)
            coded += logic_->keys()
                         .index(row, app::KeyTableModel::HasCode)
                         .data(app::KeyTableModel::HasCodeRole)
                         .toBool();
        EXPECT_EQ(coded, codedKeys(1)) << what;
    }
}

// Page status 2 marks the page as holding the user's own codes. Replacing it asks with text 17
// under caption 44. No clears the typed text from the tab and leaves the page as it was, while Yes
// replaces it.
TEST_F(MainWindowLogicTest, OwnCodesAreReplacedOnlyAfterAsking) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 0));
    codes_.PageStatus[0] = 2;
    const CodeSet before = codes_;

    prompts_.answers = {platform::MessageAnswer::No};
    logic.IRDeviceTab1CodeChange(QStringLiteral("test"), 0);
    ASSERT_EQ(prompts_.shown.size(), 1U);
    EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(17));
    EXPECT_EQ(prompts_.shown[0].caption, FakeTexts::DefaultText(44));
    EXPECT_EQ(view_.clearedCodes, std::vector<int>{0});
    EXPECT_EQ(codes_.PageCode[0], before.PageCode[0]);
    EXPECT_EQ(codedKeys(0), PageProgrammedKeyCount(before, 0));
    EXPECT_EQ(codes_.PageStatus[0], 2);

    prompts_.answers = {platform::MessageAnswer::Yes};
    logic.IRDeviceTab1CodeChange(QStringLiteral("test"), 0);
    EXPECT_EQ(prompts_.shown.size(), 2U);
    EXPECT_EQ(codes_.PageCode[0], "TEST");

    // A page of the user's own codes without any code left asks nothing.
    logic.ResetDevicePages();
    codes_.PageStatus[0] = 2;
    logic.IRDeviceTab1CodeChange(QStringLiteral("1"), 0);
    EXPECT_EQ(prompts_.shown.size(), 2U);
}

// Every page of the five-page macro model is filled with the test code first. The reset must empty
// all five pages and set HistoryIndex to -1.
TEST_F(MainWindowLogicTest, ResetClearsAtLeastFourPagesWithTheirMacroKeys) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false)); // five pages, macro keys
    for (int p = 0; p < 5; ++p)
        InitPage(codes_, p, "TEST");
    codes_.HistoryIndex = 7;
    logic.ResetDevicePages();
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(codedKeys(p), 0) << p;
        EXPECT_EQ(codes_.PageCode[std::size_t(p)], "") << p;
    }
    EXPECT_EQ(codes_.HistoryIndex, -1);
}

// The first catalogue model whose code the library holds.
int LibraryModel() {
    // Returns an index into RemoteDb.Models, or -1 when no model's code is in the library.
    for (std::size_t m = 0; m < RemoteDb.Models.size(); ++m)
        if (IndexOfCode(RemoteDb.Models[m].CodeNumber) >= 0)
            return int(m);
    return -1;
}

// The items are "-->" followed by the page name, for pages 0 to 5 of the eight-page model. Both
// browser menus and the logic's first list get them, while the read row still has all eight tabs.
TEST_F(MainWindowLogicTest, SendToPageItemsCoverTheFirstSixPagesAndFollowTheModel) {
    MainWindowLogic& logic = makeLogic(true);
    FakeBrowser browser;
    logic.setCodeBrowser(&browser);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0E, true, false)); // eight pages
    const std::vector<app::SendToPageItem> six{{"-->TV", 0},  {"-->DVD", 1}, {"-->SAT", 2},
                                               {"-->CBL", 3}, {"-->VCR", 4}, {"-->AUD", 5}};
    EXPECT_EQ(browser.items[app::CodeBrowserPort::Menu::MyDatabase], six);
    EXPECT_EQ(browser.items[app::CodeBrowserPort::Menu::Factory], six);
    EXPECT_EQ(logic.SendToPageItems()[0], six);
    EXPECT_EQ(view_.tabs[PageTabRow::Read].size(), 8);

    options_.UsbMode = false;
    // Changing to a two-page model rebuilds both menus with only two items.
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0F, true, false)); // two pages: the items are made anew
    const std::vector<app::SendToPageItem> two{{"-->TV", 0}, {"-->DVD", 1}};
    EXPECT_EQ(browser.items[app::CodeBrowserPort::Menu::MyDatabase], two);
    EXPECT_EQ(browser.items[app::CodeBrowserPort::Menu::Factory], two);
}

// PostSelectCode(target, next) assigns the browser's chosen model through a deferred call, so
// nothing happens until events run. A target of -1 or past the last page means the current page. A
// next of 1 moves the current page on, counting from the current page (2 goes to 3 even when the
// target is 4) and wrapping from 5 to 0. A next of 0 or 2 leaves it in place.
TEST_F(MainWindowLogicTest, SelectCodeAssignsToTheTargetAndMovesOnWhenAsked) {
    ASSERT_TRUE(library_.Loaded());
    const int model = LibraryModel();
    ASSERT_GE(model, 0);
    struct Case {
        int current;
        int target;
        int next;
        int assigned;
        int currentAfter;
    };
    const Case cases[] = {
        {0, -1, 1, 0, 1}, // the current page, then the next
        {5, -1, 1, 5, 0}, // the last page wraps to the first
        {1, 3, 0, 3, 1},  // another page; the current page stays
        {1, 6, 0, 1, 1},  // a page beyond the model's six: the current page
        {2, 4, 1, 4, 3},  // "next" counts from the current page
        {2, -1, 2, 2, 2}, // other values move nothing
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.current) + "," + std::to_string(c.target) + "," + std::to_string(c.next);
        codes_ = {};
        MainWindowLogic& logic = makeLogic(true);
        FakeBrowser browser;
        browser.chosen = {app::BrowserSelection::Factory, true, true, model};
        logic.setCodeBrowser(&browser);
        ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
        logic.ResetDevicePages();
        logic.IRDeviceTab1PageChanged(c.current);

        logic.PostSelectCode(c.target, c.next);
        // Checked before the event loop runs, to show the assignment is deferred.
        EXPECT_EQ(PageProgrammedKeyCount(codes_, c.assigned), 0) << what; // not inside the caller
        QCoreApplication::processEvents();
        for (int p = 0; p < codes_.PageCount; ++p)
            EXPECT_EQ(codes_.PageSourceIndex[std::size_t(p)], p == c.assigned ? model : -1)
                << what << " page " << p;
        EXPECT_GT(PageProgrammedKeyCount(codes_, c.assigned), 0) << what;
        // The tab's brand is the owner brand cut to the tab's capacity in CP936 and then converted
        // back.
        const std::string& brand =
            RemoteDb.Brands[std::size_t(RemoteDb.Models[std::size_t(model)].Owner)].Name;
        EXPECT_EQ(view_.texts[PageTabRow::Edit][c.assigned].brand,
                  platform::FromCp936(platform::CutCp936(brand, kPageTextCapacity)))
            << what;
        EXPECT_EQ(logic.CurPage(), c.currentAfter) << what;
    }
}

// Assigning onto page 1, which holds the user's own codes, asks with texts 17 and 44. No keeps the
// code and status, and Yes assigns the chosen model.
TEST_F(MainWindowLogicTest, AssigningAsksOnOwnCodesAndReportsWhatCannotBePut) {
    const int model = LibraryModel();
    MainWindowLogic& logic = makeLogic(true);
    FakeBrowser browser;
    browser.chosen = {app::BrowserSelection::Factory, true, true, model};
    logic.setCodeBrowser(&browser);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 1));
    codes_.PageStatus[1] = 2;
    const std::string code = codes_.PageCode[1];

    prompts_.answers = {platform::MessageAnswer::No};
    logic.SelectCode(1, 0);
    ASSERT_EQ(prompts_.shown.size(), 1U);
    EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(17));
    EXPECT_EQ(prompts_.shown[0].caption, FakeTexts::DefaultText(44));
    EXPECT_EQ(codes_.PageCode[1], code);
    EXPECT_EQ(codes_.PageStatus[1], 2);

    prompts_.answers = {platform::MessageAnswer::Yes};
    logic.SelectCode(1, 0);
    EXPECT_EQ(codes_.PageSourceIndex[1], model);

    struct Case {
        app::BrowserSelection chosen;
        bool reported;
    };
    // An index past the catalogue, or database entry 3 that was never saved, is reported with text
    // 18. An index of -1, either flag false, or an Other selection does nothing without a message.
    // Page 2 never gets a key in any case.
    const Case cases[] = {
        {{app::BrowserSelection::Factory, true, true, int(RemoteDb.Models.size())}, true},
        {{app::BrowserSelection::MyDatabase, true, true, 3}, true}, // no such entry
        {{app::BrowserSelection::Factory, true, true, -1}, false},
        {{app::BrowserSelection::Factory, false, true, model}, false},
        {{app::BrowserSelection::Factory, true, false, model}, false},
        {{app::BrowserSelection::Other, true, true, model}, false},
    };
    for (const Case& c : cases) {
        prompts_.shown.clear();
        browser.chosen = c.chosen;
        logic.AssignSelectedCode(2);
        EXPECT_EQ(prompts_.shown.size(), c.reported ? 1U : 0U) << c.chosen.index;
        if (c.reported) {
            EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(18));
        }
        EXPECT_EQ(PageProgrammedKeyCount(codes_, 2), 0);
    }

    // "Select..." shows the browser for the current page and assigns on OK.
    browser.chosen = {app::BrowserSelection::Factory, true, true, model};
    logic.IRDeviceTab1PageChanged(3);
    logic.actSelectExecute();
    logic.ToolButton2Click();
    EXPECT_EQ(browser.modalRuns, (std::vector<bool>{false, true}));
    EXPECT_EQ(codes_.PageSourceIndex[3], model);
}

// Building the logic installs a device change handler, and destroying it puts back the previous
// handler. Arrival and removal are answered through queued calls, so only the initial false is
// recorded until events run.
TEST_F(MainWindowLogicTest, DeviceIconFollowsArrivalAndRemoval) {
    {
        MainWindowLogic& logic = makeLogic(true);
        EXPECT_TRUE(device_.hasChangeHandler());
        logic.RefreshDeviceState();
        device_.plug(true);
        EXPECT_EQ(view_.connected, std::vector<bool>{false}); // answered after the device returned
        QCoreApplication::processEvents();
        device_.plug(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(view_.connected, (std::vector<bool>{false, true, false}));
        logic_.reset();
    }
    EXPECT_FALSE(device_.hasChangeHandler()); // the previous handler (none) is back
}

// The selector receives the current model and loads the chosen one. Automatic reading is disarmed
// while both tab rows are rebuilt and rearmed afterwards, and the current page returns to 0.
TEST_F(MainWindowLogicTest, ModelSelectorLoadsTheChosenModelWithAutomaticReadOff) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.IRDeviceTab1PageChanged(2);
    dialogs_.answer<app::ModelSelectRequest>([&](app::ModelSelectRequest& request) {
        EXPECT_EQ(request.currentModelId, 0x0A0B);
        request.chosenModelId = 0x0A0E;
        return true;
    });
    logic.transfers().setAutoReadArmed(true);
    view_.armedAtTabs.clear();
    logic.menuSetDesModelClick();
    EXPECT_EQ(codes_.ModelId, 0x0A0E);
    EXPECT_EQ(view_.armedAtTabs, (std::vector<bool>{false, false})); // both rows made while disarmed
    EXPECT_EQ(logic.CurPage(), 0);
    EXPECT_TRUE(logic.transfers().AutoReadArmed());
    EXPECT_EQ(dialogs_.count<app::ModelSelectRequest>(), 1);

    // Cancel changes nothing.
    dialogs_.answer<app::ModelSelectRequest>([](app::ModelSelectRequest&) { return false; });
    logic.transfers().setAutoReadArmed(false);
    logic.menuSetDesModelClick();
    EXPECT_EQ(codes_.ModelId, 0x0A0E);
    EXPECT_FALSE(logic.transfers().AutoReadArmed());
}

// The macro editor gets the menu item's key. Cancel leaves the key's MacroSet flag clear, and Ok
// sets it.
TEST_F(MainWindowLogicTest, MacroMenuItemsSetTheKeyUpOnlyAfterOk) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false));
    logic.ResetDevicePages();
    ASSERT_EQ(view_.macroKeys.size(), 4U);
    const int key = view_.macroKeys[1].key;
    ASSERT_LT(std::size_t(key), codes_.Keys[0].size());
    ColumnCode& entry = codes_.Keys[0][std::size_t(key)];

    int asked = -1;
    dialogs_.answer<app::EditMacroKeyRequest>([&](app::EditMacroKeyRequest& request) {
        asked = request.key;
        return false;
    });
    logic.MacKeyMenuClick(key);
    EXPECT_EQ(asked, key);
    EXPECT_FALSE(entry.MacroSet); // Cancel

    // Ok sets the key up even while its first step has no code.
    dialogs_.answer<app::EditMacroKeyRequest>([](app::EditMacroKeyRequest&) { return true; });
    view_.marks.clear();
    logic.MacKeyMenuClick(key);
    EXPECT_TRUE(entry.MacroSet);
    // The picture's marks redrawn: the second macro key is ticked.
    const app::PictureKeyMark mark{codes_.VisibleKeyCount + 2, false, true};
    EXPECT_NE(std::find(view_.marks.begin(), view_.marks.end(), mark), view_.marks.end());
    EXPECT_EQ(dialogs_.count<app::EditMacroKeyRequest>(), 2);
}

TEST_F(MainWindowLogicTest, PictureClicksSelectTheKeyAndOpenTheMacroEditor) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false)); // macro keys M1..M4 after the visible keys
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 0));
    logic.IRDeviceTab1PageChanged(1);

    HotSpot key;
    key.KeyId = 3;
    // On page 1, ordinary key id 3 selects row 2 and does not open the macro editor.
    logic.Image1Click(&key, false);
    EXPECT_EQ(view_.selectedRow, 2);
    EXPECT_EQ(dialogs_.count<app::EditMacroKeyRequest>(), 0);

    // The second macro key: the editor gets its key, and its set-up flag follows its code.
    int edited = -1;
    dialogs_.answer<app::EditMacroKeyRequest>([&](app::EditMacroKeyRequest& request) {
        edited = request.key;
        // Gives the key's page-0 entry a code, so the flag set after Ok reflects that.
        codes_.Keys[0][std::size_t(request.key)].FormatIndex = 0;
        return true;
    });
    HotSpot macro;
    macro.Kind = kSpotKindMacro;
    macro.KeyId = codes_.VisibleKeyCount + 2;
    logic.Image1Click(&macro, false);
    ASSERT_GE(edited, 0);
    EXPECT_EQ(codes_.KeyList[std::size_t(edited)].Name, "M2");
    EXPECT_TRUE(codes_.Keys[0][std::size_t(edited)].MacroSet);
    const auto& row = logic.keys().rows()[std::size_t(view_.selectedRow)];
    EXPECT_EQ(row.Kind, app::KeyRowKind::Macro);
    EXPECT_EQ(row.Key, edited);
    EXPECT_NE(
        std::find(view_.marks.begin(), view_.marks.end(), app::PictureKeyMark{macro.KeyId, false, true}),
        view_.marks.end());

    logic.Image1Click(nullptr, false); // nothing selected: nothing happens
    EXPECT_EQ(dialogs_.count<app::EditMacroKeyRequest>(), 1);

    // Split models: an area of the second page's keys makes that page current.
    options_.UsbMode = false;
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0F, true, false));
    HotSpot second;
    second.KeyId = codes_.SplitCount + 3;
    logic.Image1Click(&second, false);
    EXPECT_EQ(logic.CurPage(), 1);
    EXPECT_EQ(view_.selectedRow, 2);
    HotSpot first;
    first.KeyId = 1;
    logic.Image1Click(&first, false);
    EXPECT_EQ(logic.CurPage(), 0);
    EXPECT_EQ(view_.selectedRow, 0);
}

} // namespace

// AutoIdentify is on for the read half. Page 0 holds a library code, so the program run has a code
// to write and the read row can be compared with it.
TEST_F(MainWindowLogicTest, ProgramAndReadRunTheDialogAndShowWhatTheRemoteHolds) {
    MainWindowLogic& logic = makeLogic(true);
    options_.AutoIdentify = true;
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.ResetDevicePages();
    ASSERT_TRUE(logic.SetPageFromCodeNumber(0, 0));
    const QString code = view_.texts[PageTabRow::Edit][0].code;
    ASSERT_FALSE(code.isEmpty());

    // Program: the dialog runs for a family-1 write without the window's
    // device handler, the status bar saying what happens; the read row then
    // shows what was written and the status bar the page again.
    bool handlerDuringDialog = true;
    QString statusDuringDialog;
    transferDialog_.during = [&] {
        handlerDuringDialog = device_.hasChangeHandler();
        statusDuringDialog = view_.status[2];
    };
    // The write runs once as a USB-model write and builds one family-1 image. The window's device
    // handler is away during the dialog and back afterwards. The status shows text 4 meanwhile and
    // the page name afterwards.
    logic.actReadExecute(app::TransferActionsLogic::kProgram);
    ASSERT_EQ(transferDialog_.runs.size(), 1u);
    EXPECT_TRUE(transferDialog_.runs[0].isWrite);
    EXPECT_TRUE(transferDialog_.runs[0].isUsbModel);
    EXPECT_FALSE(handlerDuringDialog);
    EXPECT_TRUE(device_.hasChangeHandler());
    EXPECT_EQ(builders_.family1Builds, 1);
    EXPECT_EQ(statusDuringDialog, FakeTexts::DefaultText(4));
    EXPECT_EQ(view_.status[2], platform::FromCp936(codes_.PageNames[0]));
    EXPECT_EQ(view_.texts[PageTabRow::Read][0].code, code);

    // Read: the head names another model, which loads; the status bar shows
    // the current page again and both rows are shown anew.
    decoder_.headAnswer = {true, 0x0A0E, true, true};
    // The read-back runs inside the dialog, as the real transfer would. The head answer names
    // model 0x0A0E, which loads and resets the page to 0. The decoder is asked once, at offset 0.
    transferDialog_.during = [&] { logic.applyReadBack({1, 2, 3}, 0); };
    logic.IRDeviceTab1PageChanged(1);
    view_.texts.clear();
    logic.actReadExecute(app::TransferActionsLogic::kRead);
    ASSERT_EQ(transferDialog_.runs.size(), 2u);
    EXPECT_FALSE(transferDialog_.runs[1].isWrite);
    EXPECT_EQ(codes_.ModelId, 0x0A0E);
    EXPECT_EQ(logic.CurPage(), 0);
    EXPECT_EQ(view_.status[2], platform::FromCp936(codes_.PageNames[0]));
    EXPECT_EQ(view_.texts[PageTabRow::Read].size(), std::size_t(codes_.PageCount));
    EXPECT_EQ(decoder_.offsets, std::vector<std::size_t>{0});

    // An unknown model: Yes opens the window's model selector.
    decoder_.headAnswer = {true, 0x7777, true, true};
    prompts_.answers = {platform::MessageAnswer::Yes};
    logic.actReadExecute(app::TransferActionsLogic::kRead);
    EXPECT_EQ(dialogs_.count<app::ModelSelectRequest>(), 1);
    EXPECT_EQ(codes_.ModelId, 0x0A0E);
}

TEST_F(MainWindowLogicTest, TransmitWithoutAnOpenDeviceSaysWhy) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false));
    logic.ResetDevicePages();
    // The first transmit has no open device and shows text 67. Once the device reports a denied
    // name, text 1061 is filled with the quoted name and a fix beginning "sudo cp". Nothing is
    // sent in either case.
    texts_.texts[1061] = QStringLiteral("no permission for %s; fix: %s");
    logic.TransmitKey(0);
    device_.denied = QStringLiteral("USB Kal2");
    logic.TransmitKey(0);
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(67)); // a USB remote is not connected
    EXPECT_TRUE(
        prompts_.shown[1].text.startsWith(QStringLiteral("no permission for \"USB Kal2\"; fix: sudo cp ")))
        << prompts_.shown[1].text.toStdString();
    EXPECT_TRUE(device_.sent.empty());
}

TEST_F(MainWindowLogicTest, TransmitSendsTheCodeOfTheRowsOwnEntry) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0D, true, false)); // macro keys after the visible keys
    logic.ResetDevicePages();
    device_.open = true;
    const std::vector<app::KeyTableRow> page0 = logic.keys().rows();
    ASSERT_FALSE(page0.empty());
    // Row 1's own entry in page 0's keys is given format 3 and parameter 0x21, which must appear
    // in the single packet request.
    codes_.Keys[0][std::size_t(page0[1].Entry)].FormatIndex = 3;
    codes_.Keys[0][std::size_t(page0[1].Entry)].Params[0] = 0x21;

    logic.TransmitKey(1);
    ASSERT_EQ(builders_.packetRequests.size(), 1u);
    EXPECT_EQ(builders_.packetRequests[0].FormatIndex, 3);
    EXPECT_EQ(builders_.packetRequests[0].Params[0], 0x21);
    EXPECT_EQ(device_.sent.size(), 1u);

    // A macro row on page 1 holds page 0's entry, not page 1's entry of that number.
    logic.IRDeviceTab1PageChanged(1);
    const std::vector<app::KeyTableRow>& page1 = logic.keys().rows();
    const auto macro = std::find_if(page1.begin(), page1.end(), [](const app::KeyTableRow& row) {
        return row.Kind == app::KeyRowKind::Macro;
    });
    ASSERT_NE(macro, page1.end());
    const auto entry = std::size_t(macro->Entry);
    codes_.Keys[0][entry].FormatIndex = 5;
    // Page 1 is given an entry of the same number with format 6. The packet's format 5 then shows
    // that the macro row read page 0's entry.
    codes_.Keys[1].resize(std::max(codes_.Keys[1].size(), entry + 1));
    codes_.Keys[1][entry].FormatIndex = 6;
    logic.TransmitKey(int(macro - page1.begin()));
    ASSERT_EQ(builders_.packetRequests.size(), 2u);
    EXPECT_EQ(builders_.packetRequests[1].FormatIndex, 5);

    // No row: nothing.
    logic.TransmitKey(int(page1.size()));
    logic.TransmitKey(-1);
    EXPECT_EQ(builders_.packetRequests.size(), 2u);
    EXPECT_TRUE(prompts_.shown.empty());
}

// With automatic reading armed, a device arrival starts exactly one read, but only from the event
// loop, never inside the arrival call.
TEST_F(MainWindowLogicTest, ArrivalStartsOneQueuedReadAndLearningEndsWithTheExitWait) {
    MainWindowLogic& logic = makeLogic(true);
    ASSERT_TRUE(logic.SelectRemoteModel(0x0A0B, true, false));
    logic.transfers().setAutoReadArmed(true);
    device_.open = true;
    device_.plug(true);
    EXPECT_TRUE(transferDialog_.runs.empty()); // the window answers after the device returned
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(transferDialog_.runs.size(), 1u);
    EXPECT_FALSE(transferDialog_.runs[0].isWrite);
    EXPECT_EQ(view_.connected.back(), true);

    // Learning on and off again on a device that does not take the exit report.
    device_.matched = 2;
    logic.transfers().actLearnedExecute();
    EXPECT_TRUE(logic.transfers().learningOn());
    logic.transfers().actLearnedExecute();
    EXPECT_FALSE(logic.transfers().learningOn());
    EXPECT_EQ(dialogs_.count<app::ExitWaitRequest>(), 1);
}
