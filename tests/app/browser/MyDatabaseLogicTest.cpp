// The browser's actions on My Database in a program folder of the test's own:
// a user database written by the program's own writer, the fixture code
// library, a scripted prompter and dialogs, and the local test service for
// uploads. Adding factory and shared codes, copy, rename, delete and upload,
// the names cut to their fields, an entry gone from the file and failed saves.
#include "app/browser/MyDatabaseLogic.h"
#include "QuietBrowserView.h"
#include "app/browser/SharedPageLogic.h"
#include "app/codes/CodeEditorLogic.h"
#include "app/dialogs/BrandInputLogic.h"
#include "app/online/LoginDialogLogic.h"
#include "app/online/ShareDownloadLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/LocalShareService.h"

#include "data/CodeLibrary.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "support/CodeSets.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedAppPath.h"
#include "userdata/KeyMapText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using app::BrowserPage;
using apptest::FakeTexts;
using apptest::LocalShareService;

// Tests the My Database actions against a user database file in a temporary program folder,
// written and read by the program's own functions, over the fixture code library. Scripted dialogs
// and a recording prompter stand in for the user, and a local service stands in for the sharing
// service. The fixture builds the browser, the shared page logic and the actions over one context
// in declaration order. Each test writes the database with writeDatabase, which reloads the index
// and tells the browser. It then selects a row through the browser and runs an action, and checks
// the file bytes, the reloaded entries, the index, the boxes shown and the requests the service
// received. Registered as text 26, so the duplicate message shows the typed names in place of %s.
const QString kDuplicateText = QStringLiteral("My Database already holds \"%s\".");

// The key code is always ten more than the key number, and the first parameter carries the value
// given.
MyDatabaseKey CodedKey(std::int32_t number, const char* name, std::int64_t value) {
    MyDatabaseKey key;
    key.KeyNumber = number;
    key.KeyCode = std::uint8_t(10 + number);
    key.Name = name;
    key.FormatIndex = FindFormatByPid("PID0045");
    key.Pid = "PID0045";
    key.Params[0] = value;
    return key;
}

MyDatabaseEntry Entry(const char* id, const char* device, const char* brand, const char* model) {
    MyDatabaseEntry entry;
    entry.Id = id;
    entry.Device = device;
    entry.Brand = brand;
    entry.Model = model;
    entry.StoredAt = 45000.5;
    // Two keys, numbered 1 and 2, with values 12 and 13.
    entry.Keys = {CodedKey(1, "Power", 12), CodedKey(2, "Mute", 13)};
    return entry;
}

class MyDatabaseLogicTest : public ::testing::Test {
protected:
    MyDatabaseLogicTest() {
        texts.texts[26] = kDuplicateText;
        texts.texts[1003] = QStringLiteral("The file %s could not be written: %s");
        texts.texts[1100] = QStringLiteral("Login");
        texts.texts[1101] = QStringLiteral("Logout %s Score:%s");
        // The texts are set before FormCreate, so everything the browser shows at creation already
        // uses them.
        browser.FormCreate();
    }

    // Over the fixture library, with the test's own code set and user database index.
    app::AppContext contextOf() {
        // The search names must exist before the browser builds its catalogues from RemoteDb, and
        // this call runs while the members are being built.
        BuildSearchNames(ignored, RemoteDb); // before the browser makes its catalogues
        app::AppContext made;
        made.codeSet = &codes;
        made.myDatabaseIndex = &index;
        made.ignoreChars = &ignored;
        return made;
    }

    void SetUp() override {
        ASSERT_TRUE(library.Loaded());
        // A fixture library that failed to load, or a service that is not listening, stops the
        // test here instead of showing up as failures in the actions.
        ASSERT_TRUE(service.listening());
    }

