// The main window's file commands and its download history, on the fixture code
// library with a folder of its own for the user's files, scripted dialogs and
// prompts: key files saved and opened (the file's format before the chosen
// filter), failed saves that keep the previous file, My Database, an upload to
// the local test service, and the history list with its actions.
#include "app/dialogs/BrandInputLogic.h"
#include "app/mainwindow/MainWindow.h"
#include "app/online/LoginDialogLogic.h"
#include "app/shared/FileDialogs.h"
#include "app/support/LocalShareService.h"
#include "app/support/MainWindowFakes.h"
#include "app/support/PageKeyCodes.h"
#include "data/CodeSet.h"
#include "online/ShareClient.h"
#include "support/DefaultCodeSets.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "userdata/History.h"
#include "userdata/HistoryFile.h"
#include "userdata/KeyMapText.h"
#include "userdata/UserDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

using app::FileDialogRequest;

// PageStatus value the tests write to mark page 0 as holding the user's own codes; a library page
// has status 0 after open(), and Save and Upload stay disabled until this value is set.
constexpr std::uint8_t kOwnCodes = 2;

// An empty array stands for a file that could not be opened, so a missing file and an empty file
// compare alike.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure as well as a failed open, so a true result means every byte
// reached the file.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first family-0 model of the fixture library with its pages filled from
// the library, in a window over fakes; the user's files go to a folder of the
// test's own.
struct FilesWindow {
    // Runs from the default member initializer of context, after codes and options are built
    // because they are declared earlier. The catalogue pointer goes to the static index, so every
    // FilesWindow in the process shares one My Database catalogue.
    static app::AppContext ContextOf(CodeSet& codes, app::RunOptions& options) {
        app::AppContext context;
        context.codeSet = &codes;
        context.options = &options;
        context.myDatabaseIndex = &index;
        return context;
    }

    // The language texts of the build (for a picture), or the fakes' "text n".
    explicit FilesWindow(bool languageFile = false)
        : window(
              context,
              {languageFile ? static_cast<app::TextPort&>(languageTexts) : fakes.texts, fakes.prompts,
               fakes.device, fakes.waitBox, fakes.dialogs},
              [this] { return library.Models(); }, fakes.transferParts()) {
        // The fake texts get printf-style templates, so the prompts carry their arguments: the
        // model name, the file name with its reason, and the history line. The tests then compare
        // the filled text or match its start.
        fakes.texts.texts[26] = QStringLiteral("My Database already holds \"%s\".");
        fakes.texts.texts[1006] = QStringLiteral("The file %s could not be read: %s");
        fakes.texts.texts[1007] = QStringLiteral("Delete \"%s\" from the download history?");
    }

    // The language files of the build, which the user's file messages and a
    // picture's texts come from.
    static bool CopyLanguageFiles(const QTemporaryDir& folder) {
        // Any failure returns false, which makes open() fail. The copies go into the fresh
        // temporary folder, so no target file exists yet.
        if (!QDir(folder.path()).mkpath(QStringLiteral("data")))
            return false;
        for (const QString& file : {QStringLiteral("data/Language.ini"), QStringLiteral("data/Language.sil")})
            if (!QFile::copy(testsupport::BuiltAppDir() + file, folder.filePath(file)))
                return false;
        return true;
    }

    // Takes the first model that is not a USB one. False when the library or the language files
    // are missing, when selecting the model fails, or when every model is a USB one.
    bool open() {
        if (!library.Loaded() || !languageFiles)
            return false;
        for (const RemoteModel& model : library.Models()) {
            if (model.IsUsb)
                continue;
            if (!window.logic().SelectRemoteModel(model.ModelId, true, false))
                return false;
            // The assignment keeps the CodeSet's address, which the window holds through the
            // context, but the window is not told of the new codes. The two refreshes redraw the
            // tabs and the key grid from them.
            codes = testsupport::DefaultModelWithCodes(library.Models(), model);
            window.logic().RefreshDeviceTabs();
            window.logic().RefreshKeyGrid();
            return true;
        }
        return false;
    }

