/*
 * Carries out the actions of the browser on the user's code file: adding a factory or shared code,
 * copying, renaming, deleting, editing and uploading an entry. Each action loads the file again
 * from MyDatabasePath, finds the current entry by the page's item index and changes the loaded
 * items. It then checks the store result through stored(), which on success rebuilds
 * context_.myDatabaseIndex and tells the browser. Uploads run asynchronously: upload_ holds the
 * request from actonUpLoadExecute until uploadEnded, with the wait box shown in between.
 */
#include "app/browser/MyDatabaseLogic.h"

#include "app/codes/CodeEditorLogic.h"
#include "app/online/ShareDownloadLogic.h"
#include "data/KeyNames.h"
#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "online/SharedRemote.h"
#include "platform/TextCodec.h"
#include "userdata/KeyMapText.h"

#include <QDir>

#include <algorithm>

namespace app {

// Turns typed names into the byte fields an entry keeps: the device is cut to kEntryDeviceBytes,
// and the brand and model to kEntryNameBytes.
EntryNames CutEntryNames(const QString& device, const QString& brand, const QString& model) {
    return {platform::ToCp936Fixed(device, kEntryDeviceBytes), platform::ToCp936Fixed(brand, kEntryNameBytes),
            platform::ToCp936Fixed(model, kEntryNameBytes)};
}

// Cuts names that are already encoded to the same limits as CutEntryNames, so a lookup compares
// them the way an entry would store them.
EntryNames FitEntryNames(std::string_view device, std::string_view brand, std::string_view model) {
    return {platform::CutCp936(device, kEntryDeviceBytes), platform::CutCp936(brand, kEntryNameBytes),
            platform::CutCp936(model, kEntryNameBytes)};
}

// Builds one slot per key column: KeyCount columns, doubled when the code set has a shift layer.
// So 20 keys with shift give 40 slots.
std::vector<ColumnCode> EntryKeySlots(const CodeSet& info, const MyDatabaseEntry& entry) {
    const int columns = int(info.KeyCount) * (info.HasShift ? 2 : 1);
    // std::max keeps a negative column count from becoming a huge vector size.
    std::vector<ColumnCode> keySlots(std::size_t(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c) {
        ColumnCode& slot = keySlots[std::size_t(c)];
        // Every slot starts with FormatIndex -1 and only its key number and code. It stays that
        // way unless an entry key with a known Pid fills it.
        slot.FormatIndex = -1;
        slot.KeyNumber = KeyNumberOfColumn(info, c);
        slot.KeyCode = std::uint8_t(KeyCodeOfColumn(info, c));
    }
    // Entry keys fill slots by position. Keys beyond the slot count are dropped, and slots beyond
    // the entry's keys stay empty.
    const std::size_t laid = std::min(keySlots.size(), entry.Keys.size());
    for (std::size_t k = 0; k < laid; ++k) {
        const MyDatabaseKey& key = entry.Keys[k];
        const std::string_view pid = TrimBlanks(key.Pid);
        const int format = FindFormatByPid(pid);
        // A Pid with no matching format leaves its slot empty and does not stop the other keys.
        if (format < 0)
            continue;
        const FormatTree* tree = ProtocolTable[std::size_t(format)].Tree.get();
        ColumnCode& slot = keySlots[k];
        slot.Pid = pid;
        slot.ProtocolName =
            tree != nullptr && tree->RootRecord() != nullptr ? tree->RootRecord()->Name() : std::string();
        slot.FormatIndex = format;
        // Copies no more values than both the protocol's tree and the entry's parameter array
        // hold. A missing tree copies none.
        const int values = std::min(tree != nullptr ? tree->ParamCount() : 0, kMyDbParamCount);
        for (int v = 0; v < values; ++v)
            slot.Params[std::size_t(v)] = key.Params[std::size_t(v)];
        slot.Caption = key.Name;
    }
    return keySlots;
}

MyDatabaseLogic::MyDatabaseLogic(AppContext context, Ports ports, CodeBrowserLogic& browser,
                                 SharedPageLogic& sharedPage, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), browser_(browser), sharedPage_(sharedPage) {}

MyDatabaseLogic::~MyDatabaseLogic() {
    // Only a pending upload needs undoing. It is aborted, and the wait box that actonUpLoadExecute
    // showed is hidden.
    if (!upload_)
        return;
    upload_->abort();
    ports_.waitBox.hide();
}

// ---- Adding ----

void MyDatabaseLogic::actAddToMydataExecute() {
    // The action state decides whether adding is allowed. The Factory page takes the factory path
    // and every other page takes the shared path.
    if (!browser_.actionStates().addToMyData)
        return;
    if (browser_.page() == BrowserPage::Factory)
        addFactoryCode();
    else
        addSharedCode();
}

void MyDatabaseLogic::tsGrid3DblClick() {
    // A double-click on the grid goes through the same state check as the action.
    actAddToMydataExecute();
}

void MyDatabaseLogic::addFactoryCode() {
    const int record = browser_.currentItem(BrowserPage::Factory);
    const CodeCatalogue& db = *context_.remoteDb;
    // Nothing happens when no factory model is selected or the index is outside the list.
    if (record < 0 || std::size_t(record) >= db.Models.size())
        return;
    const CatalogueModel& code = db.Models[std::size_t(record)];
    const std::string device =
        std::size_t(code.DeviceType) < db.DeviceTypes.size() ? db.DeviceTypes[code.DeviceType] : "";
    // A brand index outside db.Brands, or a negative Owner, leaves the brand empty.
    const std::string brand = code.Owner >= 0 && std::size_t(code.Owner) < db.Brands.size()
                                  ? db.Brands[std::size_t(code.Owner)].Name
                                  : "";
    // Found as the entry would store them.
    const EntryNames names = FitEntryNames(device, brand, code.Name);
    MyDatabaseItems items;
    // The file is read fresh so that the duplicate check and the save work on what is on disk.
    LoadMyDatabase(MyDatabasePath(), items);
    if (FindMyDatabaseEntry(names.brand, names.device, names.model, items) >= 0) {
        showDuplicate(platform::FromCp936(code.Name));
        return;
    }
    const int codeIndex = IndexOfCode(code.CodeNumber);
    // A code number with no known code index ends the action without a message.
    if (codeIndex < 0)
        return;
    std::vector<ColumnCode> keys;
    KeyDataToKeyList(*context_.codeSet, codeIndex, keys, device, context_.keyPictures);
    if (stored(PutKeyListToMyDatabase(-1, keys, names.brand, names.model, names.device, items), items))
        Inform(ports_.prompts, ports_.texts.text(25), ports_.texts.text(10));
}

void MyDatabaseLogic::addSharedCode() {
    const online::ShareItem* item = browser_.shareItem(browser_.currentItem(BrowserPage::Shared));
    const BrandItem* brandItem = browser_.selectedBrandItem(BrowserPage::Shared);
    // No selected shared item ends the action. With no brand selected, the brand is empty.
    if (item == nullptr)
        return;
    const std::string brand = brandItem != nullptr ? brandItem->text : std::string();
    // Copies: the list may be replaced while the dialogs run.
    const QString id = QString::number(item->Id);
    const QString shownName = platform::FromCp936(brand + "/" + item->Model);
    const EntryNames names = FitEntryNames(item->Device, brand, item->Model);
    MyDatabaseItems items;
    LoadMyDatabase(MyDatabasePath(), items);
    if (FindMyDatabaseEntry(names.brand, names.device, names.model, items) >= 0) {
        showDuplicate(shownName);
        return;
    }
    // The login is asked for only after the duplicate check, so a duplicate never prompts a login.
    if (!sharedPage_.LogInIfNeeded())
        return;
    ShareDownloadRequest download;
    download.mode = ShareDownloadMode::File;
    download.shareId = id;
    if (ports_.dialogs.run(download)) {
        const std::string text(download.result.constData(), std::size_t(download.result.size()));
        const online::SharedRemoteStore added = online::AddSharedRemoteToMyDatabase(
            *context_.codeSet, text, names.brand, names.model, names.device, items);
        // A nonzero Result is shown as its number in an error box and nothing is stored.
        if (added.Result != 0)
            ShowErrorBox(ports_.prompts, QStringLiteral("File error code:") + QString::number(added.Result));
        else if (stored(added.Store, items))
            Inform(ports_.prompts, ports_.texts.text(25), ports_.texts.text(10));
    }
    // The download gave the user a new score.
    sharedPage_.UpdateLoginLabel();
}

// ---- The entries of the My Database page ----

int MyDatabaseLogic::loadCurrentEntry(MyDatabaseItems& items) {
    const int entry = browser_.currentItem(BrowserPage::MyDatabase);
    // Returns the current entry's index into the freshly loaded items. It gives -1 when nothing is
    // selected or when the file has fewer entries than the page's index; items are loaded only in
    // the second case.
    if (entry < 0)
        return -1;
    LoadMyDatabase(MyDatabasePath(), items);
    if (std::size_t(entry) >= items.size()) {
        // The file changed behind the page.
        Inform(ports_.prompts, kRestartText);
        return -1;
    }
    return entry;
}

void MyDatabaseLogic::actDelFromMyExecute() {
    // Asks for confirmation before the file is read. A refused question or no selection ends the
    // action.
    if (browser_.currentItem(BrowserPage::MyDatabase) < 0 ||
        !AskYesNo(ports_.prompts, ports_.texts.text(52), ports_.texts.text(44)))
        return;
    MyDatabaseItems items;
    const int entry = loadCurrentEntry(items);
    if (entry < 0)
        return;
    if (stored(DeleteMyDatabaseEntry(entry, items), items))
        browser_.RefreshScope(BrowserPage::MyDatabase);
}

// Opens the dialog with the entry's decoded names. The edited names are re-encoded and cut to the
// field sizes, and the function returns false when the dialog is cancelled.
bool MyDatabaseLogic::askNames(const MyDatabaseEntry& entry, EntryNames& names) {
    RemoteInfoRequest request;
    request.device = platform::FromCp936(entry.Device);
    request.brand = platform::FromCp936(entry.Brand);
    request.model = platform::FromCp936(entry.Model);
    request.fields = kEntryNameFields;
    if (!ports_.dialogs.run(request))
        return false;
    names = CutEntryNames(request.device, request.brand, request.model);
    return true;
}

void MyDatabaseLogic::actCopyNewExecute() {
    MyDatabaseItems items;
    const int entry = loadCurrentEntry(items);
    EntryNames names;
    // Short-circuiting means askNames runs only with a valid entry index.
    if (entry < 0 || !askNames(items[std::size_t(entry)], names))
        return;
    MyDatabaseEntry copy = items[std::size_t(entry)];
    copy.Device = names.device;
    copy.Brand = names.brand;
    copy.Model = names.model;
    const int same = FindMyDatabaseEntry(copy.Brand, copy.Device, copy.Model, items);
    // Finding the entry itself means the names did not change, so a message is shown instead of a
    // second copy.
    if (same == entry) {
        Inform(ports_.prompts, ports_.texts.text(60));
        return;
    }
    if (same >= 0) {
        showDuplicate(platform::FromCp936(copy.Model));
        return;
    }
    // When the save fails, stored() has already shown why.
    if (!stored(PutEntryToMyDatabase(-1, copy, items), items))
        return;
    Inform(ports_.prompts, ports_.texts.text(25));
    browser_.RefreshScope(BrowserPage::MyDatabase);
}

void MyDatabaseLogic::actRenameMyExecute() {
    MyDatabaseItems items;
    const int entry = loadCurrentEntry(items);
    EntryNames names;
    if (entry < 0 || !askNames(items[std::size_t(entry)], names))
        return;
    // Another entry may carry the same names afterwards.
    MyDatabaseItems renamed = items;
    MyDatabaseEntry& changed = renamed[std::size_t(entry)];
    changed.Device = names.device;
    changed.Brand = names.brand;
    changed.Model = names.model;
    // When the save fails, the index is not rebuilt and the loaded items are left as they were.
    if (const platform::FileWriteResult saved = SaveMyDatabase(renamed); !saved) {
        showNotSaved(saved.error());
        return;
    }
    ReloadMyDatabase(renamed);
}

void MyDatabaseLogic::actEditMyExecute() {
    MyDatabaseItems items;
    const int entry = loadCurrentEntry(items);
    if (entry < 0)
        return;
    const MyDatabaseEntry& chosen = items[std::size_t(entry)];
    CodeEditRequest request;
    request.device = platform::FromCp936(chosen.Device);
    request.brand = platform::FromCp936(chosen.Brand);
    request.model = platform::FromCp936(chosen.Model);
    request.entryId = platform::FromCp936(chosen.Id);
    request.entryIndex = entry;
    request.keySlots = EntryKeySlots(*context_.codeSet, chosen);
    // Whatever the editor returns, the file is read again and the index rebuilt.
    ports_.dialogs.run(request);
    // The editor may have saved the entry, or another one.
    MyDatabaseItems saved;
    LoadMyDatabase(MyDatabasePath(), saved);
    ReloadMyDatabase(saved);
    browser_.RefreshScope(BrowserPage::MyDatabase);
}

// ---- Upload ----

void MyDatabaseLogic::actonUpLoadExecute() {
    // uploading() blocks a second upload while one is pending, and no upload starts without a
    // login.
    if (uploading() || browser_.currentItem(BrowserPage::MyDatabase) < 0 || !sharedPage_.LogInIfNeeded())
        return;
    MyDatabaseItems items;
    const int entry = loadCurrentEntry(items);
    if (entry < 0)
        return;
    const MyDatabaseEntry& chosen = items[std::size_t(entry)];
    std::string text;
    online::UploadFields fields;
    fields.Device = chosen.Device;
    fields.Brand = chosen.Brand;
    fields.Model = chosen.Model;
    std::vector<std::string> unwritten;
    // KeyCount is what the conversion returns. unwritten collects the names of keys it could not
    // turn into text.
    fields.KeyCount = MyDatabaseEntryToKeyText(chosen, text, &unwritten);
    // Named as the main window's Upload names them, before the entry goes without them.
    if (!unwritten.empty())
        Inform(ports_.prompts, UnwrittenKeysText(unwritten));
    ports_.waitBox.show(ports_.texts.text(15));
    upload_ = ports_.share.UploadIRData(text, fields, this,
                                        [this](const online::ShareAnswer& answer) { uploadEnded(answer); });
}

void MyDatabaseLogic::uploadEnded(const online::ShareAnswer& answer) {
    // The handle is cleared first so that uploading() is false again before the messages run.
    upload_.clear();
    ports_.waitBox.hide();
    // The service's reply, or why the upload failed, in every case.
    Inform(ports_.prompts, answer.reply);
    // The label is refreshed after every answer, whether the upload succeeded or failed.
    sharedPage_.UpdateLoginLabel();
}

// ---- Saving and showing ----

void MyDatabaseLogic::ReloadMyDatabase(const MyDatabaseItems& items) {
    BuildMyDatabaseIndex(items, *context_.myDatabaseIndex);
    browser_.MyDatabaseChanged();
}

// A failed store shows its error and returns false. A saved one rebuilds the index from items and
// tells the browser.
bool MyDatabaseLogic::stored(const MyDatabaseStore& store, const MyDatabaseItems& items) {
    if (!store.Saved) {
        showNotSaved(store.Error);
        return false;
    }
    ReloadMyDatabase(items);
    return true;
}

void MyDatabaseLogic::showNotSaved(const QString& reason) {
    // "The file %s could not be written: %s"
    ShowErrorBox(ports_.prompts,
                 FillTextArgs(ports_.texts.text(1003), {QDir::toNativeSeparators(MyDatabasePath()), reason}));
}

void MyDatabaseLogic::showDuplicate(const QString& name) {
    // "My Database already holds "%s"."
    Inform(ports_.prompts, FillTextArgs(ports_.texts.text(26), {name}), ports_.texts.text(44));
}

} // namespace app