    // The fixture user database: two SONY remotes, written as the program writes it.
    void writeDatabase(const MyDatabaseItems& items = {Entry("1", "TV", "SONY", "KV-1"),
                                                       Entry("2", "DVD", "SONY", "DVP-2")}) {
        // The steps must come in this order: the file is written first, the index is loaded from
        // it, and then the browser lists the index again. Without the last step the page would
        // keep showing the old entries.
        ASSERT_TRUE(SaveMyDatabaseFile(MyDatabasePath(), items).ok());
        LoadMyDatabaseIndex(index);
        browser.MyDatabaseChanged();
    }
    QByteArray databaseBytes() const {
        QFile file(MyDatabasePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    MyDatabaseItems loaded() const {
        MyDatabaseItems items;
        // Records a failure when the file does not load, and returns what was read.
        EXPECT_EQ(LoadMyDatabase(MyDatabasePath(), items), kMyDbLoaded);
        return items;
    }

    // Makes the row of this page's grid current that shows `item`.
    bool select(BrowserPage page, int item) {
        for (int b = 0; b < browser.brands(page).rowCount(); ++b) {
            browser.BrandClick(page, b);
            for (int row = 0; row < browser.grid(page).rowCount(); ++row) {
                browser.GridRowChanged(page, row);
                if (browser.currentItem(page) == item)
                    return true;
            }
        }
        return false;
    }
    // The factory page current with the row of this model current.
    bool selectFactoryModel(const char* model) {
        // Automatic search is off by default, so the search runs explicitly after the filter is
        // set. The exact name check guards against a filter that matched a different model first.
        browser.PageControl1Change(int(BrowserPage::Factory));
        browser.ModelFilterChange(BrowserPage::Factory, QString::fromLatin1(model));
        browser.Search(BrowserPage::Factory);
        const int record = browser.currentItem(BrowserPage::Factory);
        return record >= 0 && RemoteDb.Models[std::size_t(record)].Name == model;
    }

    // The brand input answers with these names.
    void answerNames(const QString& device, const QString& brand, const QString& model) {
        // Captures the names and field sizes the dialog was opened with before replacing the
        // names, and accepts.
        dialogs.answer<app::RemoteInfoRequest>([this, device, brand, model](app::RemoteInfoRequest& request) {
            asked = {request.device, request.brand, request.model};
            askedFields = request.fields;
            request.device = device;
            request.brand = brand;
            request.model = model;
            return true;
        });
    }
    // The login dialog logs the service's user in.
    void answerLogin() {
        // Sets the login state the way a successful dialog would, so the service accepts the
        // user's uploads.
        dialogs.answer<app::ShareLoginRequest>([this](app::ShareLoginRequest&) {
            service.login.UserName = LocalShareService::UserName;
            service.login.Password = LocalShareService::Password;
            service.login.LoggedIn = true;
            service.login.Score = LocalShareService::Score;
            return true;
        });
    }
    std::vector<QString> shownTexts() const {
        std::vector<QString> shownTexts;
        for (const auto& box : prompts.shown)
            shownTexts.push_back(box.text);
        return shownTexts;
    }

    // Declared first so the code library is loaded before contextOf builds search names from it.
    testsupport::ScopedFixtureLibrary library;
    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath{folder.path()};
    LocalShareService service;
    CodeSet codes = testsupport::CodeSetWithKeys(60, false);
    MyDatabaseCatalogue index;
    std::string ignored = " -.";
    // contextOf reads codes, index and ignored, which are declared above and so already built.
    app::AppContext context = contextOf();
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    apptest::FakeWaitBox waitBox;
    browsertest::QuietBrowserView view;
    // The browser, the shared page and the actions are declared in the order each needs the one
    // before it.
    app::CodeBrowserLogic browser{context, {texts, prompts, dialogs, waitBox}, view};
    app::SharedPageLogic sharedPage{{texts, dialogs, service.login}, browser, view};
    app::MyDatabaseLogic actions{
        context, {texts, prompts, dialogs, waitBox, service.share}, browser, sharedPage};
    std::array<QString, 3> asked;
    app::RemoteInfoFields askedFields;
};

TEST_F(MyDatabaseLogicTest, AFactoryCodeIsAddedOnceAndTheSecondAddNamesTheModel) {
    writeDatabase({});
    // The database starts empty, so the add cannot count as a duplicate.
    ASSERT_TRUE(selectFactoryModel("21PT1354"));
    EXPECT_TRUE(view.actions.addToMyData);
    // The first add stores the code and shows text 25 with caption 10.
    actions.actAddToMydataExecute();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(25));
    EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(10));
    const MyDatabaseItems items = loaded();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Device, "TV");
    EXPECT_EQ(items[0].Brand, "PHILIPS");
    EXPECT_EQ(items[0].Model, "21PT1354");
    EXPECT_TRUE(std::any_of(items[0].Keys.begin(), items[0].Keys.end(), [](const MyDatabaseKey& key) {
        return key.FormatIndex >= 0;
    })) << "the code's keys are stored";
    // The My Database page lists it at once.
    ASSERT_EQ(index.Models.size(), 1u);
    EXPECT_EQ(index.Models[0].Name, "21PT1354");
    EXPECT_EQ(browser.brands(BrowserPage::MyDatabase).rowCount(), 1);

    const QByteArray before = databaseBytes();
    // The second add finds the same names in the file. It shows the duplicate text with the model
    // name and caption 44, and leaves the file bytes unchanged.
    actions.actAddToMydataExecute();
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, QStringLiteral("My Database already holds \"21PT1354\"."));
    EXPECT_EQ(prompts.shown[1].caption, FakeTexts::DefaultText(44));
    EXPECT_EQ(databaseBytes(), before);
}