    // Page 0 as the user changed it.
    void ownCodes() {
        // The window does not see a changed status by itself. The refresh of the key grid is what
        // enables Save and Upload; the tests expect that right after this call.
        codes.PageStatus[0] = kOwnCodes;
        window.logic().RefreshKeyGrid();
    }

    // Null when no action has that object name.
    QAction* action(const char* name) { return window.findChild<QAction*>(QLatin1String(name)); }
    // Only builds a path inside the test's folder; whether the file exists is not checked.
    QString file(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // The brand input dialog takes these names; the file dialogs `chosen`.
    void answerDialogs(const QString& chosen, int filter = 1, QString model = QStringLiteral("BL-200")) {
        // The handlers capture model, chosen and filter by value because they run later, when an
        // action triggers. Each records the request first, so a test can check afterwards what was
        // asked.
        fakes.dialogs.answer<app::RemoteInfoRequest>([this, model](app::RemoteInfoRequest& r) {
            infoFields.push_back(r.fields);
            r.device = QStringLiteral("TV");
            r.brand = QStringLiteral("Brightline");
            r.model = model;
            return true;
        });
        // Filter indices 1, 2 and 3 are the key-map, Pronto and UEI filters, going by the cases of
        // openTakesTheFilesFormatBeforeTheChosenFilter.
        fakes.dialogs.answer<FileDialogRequest>([this, chosen, filter](FileDialogRequest& r) {
            asked.push_back(r);
            r.fileName = chosen;
            r.filterIndex = filter;
            return true;
        });
    }
    // An empty string when no prompt was shown, which matches the cases that expect no message.
    QString lastMessage() const {
        return fakes.prompts.shown.empty() ? QString() : fakes.prompts.shown.back().text;
    }

    // Declared first: appPath and languageFiles use its path, so it must exist before them and
    // outlive them.
    QTemporaryDir folder;
    // Keeps the user's files, My Database and the history inside the test's folder while the
    // window lives, so each test starts without history.
    testsupport::ScopedAppPath appPath{folder.path()};
    testsupport::ScopedFixtureLibrary library;
    // Static inline so the static ContextOf can take its address; its contents carry over from one
    // test to the next.
    static inline MyDatabaseCatalogue index;
    CodeSet codes;
    app::RunOptions options{false, true, false};
    app::AppContext context = ContextOf(codes, options);
    // Initialised after folder, so the copies go into a folder that exists.
    bool languageFiles = CopyLanguageFiles(folder);
    apptest::MainWindowFakes fakes;
    app::LanguageFileTexts languageTexts;
    // Declared after context, fakes and languageTexts, so those are built before the window and
    // destroyed after it.
    app::MainWindow window;
    // Every file dialog request, in the order asked.
    std::vector<FileDialogRequest> asked;
    std::vector<app::RemoteInfoFields> infoFields; // of each brand input dialog
};

// A history entry of the code set under its own description.
HistoryEntry EntryOf(const CodeSet& codes, const char* description, double day) {
    // Only the description is replaced. The tests give every entry the same day, 45000, so the
    // list order comes from the order in which entries were added.
    HistoryEntry entry = HistoryEntryFromCodeSet(codes, day);
    entry.Description = description;
    return entry;
}

} // namespace

// Each slot builds its own FilesWindow with its own folder; only the static My Database catalogue
// is shared between them.
class MainWindowFilesTest : public QObject {
    Q_OBJECT

private slots:
    void openTakesTheFilesFormatBeforeTheChosenFilter();
    void libraryPageIsSavedOnlyOnceChanged();
    void savedPageOpensWithTheSameCodes();
    void failedSaveNamesTheFileAndKeepsThePreviousOne();
    void pageAlreadyInMyDatabaseIsNotStoredAgain();
    void uploadReachesTheServiceWithTheHeaderAndTheText();
    void historyListShowsTheFileAndItsActionsChangeIt();
    void deleteAndClearAskFirst();
};