TEST_F(MyDatabaseLogicTest, CopyToNewStoresOnlyNamesThatNoOtherEntryCarries) {
    const struct {
        const char* what;
        const char* device;
        const char* brand;
        const char* model;
        QString shown;
        std::size_t entries;
    } cases[] = {
        {"names unchanged", "TV", "SONY", "KV-1", FakeTexts::DefaultText(60), 2},
        {"names of the other entry, letter case aside", "dvd", "Sony", "dvp-2",
         QStringLiteral("My Database already holds \"dvp-2\"."), 2},
        {"new names", "TV", "SONY", "KV-1 Bedroom", FakeTexts::DefaultText(25), 3},
    };
    std::vector<BrowserPage> refreshed;
    // The hook records each scope refresh, so the test can check that the page is refreshed only
    // when a new entry is stored.
    browser.hooks().refreshScope = [&refreshed](BrowserPage page) { refreshed.push_back(page); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeDatabase();
        prompts.shown.clear();
        refreshed.clear();
        const QByteArray before = databaseBytes();
        ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
        answerNames(QString::fromLatin1(c.device), QString::fromLatin1(c.brand),
                    QString::fromLatin1(c.model));
        actions.actCopyNewExecute();
        EXPECT_EQ(asked, (std::array<QString, 3>{"TV", "SONY", "KV-1"}))
            << "prefilled with the entry's names";
        EXPECT_EQ(shownTexts(), std::vector<QString>{c.shown});
        const MyDatabaseItems items = loaded();
        ASSERT_EQ(items.size(), c.entries);
        // When nothing is stored, the file is byte for byte the same and no refresh runs.
        if (c.entries == 2) {
            EXPECT_EQ(databaseBytes(), before);
            EXPECT_TRUE(refreshed.empty());
            continue;
        }
        EXPECT_EQ(refreshed, std::vector<BrowserPage>{BrowserPage::MyDatabase});
        // The new entry gets the next id, "3", carries the source entry's keys and is marked as
        // made by the user.
        EXPECT_EQ(items[2].Id, "3");
        EXPECT_EQ(items[2].Model, "KV-1 Bedroom");
        EXPECT_EQ(items[2].Keys, items[0].Keys);
        EXPECT_EQ(items[2].Origin, kMyDbMadeByUser);
        EXPECT_EQ(index.Models.size(), 3u);
    }
}

TEST_F(MyDatabaseLogicTest, RenameTakesNamesAnotherEntryCarriesAndCutsThemOnACharacterBoundary) {
    writeDatabase();
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    // Renaming to names that another entry carries, in a different letter case, is allowed. Copy
    // refuses the same names.
    answerNames(QStringLiteral("dvd"), QStringLiteral("sony"), QStringLiteral("DVP-2"));
    actions.actRenameMyExecute();
    // A device gets 8 characters, a brand 32 and a model 32.
    EXPECT_EQ(askedFields, (app::RemoteInfoFields{8, 32, 32})) << "a device type, the file's brand and model";
    EXPECT_TRUE(prompts.shown.empty());
    MyDatabaseItems items = loaded();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Id, "1");
    EXPECT_EQ(items[0].Device + items[0].Brand + items[0].Model, "dvdsonyDVP-2");
    EXPECT_EQ(items[0].Keys.size(), 2u);
    // Both entries now carry the same names, and the lookup returns the first of them.
    EXPECT_EQ(FindMyDatabaseEntry("SONY", "DVD", "DVP-2", items), 0) << "both entries carry the names";

    // A 20-byte device name whose double-byte character takes bytes 16 and 17
    // keeps the 15 bytes before it; a brand of 40 letters keeps 32.
    const QString device = QStringLiteral("ABCDEFGHIJKLMNO") + QChar(0x957F) + QStringLiteral("XYZ"); // 长
    // The string is 20 bytes in CP936: 15 single-byte letters, the two-byte character, then 3 more
    // letters.
    ASSERT_EQ(platform::ToCp936(device).size(), 20u);
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    answerNames(device, QString(40, u'B'), QStringLiteral("M"));
    actions.actRenameMyExecute();
    items = loaded();
    EXPECT_EQ(items[0].Device, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(items[0].Brand, std::string(32, 'B'));
}

TEST_F(MyDatabaseLogicTest, NamesAreCutToTheirFieldsInBytesOnCharacterBoundaries) {
    const QString chang(QChar(0x957F)); // 长, two bytes
    const struct {
        QString typed;
        std::size_t field;
        std::string stored;
    } cases[] = {
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 16, "ABCDEFGHIJKLMNOP"},
        {QStringLiteral("ABCDEFGHIJKLMNO") + chang + QStringLiteral("XYZ"), 16, "ABCDEFGHIJKLMNO"},
        {QStringLiteral("ABCDEFGHIJKLMN") + chang + QStringLiteral("XYZ"), 16, "ABCDEFGHIJKLMN\xB3\xA4"},
        {QString(40, u'b'), 32, std::string(32, 'b')},
        {QString(20, QChar(0x957F)), 32, platform::ToCp936(QString(16, QChar(0x957F)))},
        {QStringLiteral("KV"), 32, "KV"},
    };
    for (const auto& c : cases) {
        const app::EntryNames names =
            c.field == 16 ? app::CutEntryNames(c.typed, {}, {}) : app::CutEntryNames({}, c.typed, c.typed);
        EXPECT_EQ(c.field == 16 ? names.device : names.brand, c.stored) << c.typed.toStdString();
        if (c.field == 32) {
            EXPECT_EQ(names.model, c.stored);
        }
    }
}