// A FileFormat line in the file decides its format; only an untagged file falls back to the chosen
// filter. So a tagged Pronto file imports even with the UEI filter, while an untagged one fails
// with the key-map filter (error code 1).
void MainWindowFilesTest::openTakesTheFilesFormatBeforeTheChosenFilter() {
    // The same Power key in two encodings: a Pronto line and a key-map line.
    const QByteArray pronto = "1,Power=5000 0073 0000 0001 0005 000C\r\n";
    const QByteArray keys = "1,Power=0045 2 5 C\r\n";
    const struct {
        const char* what;
        QByteArray text;
        int filter;
        QString message; // shown after the import; empty when none
        bool imported;
    } cases[] = {
        {"untagged keys with the UEI filter", "Button's counts=1\r\n" + keys, 3,
         QStringLiteral("File error code:255"), false},
        {"a Pronto file with the key-map filter",
         "FileFormat=Pronto\r\nButton's counts=1\r\n" + pronto,
         1,
         {},
         true},
        {"a Pronto file with the UEI filter",
         "FileFormat=Pronto\r\nButton's counts=1\r\n" + pronto,
         3,
         {},
         true},
        {"untagged Pronto with the Pronto filter", "Button's counts=1\r\n" + pronto, 2, {}, true},
        {"untagged Pronto with the key-map filter", "Button's counts=1\r\n" + pronto, 1,
         QStringLiteral("File error code:1"), false},
    };
    // A fresh window for each case, so one import cannot change the page the next case starts
    // from.
    for (const auto& c : cases) {
        FilesWindow w;
        QVERIFY(w.open());
        const QString path = w.file("codes.txt");
        QVERIFY(WriteAll(path, c.text));
        // A snapshot of page 0, which a failed import must leave unchanged.
        const auto before = apptest::PageKeyCodes(w.codes, 0);
        w.answerDialogs(path, c.filter);
        w.action("actvOpenRawFile")->trigger();
        // One open dialog, which offers all three filters.
        QCOMPARE(w.asked.size(), std::size_t{1});
        QCOMPARE(int(w.asked[0].filters.size()), 3);
        QCOMPARE(w.lastMessage(), c.message);
        if (c.imported) {
            // An imported page is named "File".
            QCOMPARE(w.codes.PageCode[0], std::string("File"));
            const ColumnCode* power = nullptr;
            // The loop keeps the last coded key; the file holds only Power, so that key is the one
            // checked.
            for (const ColumnCode& key : w.codes.Keys[0])
                if (key.FormatIndex >= 0)
                    power = &key;
            QVERIFY2(power && power->Pid == "PID0045", c.what);
        } else {
            QVERIFY2(apptest::PageKeyCodes(w.codes, 0) == before, c.what);
        }
        // The wait box closes after every import, whether it succeeded or not.
        QVERIFY(!w.fakes.waitBox.visible);
    }

    // A file that cannot be read is named with the reason.
    FilesWindow w;
    QVERIFY(w.open());
    const QString missing = w.file("missing.txt");
    // Called directly, so no file dialog is asked. The message names the path with native
    // separators.
    w.window.files().ImportIRFile(missing, 1);
    QVERIFY2(w.lastMessage().startsWith(QStringLiteral("The file ") + QDir::toNativeSeparators(missing)),
             qPrintable(w.lastMessage()));
}

// On a library page (status 0) Save is disabled but Open and My Database are enabled. Upload also
// needs a share client, so it stays disabled even after ownCodes.
void MainWindowFilesTest::libraryPageIsSavedOnlyOnceChanged() {
    FilesWindow w;
    QVERIFY(w.open());
    QAction* save = w.action("actvSaveRawFile");
    QVERIFY(save);
    QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(w.codes.PageStatus[0], std::uint8_t{0});
    QVERIFY(!save->isEnabled());
    QVERIFY(w.action("actvOpenRawFile")->isEnabled());
    QVERIFY(!w.action("actUpload")->isEnabled());
    QVERIFY(w.action("actvSaveBase")->isEnabled());
    w.ownCodes();
    QVERIFY(save->isEnabled());
    QVERIFY2(!w.action("actUpload")->isEnabled(), "no share client");
}