TEST_F(MyDatabaseLogicTest, TheEditorsSlotsTakeTheRecordsWhoseFormatIsKnownByPosition) {
    const CodeSet info = testsupport::CodeSetWithKeys(3, true); // six slots
    const int nec = FindFormatByPid("PID0045");
    ASSERT_GE(nec, 0);
    const FormatTree& tree = *ProtocolTable[std::size_t(nec)].Tree;
    MyDatabaseEntry entry = Entry("1", "TV", "SONY", "KV-1");
    // Eight records for six slots means records are taken by position, and the last two get no
    // slot.
    entry.Keys.resize(8, entry.Keys[0]); // more records than slots
    entry.Keys[0].Params = {1, 2, 3, 4, 5, 6, 7, 8};
    entry.Keys[1].Pid = "PID9999"; // no such format
    // The PID with spaces around it still finds its format, so the slot's PID is stored with the
    // spaces trimmed.
    entry.Keys[2].Pid = " PID0045 ";
    entry.Keys[2].Name = "Vol+";
    const std::vector<ColumnCode> keySlots = app::EntryKeySlots(info, entry);
    ASSERT_EQ(keySlots.size(), 6u);
    for (int c = 0; c < 6; ++c) {
        // Each slot takes its key number and key code from its column of the code set, not from
        // the record.
        EXPECT_EQ(keySlots[std::size_t(c)].KeyNumber, KeyNumberOfColumn(info, c)) << c;
        EXPECT_EQ(keySlots[std::size_t(c)].KeyCode, KeyCodeOfColumn(info, c)) << c;
    }
    EXPECT_EQ(keySlots[0].Pid, "PID0045");
    EXPECT_EQ(keySlots[0].FormatIndex, nec);
    EXPECT_EQ(keySlots[0].ProtocolName, tree.RootRecord()->Name());
    EXPECT_EQ(keySlots[0].Caption, "Power");
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(keySlots[0].Params[std::size_t(v)], v < tree.ParamCount() ? v + 1 : 0) << "value " << v;
    EXPECT_EQ(keySlots[1].FormatIndex, -1);
    // A record with an unknown PID gives an empty slot: no format, no PID and no caption.
    EXPECT_TRUE(keySlots[1].Pid.empty());
    EXPECT_TRUE(keySlots[1].Caption.empty());
    EXPECT_EQ(keySlots[2].Pid, "PID0045");
    EXPECT_EQ(keySlots[2].Caption, "Vol+");
}

TEST_F(MyDatabaseLogicTest, TheEditorOpensOnTheEntryAndThePageShowsWhatItSaved) {
    writeDatabase();
    // Item 1 is the second entry, so the request must carry its id "2" and index 1.
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 1));
    std::vector<BrowserPage> refreshed;
    browser.hooks().refreshScope = [&refreshed](BrowserPage page) { refreshed.push_back(page); };
    dialogs.answer<app::CodeEditRequest>([this](app::CodeEditRequest& request) {
        EXPECT_EQ(request.device + request.brand + request.model, QStringLiteral("DVDSONYDVP-2"));
        EXPECT_EQ(request.entryId, QStringLiteral("2"));
        EXPECT_EQ(request.entryIndex, 1);
        // The code set has 60 keys, so the request holds 60 slots, even though the entry has only
        // two keys.
        EXPECT_EQ(request.keySlots.size(), 60u) << "one slot per key of the model";
        EXPECT_EQ(request.keySlots[0].Pid, "PID0045");
        EXPECT_EQ(request.keySlots[1].Caption, "Mute");
        // The editor saves the entry under another model name.
        MyDatabaseItems items = loaded();
        items[1].Model = "DVP-3";
        EXPECT_TRUE(SaveMyDatabaseFile(MyDatabasePath(), items).ok());
        // The fake editor saves the file itself, reports that it saved, and returns false. Because
        // it reported a save, the page reloads the index and refreshes My Database.
        request.saved = true;
        return false;
    });
    actions.actEditMyExecute();
    EXPECT_EQ(dialogs.count<app::CodeEditRequest>(), 1);
    ASSERT_EQ(index.Models.size(), 2u);
    EXPECT_EQ(index.Models[1].Name, "DVP-3");
    EXPECT_EQ(refreshed, std::vector<BrowserPage>{BrowserPage::MyDatabase});
}

TEST_F(MyDatabaseLogicTest, DeleteAsksFirstAndRemovesTheEntry) {
    writeDatabase();
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 1));
    std::vector<BrowserPage> refreshed;
    browser.hooks().refreshScope = [&refreshed](BrowserPage page) { refreshed.push_back(page); };
    const QByteArray before = databaseBytes();
    // The first answer is No, so the entry stays and the file is unchanged.
    prompts.answers = {platform::MessageAnswer::No};
    actions.actDelFromMyExecute();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(52));
    EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(44));
    EXPECT_EQ(databaseBytes(), before);

    // With Yes, the entry is removed from the file and from the index, and My Database is
    // refreshed.
    prompts.answers = {platform::MessageAnswer::Yes};
    actions.actDelFromMyExecute();
    const MyDatabaseItems items = loaded();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Model, "KV-1");
    ASSERT_EQ(index.Models.size(), 1u);
    EXPECT_EQ(index.Models[0].Name, "KV-1");
    // The embedded search's candidates come from the My Database page again.
    EXPECT_EQ(refreshed, std::vector<BrowserPage>{BrowserPage::MyDatabase});
}

TEST_F(MyDatabaseLogicTest, AnEntryGoneFromTheFileEndsEveryEntryActionWithTheRestartBox) {
    const struct {
        const char* what;
        void (app::MyDatabaseLogic::*action)();
    } cases[] = {
        {"copy", &app::MyDatabaseLogic::actCopyNewExecute},
        {"rename", &app::MyDatabaseLogic::actRenameMyExecute},
        {"edit", &app::MyDatabaseLogic::actEditMyExecute},
        {"delete", &app::MyDatabaseLogic::actDelFromMyExecute},
        {"upload", &app::MyDatabaseLogic::actonUpLoadExecute},
    };
    // Answers for the names and the login are set up front, so that only the missing entry can
    // stop each action.
    answerNames(QStringLiteral("TV"), QStringLiteral("NEW"), QStringLiteral("NAME"));
    answerLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeDatabase();
        ASSERT_TRUE(select(BrowserPage::MyDatabase, 1));
        // The file loses its second entry behind the page.
        ASSERT_TRUE(SaveMyDatabaseFile(MyDatabasePath(), {Entry("1", "TV", "SONY", "KV-1")}).ok());
        const QByteArray before = databaseBytes();
        prompts.shown.clear();
        // Yes answers a delete confirmation, so the delete action also reaches its check for the
        // missing entry.
        prompts.answers = {platform::MessageAnswer::Yes};
        (actions.*c.action)();
        EXPECT_FALSE(actions.uploading());
        ASSERT_FALSE(prompts.shown.empty());
        // Every action ends with the restart box and writes nothing; the upload is not left
        // running.
        EXPECT_EQ(prompts.shown.back().text, app::MyDatabaseLogic::kRestartText);
        EXPECT_EQ(databaseBytes(), before);
    }
    EXPECT_EQ(dialogs.count<app::RemoteInfoRequest>(), 0) << "nothing asked for an entry that is gone";
    EXPECT_EQ(dialogs.count<app::CodeEditRequest>(), 0);
    EXPECT_TRUE(service.operations.uploads().empty());
}

TEST_F(MyDatabaseLogicTest, AnUploadLogsInAndReachesTheServiceWithTheGoldenHeader) {
    writeDatabase();
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    answerLogin();
    actions.actonUpLoadExecute();
    EXPECT_EQ(dialogs.count<app::ShareLoginRequest>(), 1);
    EXPECT_TRUE(waitBox.visible);
    // The upload runs while the event loop is served; the wait box is shown until the reply
    // arrives.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !actions.uploading(); }));
    EXPECT_FALSE(waitBox.visible);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, QStringLiteral("Info"));
    // An accepted upload raises the score shown in the login caption by one.
    EXPECT_EQ(view.loginCaption, QStringLiteral("Logout walker Score:%1").arg(LocalShareService::Score + 1))
        << "the upload's new score";

    ASSERT_EQ(service.operations.uploads().size(), 1u);
    std::string text;
    // The entry's text, with both of its keys written, follows the header.
    ASSERT_EQ(MyDatabaseEntryToKeyText(loaded()[0], text), 2);
    // A 440-byte zero-filled header. Each text field starts with its length byte, so "TV" is
    // written as byte 2 followed by the two letters.
    std::string golden(440, '\0');
    const std::size_t whole = golden.size() + text.size();
    // The whole length is written in four bytes, least significant first, with the top two bytes
    // always zero. A 100-byte text gives 540, written as 0x1C, 0x02, 0, 0.
    const std::string wholeLength{char(whole & 0xFF), char(whole >> 8), '\0', '\0'};
    const std::pair<std::size_t, std::string> fields[] = {
        {0, "\x01"},
        {1, "\x06walker"},
        {33, "\x0EQv7#Ztx-walker"},
        {65, "\x02TV"},
        {72, "\x04SONY"},
        {105, "\x04KV-1"},
        {170, "\x02"},
        {427, wholeLength}, // the header and the text
        {431, "\x01"
              "0"},
    };
    for (const auto& [at, bytes] : fields)
        golden.replace(at, bytes.size(), bytes);
    EXPECT_EQ(service.operations.uploads()[0].body.toStdString(), golden + text);

    // A refused upload shows the service's reply all the same.
    service.login.Password = QStringLiteral("wrong");
    actions.actonUpLoadExecute();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !actions.uploading(); }));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_TRUE(prompts.shown[1].text.startsWith(QStringLiteral("error:")))
        << prompts.shown[1].text.toStdString();
    EXPECT_EQ(service.operations.uploads().size(), 1u);
}