// Save runs the brand input dialog, whose answers name the page. Opening the saved file then
// brings back the same key codes and the model name from the dialog.
void MainWindowFilesTest::savedPageOpensWithTheSameCodes() {
    FilesWindow w;
    QVERIFY(w.open());
    w.ownCodes();
    const auto saved = apptest::PageKeyCodes(w.codes, 0);
    QVERIFY(!saved.empty());
    const QString path = w.file("page.txt");
    w.answerDialogs(path);
    w.action("actvSaveRawFile")->trigger();
    QVERIFY2(w.fakes.prompts.shown.empty(), qPrintable(w.lastMessage()));
    QCOMPARE(w.asked.at(0).kind, FileDialogRequest::Kind::Save);
    QVERIFY(w.asked[0].confirmOverwrite);
    // The first save dialog starts in the user's home folder.
    QCOMPARE(w.asked[0].folder, QDir::homePath()); // at first the user's home, never the working folder
    QCOMPARE(w.codes.PageBrand[0], std::string("Brightline"));
    QVERIFY(ReadAll(path).startsWith("FileFormat=QUZTOOL"));

    // Resetting the status to 0 lets Open replace the page without asking.
    ClearPage(w.codes, 0, true);
    w.codes.PageStatus[0] = 0;
    w.asked.clear();
    w.action("actvOpenRawFile")->trigger();
    QCOMPARE(w.asked.at(0).kind, FileDialogRequest::Kind::Open);
    QVERIFY2(w.fakes.prompts.shown.empty(), qPrintable(w.lastMessage()));
    QVERIFY(apptest::PageKeyCodes(w.codes, 0) == saved);
    QCOMPARE(w.codes.PageModel[0], std::string("BL-200"));

    // A page of the user's own codes is replaced only after Yes.
    w.codes.PageStatus[0] = kOwnCodes;
    w.fakes.prompts.answers = {platform::MessageAnswer::No};
    w.asked.clear();
    w.action("actvOpenRawFile")->trigger();
    QVERIFY(w.asked.empty());
    QCOMPARE(w.lastMessage(), apptest::FakeTexts::DefaultText(17));
}

// Two ways a write can fail, a read-only folder and a file size limit at the previous file's size.
// Each time the message names the file, the old contents stay, and no other file, hidden ones
// included, is left in the folder.
void MainWindowFilesTest::failedSaveNamesTheFileAndKeepsThePreviousOne() {
    for (const bool fullDisk : {false, true}) {
        FilesWindow w;
        QVERIFY(w.open());
        w.ownCodes();
        QVERIFY(QDir(w.folder.path()).mkpath(QStringLiteral("keys")));
        const QString path = w.file("keys/page.txt");
        const QByteArray previous = "FileFormat=QUZTOOL\r\nthe previous file\r\n";
        QVERIFY(WriteAll(path, previous));
        w.answerDialogs(path);
        {
            // Optionals let exactly one guard be active. Both end at the closing brace, before the
            // file is read back and the folder listed.
            std::optional<testsupport::ScopedReadOnlyFolder> readOnly;
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (fullDisk)
                QVERIFY(limit.emplace(std::uint64_t(previous.size())).active());
            else
                QVERIFY(readOnly.emplace(w.file("keys")).active());
            w.action("actvSaveRawFile")->trigger();
        }
        QCOMPARE(w.fakes.prompts.shown.size(), std::size_t{1});
        QVERIFY2(w.lastMessage().startsWith(QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                                            QStringLiteral(" could not be written: ")),
                 qPrintable(w.lastMessage()));
        QCOMPARE(ReadAll(path), previous);
        QCOMPARE(QDir(w.file("keys")).entryList(QDir::Files | QDir::Hidden), QStringList{"page.txt"});
    }
}