TEST_F(MyDatabaseLogicTest, AnUploadNamesTheKeysWhoseProtocolIsGoneBeforeItGoes) {
    MyDatabaseEntry entry = Entry("1", "TV", "SONY", "KV-1");
    // The first key's format is unknown, so it cannot be written as text.
    entry.Keys[0].Pid = "PID9999"; // no such format
    writeDatabase({entry});
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    answerLogin();
    actions.actonUpLoadExecute();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !actions.uploading(); }));
    ASSERT_EQ(prompts.shown.size(), 2u);
    // The first box names the unwritten key by its name. The upload then goes ahead with only the
    // one key that could be written.
    EXPECT_EQ(prompts.shown[0].text, UnwrittenKeysText({"Power"}));
    EXPECT_EQ(prompts.shown[1].caption, QStringLiteral("Info")) << "then the service's reply";
    ASSERT_EQ(service.operations.uploads().size(), 1u);
    EXPECT_EQ(service.operations.uploads()[0].keyCount, 1);
}

TEST_F(MyDatabaseLogicTest, ACancelledLoginUploadsNothing) {
    writeDatabase();
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    // No login answer is set here, so after the one login dialog the action stops: nothing is
    // uploaded and no box is shown.
    actions.actonUpLoadExecute();
    EXPECT_EQ(dialogs.count<app::ShareLoginRequest>(), 1);
    EXPECT_FALSE(actions.uploading());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(service.requests("UploadIRData"), 0u);
}

TEST_F(MyDatabaseLogicTest, ASharedRemoteIsDownloadedIntoANewEntry) {
    writeDatabase({});
    const testservice::FixtureRemote& remote =
        service.operations.fixtures().remotes[0]; // 101, TV, Brightline
    // One shared item, whose id matches the service's first fixture remote.
    browser.ShareListLoaded({{101, "TV", "BRIGHTLINE", "BL-200", "tester"}});
    browser.PageControl1Change(int(BrowserPage::Shared));
    ASSERT_TRUE(select(BrowserPage::Shared, 0));
    answerLogin();
    QString askedId;
    dialogs.answer<app::ShareDownloadRequest>([&](app::ShareDownloadRequest& request) {
        askedId = request.shareId;
        EXPECT_EQ(request.mode, app::ShareDownloadMode::File);
        // The fake download dialog returns the fixture's key text as if it had been downloaded.
        request.result = remote.keyText;
        return true;
    });
    actions.tsGrid3DblClick();
    EXPECT_EQ(askedId, QStringLiteral("101"));
    // The new entry takes its names from the shared item, not from the key text. A download leaves
    // the score unchanged.
    EXPECT_EQ(shownTexts(), std::vector<QString>{FakeTexts::DefaultText(25)});
    MyDatabaseItems items = loaded();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Device + "/" + items[0].Brand + "/" + items[0].Model, "TV/BRIGHTLINE/BL-200");
    EXPECT_EQ(index.Models.size(), 1u);
    EXPECT_EQ(view.loginCaption, QStringLiteral("Logout walker Score:%1").arg(LocalShareService::Score));

    // The second time the names are found before anything is downloaded.
    const QByteArray before = databaseBytes();
    // The names are already in the file, so the duplicate check stops the add before any second
    // download.
    actions.actAddToMydataExecute();
    EXPECT_EQ(dialogs.count<app::ShareDownloadRequest>(), 1);
    EXPECT_EQ(prompts.shown.back().text, QStringLiteral("My Database already holds \"BRIGHTLINE/BL-200\"."));
    EXPECT_EQ(databaseBytes(), before);

    // A text that does not read is named by the reader's result; nothing is stored.
    writeDatabase({});
    ASSERT_TRUE(select(BrowserPage::Shared, 0));
    dialogs.answer<app::ShareDownloadRequest>([](app::ShareDownloadRequest& request) {
        request.result = "no key lines at all";
        return true;
    });
    actions.actAddToMydataExecute();
    // The reader's error is shown, and the database stays empty.
    EXPECT_TRUE(prompts.shown.back().text.startsWith(QStringLiteral("File error code:")));
    EXPECT_TRUE(loaded().empty());
}

TEST_F(MyDatabaseLogicTest, LoggingOutThroughTheLabelForgetsTheUserAndAsksAgain) {
    answerLogin();
    // The first click logs in through the dialog; the second logs out without a dialog.
    sharedPage.labLoginClick();
    EXPECT_EQ(view.loginCaption, QStringLiteral("Logout walker Score:%1").arg(LocalShareService::Score));
    sharedPage.labLoginClick();
    EXPECT_EQ(view.loginCaption, QStringLiteral("Login"));
    // Logging out clears the name, password, score and login flag.
    EXPECT_FALSE(service.login.LoggedIn);
    EXPECT_TRUE(service.login.UserName.isEmpty());
    EXPECT_TRUE(service.login.Password.isEmpty());
    EXPECT_EQ(service.login.Score, 0);
    EXPECT_EQ(dialogs.count<app::ShareLoginRequest>(), 1);

    writeDatabase({});
    browser.ShareListLoaded({{101, "TV", "BRIGHTLINE", "BL-200", "tester"}});
    browser.PageControl1Change(int(BrowserPage::Shared));
    // The login was cleared, so adding from the shared page opens the login dialog again.
    actions.actAddToMydataExecute();
    EXPECT_EQ(dialogs.count<app::ShareLoginRequest>(), 2) << "the shared add asks for the login again";
}

TEST_F(MyDatabaseLogicTest, AFailedSaveNamesTheFileAndKeepsWhatWasThere) {
    writeDatabase();
    const QByteArray before = databaseBytes();
    const QString data = QFileInfo(MyDatabasePath()).absolutePath();
    // A folder the program may not write into; the superuser writes anyway, and
    // then the disk is full instead.
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    const bool readOnly = geteuid() != 0;
    std::optional<testsupport::ScopedFileSizeLimit> full;
    if (!readOnly)
        full.emplace(std::uint64_t(before.size() / 2));

    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    answerNames(QStringLiteral("TV"), QStringLiteral("SONY"), QStringLiteral("KV-1 Copy"));
    // Copy, add and rename each try to save, and each one fails.
    actions.actCopyNewExecute();
    ASSERT_TRUE(selectFactoryModel("21PT1354"));
    actions.actAddToMydataExecute();
    ASSERT_TRUE(select(BrowserPage::MyDatabase, 0));
    actions.actRenameMyExecute();
    // The limit and the permissions are restored so the temporary folder can be removed at the
    // end.
    full.reset();
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(prompts.shown.size(), 3u);
    for (const auto& box : prompts.shown) {
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        // Each of the three boxes has the caption Error and names the file by its native path.
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(MyDatabasePath()))) << box.text.toStdString();
    }
    // The failed saves leave the file as it was, and the index still shows the two entries the
    // file holds.
    EXPECT_EQ(databaseBytes(), before);
    EXPECT_EQ(index.Models.size(), 2u);
    EXPECT_EQ(index.Models[0].Name, "KV-1") << "the page shows the file as it is";
}

} // namespace