void MainWindowFilesTest::pageAlreadyInMyDatabaseIsNotStoredAgain() {
    FilesWindow w;
    QVERIFY(w.open());
    // A library page without a device name is asked for its names.
    QVERIFY(w.codes.PageDevice[0].empty());
    w.answerDialogs({});
    w.action("actvSaveBase")->trigger();
    QCOMPARE(w.fakes.dialogs.count<app::RemoteInfoRequest>(), 1);
    // Its edits take what the page keeps: 8, 16 and 16 bytes.
    QCOMPARE(w.infoFields, (std::vector<app::RemoteInfoFields>{{8, 16, 16}}));
    // Text 25 is the message after a page has been stored, the same one DockedCodeBrowserTest
    // expects.
    QCOMPARE(w.lastMessage(), apptest::FakeTexts::DefaultText(25));
    const QByteArray stored = ReadAll(MyDatabasePath());
    QVERIFY(!stored.isEmpty());
    QCOMPARE(FilesWindow::index.Models.size(), std::size_t{1});

    // Now it names its device: no dialog, and the same names are there already.
    w.action("actvSaveBase")->trigger();
    QCOMPARE(w.fakes.dialogs.count<app::RemoteInfoRequest>(), 1);
    const auto& shown = w.fakes.prompts.shown.back();
    QCOMPARE(shown.text, QStringLiteral("My Database already holds \"BL-200\"."));
    QCOMPARE(shown.caption, apptest::FakeTexts::DefaultText(44));
    QCOMPARE(ReadAll(MyDatabasePath()), stored);

    // A page of the user's own is asked for its names first.
    w.ownCodes();
    w.answerDialogs({}, 1, QStringLiteral("BL-300"));
    w.action("actvSaveBase")->trigger();
    QCOMPARE(w.fakes.dialogs.count<app::RemoteInfoRequest>(), 2);
    MyDatabaseItems items;
    QCOMPARE(LoadMyDatabase(MyDatabasePath(), items), kMyDbLoaded);
    QCOMPARE(items.size(), std::size_t{2});
    QCOMPARE(items[1].Model, std::string("BL-300"));
    QCOMPARE(FilesWindow::index.Models.size(), std::size_t{2});
}

void MainWindowFilesTest::uploadReachesTheServiceWithTheHeaderAndTheText() {
    // A local test service, so the upload goes out over a real connection.
    apptest::LocalShareService service;
    QVERIFY(service.listening());
    FilesWindow w;
    QVERIFY(w.open());
    w.window.setShareClient(&service.share, &service.login);
    QAction* upload = w.action("actUpload");
    QCOMPARE(upload->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    QVERIFY2(!upload->isEnabled(), "a library page");
    w.ownCodes();
    QVERIFY(upload->isEnabled());

    // Not logged in: the login dialog first; cancelled, nothing goes.
    upload->trigger();
    QCOMPARE(w.fakes.dialogs.count<app::ShareLoginRequest>(), 1);
    QCOMPARE(w.fakes.dialogs.count<app::RemoteInfoRequest>(), 0);

    // Logging in sets the service's own user name and password on the login object, the
    // credentials the service checks.
    w.fakes.dialogs.answer<app::ShareLoginRequest>([&](app::ShareLoginRequest&) {
        service.login.UserName = apptest::LocalShareService::UserName;
        service.login.Password = apptest::LocalShareService::Password;
        service.login.LoggedIn = true;
        return true;
    });
    // A key whose protocol is gone is named, as Save names it, before the rest goes.
    const auto coded = std::find_if(w.codes.Keys[0].begin(), w.codes.Keys[0].end(),
                                    [](const ColumnCode& key) { return key.FormatIndex >= 0; });
    QVERIFY(coded != w.codes.Keys[0].end());
    coded->Pid = "PID9999";
    coded->Caption = "Lost protocol";
    w.answerDialogs({});
    upload->trigger();
    // The upload runs asynchronously with the wait box shown; QTRY keeps processing events for up
    // to 5 seconds until the box hides.
    QVERIFY(w.fakes.waitBox.visible);
    QTRY_VERIFY_WITH_TIMEOUT(!w.fakes.waitBox.visible, 5000);
    QCOMPARE(w.fakes.prompts.shown.size(), std::size_t{2});
    QCOMPARE(w.fakes.prompts.shown[0].text, UnwrittenKeysText({"Lost protocol"}));
    QCOMPARE(w.fakes.prompts.shown[1].caption, QStringLiteral("Info"));

    std::string text;
    // The header counts the coded key lines the text holds, without the lost key,
    // which the count line still counts.
    const int keys = SavePageToKeyText(w.codes, 0, text);
    QVERIFY(text.find("Lost protocol") == std::string::npos);
    const int counted = PageProgrammedKeyCount(w.codes, 0);
    QCOMPARE(counted, keys + 1);
    QVERIFY(text.find("Button's counts=" + std::to_string(counted) + "\r\n") != std::string::npos);
    QCOMPARE(service.operations.uploads().size(), std::size_t{1});
    // A header of 440 zero bytes, with fields put in at fixed offsets. Each text field starts with
    // a byte holding its length, for example "\x02TV".
    std::string golden(440, '\0');
    const std::size_t whole = golden.size() + text.size();
    const std::pair<std::size_t, std::string> fields[] = {
        {0, "\x01"},
        {1, "\x06walker"},
        {33, "\x0EQv7#Ztx-walker"},
        {65, "\x02TV"},
        {72, "\x0A"
             "Brightline"},
        {105, "\x06"
              "BL-200"},
        {170, std::string(1, char(keys))},
        {427, std::string({char(whole & 0xFF), char(whole >> 8), '\0', '\0'})}, // header and text
        {431, "\x01"
              "0"},
    };
    for (const auto& [at, bytes] : fields)
        golden.replace(at, bytes.size(), bytes);
    QCOMPARE(service.operations.uploads()[0].body.toStdString(), golden + text);
    // A finished upload adds one to the user's score on the service.
    QCOMPARE(service.login.Score, apptest::LocalShareService::Score + 1);
}

void MainWindowFilesTest::historyListShowsTheFileAndItsActionsChangeIt() {
    FilesWindow w(true);
    QVERIFY(w.open());
    const CodeSet filled = w.codes;
    CodeSet other = filled;
    // A second code set that differs only in an empty page 1, to tell a loaded entry apart.
    ClearPage(other, 1, true);
    const std::pair<const CodeSet*, const char*> recordings[] = {
        {&filled, "Living room"}, {&other, "Bedroom"}, {&filled, "Kitchen"}};
    for (const auto& [codes, description] : recordings)
        QVERIFY(AddHistoryEntry(EntryOf(*codes, description, 45000), false));
    const QString historyFile = HistoryFileName(false);

    auto* list = w.window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    // The list is filled at the first showing, so it is empty until then.
    w.window.show(); // filled at the first showing
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(list->count(), 3);
    // Newest first: Kitchen, added last, is row 0, then Bedroom and Living room.
    QVERIFY(list->item(0)->text().endsWith(QStringLiteral("_Kitchen")));
    // With no row selected, the actions that need an entry are disabled.
    for (const char* name : {"actHisLoad", "actHisDel", "actHisReName", "actHisExport", "actHisReset"})
        QVERIFY2(!w.action(name)->isEnabled(), name);
    for (const char* name : {"actHisClear", "actHisImport", "actHisSearch"})
        QVERIFY2(w.action(name)->isEnabled(), name);

    // Load: the entry's codes on the pages.
    ClearPage(w.codes, 0, true);
    // Loading row 1 sets HistoryIndex to 1 and brings Bedroom's codes back, with page 1 empty.
    list->setCurrentRow(1); // Bedroom, the second recording
    QVERIFY(w.action("actHisLoad")->isEnabled());
    w.action("actHisLoad")->trigger();
    QCOMPARE(w.codes.HistoryIndex, 1);
    QVERIFY(apptest::PageKeyCodes(w.codes, 0) == apptest::PageKeyCodes(filled, 0));
    QCOMPARE(PageProgrammedKeyCount(w.codes, 1), 0);

    // Rename offers the text behind the date, in a box that takes what the
    // entry's description holds, and keeps the line selected.
    w.fakes.prompts.inputs = {QStringLiteral("Guest room")};
    // The input box takes the text that follows the date and records the description's capacity as
    // its length.
    w.action("actHisReName")->trigger();
    QVERIFY(list->item(1)->text().endsWith(QStringLiteral("_Guest room")));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(w.fakes.prompts.inputFields, std::vector<std::size_t>{kHistoryDescriptionCapacity});

    // Export and import: the entry comes back as a new one.
    const QString exported = w.file("guest.QUZ");
    w.answerDialogs(exported);
    w.action("actHisExport")->trigger();
    QVERIFY(w.asked.at(0).fileName.endsWith(QStringLiteral("Guest room.QUZ")));
    QVERIFY(w.asked[0].files == app::FileFolder::Exchange);
    QVERIFY(QFileInfo::exists(exported));
    // The file dialog's answer still gives the exported path, so the import reads that file back.
    // The new entry is stored fourth (index 3) and shown in row 0.
    w.action("actHisImport")->trigger();
    QCOMPARE(list->count(), 4);
    QVERIFY(list->item(0)->text().endsWith(QStringLiteral("_Guest room")));
    const auto imported = ReadHistoryEntry(3, false);
    const auto original = ReadHistoryEntry(1, false);
    QVERIFY(imported && original);
    QCOMPARE(imported->Pages.size(), original->Pages.size());
    for (std::size_t p = 0; p < imported->Pages.size(); ++p)
        QCOMPARE(imported->Pages[p].Keys.size(), original->Pages[p].Keys.size());

    // A file that is no exchange file is refused.
    QVERIFY(WriteAll(w.file("plain.QUZ"), "no exchange file"));
    w.answerDialogs(w.file("plain.QUZ"));
    w.action("actHisImport")->trigger();
    QCOMPARE(w.lastMessage(), QStringLiteral("Invalid file"));
    QCOMPARE(list->count(), 4);

    // Search and Reset.
    w.fakes.prompts.inputs = {QStringLiteral("room")};
    // "room" matches Living room and both Guest room entries but not Kitchen, so three rows stay.
    w.action("actHisSearch")->trigger();
    QCOMPARE(list->count(), 3);
    QCOMPARE(w.fakes.prompts.inputFields.back(), platform::kAnyTextLength); // a filter is stored nowhere
    QVERIFY(w.action("actHisReset")->isEnabled());
    // Reset shows all four rows again and is disabled until the next search.
    w.action("actHisReset")->trigger();
    QCOMPARE(list->count(), 4);
    QVERIFY(!w.action("actHisReset")->isEnabled());
    QVERIFY(QFileInfo::exists(historyFile));
}

void MainWindowFilesTest::deleteAndClearAskFirst() {
    FilesWindow w;
    QVERIFY(w.open());
    for (const char* description : {"One", "Two", "Three"})
        QVERIFY(AddHistoryEntry(EntryOf(w.codes, description, 45000), false));
    // The entries were added to the file directly, so the list is told that the history changed.
    w.window.historyList().HistoryChanged();
    auto* list = w.window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    const QString historyFile = HistoryFileName(false);
    const QByteArray before = ReadAll(historyFile);

    // After No, neither Delete nor Clear touches the history file, byte for byte.
    list->setCurrentRow(1);
    w.fakes.prompts.answers = {platform::MessageAnswer::No};
    w.action("actHisDel")->trigger();
    QVERIFY(w.lastMessage().contains(QStringLiteral("_Two")));
    QCOMPARE(ReadAll(historyFile), before);
    w.fakes.prompts.answers = {platform::MessageAnswer::No};
    w.action("actHisClear")->trigger();
    QCOMPARE(w.lastMessage(), apptest::FakeTexts::DefaultText(87));
    QCOMPARE(ReadAll(historyFile), before);
    QCOMPARE(list->count(), 3);

    // After Yes, "Two" is removed; the rest stay newest first, Three then One.
    list->setCurrentRow(1);
    w.fakes.prompts.answers = {platform::MessageAnswer::Yes};
    w.action("actHisDel")->trigger();
    QCOMPARE(list->count(), 2);
    const std::vector<HistoryListLine> left = LoadHistoryList({}, false);
    QCOMPARE(left.size(), std::size_t{2});
    QVERIFY(left[0].Text.endsWith(QStringLiteral("_Three")) && left[1].Text.endsWith(QStringLiteral("_One")));

    // A loaded entry is marked so that Clear must reset HistoryIndex to -1.
    w.codes.HistoryIndex = 0;
    w.fakes.prompts.answers = {platform::MessageAnswer::Yes};
    w.action("actHisClear")->trigger();
    QCOMPARE(list->count(), 0);
    QCOMPARE(w.codes.HistoryIndex, -1);
    QVERIFY(LoadHistoryList({}, false).empty());
    QVERIFY(!w.action("actHisClear")->isEnabled());
}

// Q_OBJECT in a .cpp file needs the generated moc file included here.
QTEST_MAIN(MainWindowFilesTest)
#include "MainWindowFilesTest.moc"
