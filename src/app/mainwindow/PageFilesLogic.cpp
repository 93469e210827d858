/*
 * Page file actions of the main window: saving the current page to a key text file, importing one,
 * uploading it to the share service and adding it to the user database, with the enabling check of
 * each. The page is always the window's CurPage, and each action checks hasPages first. Each
 * action handler opens a DeferredCalls::Handling scope, so calls the window posts meanwhile wait
 * until the handler returns. The upload is asynchronous: upload_ holds the running call until its
 * callback clears it, and the destructor aborts one still running.
 */
#include "app/mainwindow/PageFilesLogic.h"

#include "app/dialogs/BrandInputLogic.h"
#include "app/mainwindow/MainWindowLogic.h"
#include "app/online/LoginDialogLogic.h"
#include "app/shared/FileDialogs.h"
#include "data/LanguageTexts.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "userdata/KeyLineText.h"
#include "userdata/KeyMapText.h"
#include "userdata/SafeFileSave.h"
#include "userdata/UserDatabase.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace app {
namespace {

// The values of a page's PageStatus byte. Library pages cannot be saved to a key text. Only
// own-code pages can be uploaded, and an import over one needs a Yes first.
constexpr std::uint8_t kStatusLibrary = 0;
constexpr std::uint8_t kStatusMyDatabase = 1;
constexpr std::uint8_t kStatusOwnCodes = 2;
// The key reader's result for a file it cannot take.
constexpr int kCannotImport = 236;
// The fields of a page's names.
constexpr std::size_t kDeviceBytes = 8;
constexpr std::size_t kBrandBytes = 16;
constexpr std::size_t kModelBytes = 16;

// Page names are held as CP936 bytes; this turns them into QString for dialogs and messages.
QString Text(const std::string& cp936) {
    return platform::FromCp936(cp936);
}

} // namespace

// The position of the chosen filter is passed to ImportKeyFile as filterIndex, so this order fixes
// the index each format gets.
QStringList KeyFileOpenFilters() {
    return {QStringLiteral("URC File (*.txt)"), QStringLiteral("Pronto format file(*.txt)"),
            QStringLiteral("UEI format file(*.txt)")};
}

// Typed names become fixed-width CP936 fields of the same widths the info dialog limits its fields
// to: device 8 bytes, brand and model 16 each.
PageInfoTexts PageInfoFromInput(const QString& device, const QString& brand, const QString& model) {
    return {platform::ToCp936Fixed(device, kDeviceBytes), platform::ToCp936Fixed(brand, kBrandBytes),
            platform::ToCp936Fixed(model, kModelBytes)};
}

PageFilesLogic::PageFilesLogic(AppContext context, Ports ports, MainWindowLogic& window, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), window_(window) {}

// An upload still running is aborted, and the wait box that upload showed is hidden here.
PageFilesLogic::~PageFilesLogic() {
    if (upload_) {
        upload_->abort();
        ports_.waitBox.hide();
    }
}

int PageFilesLogic::page() const {
    return window_.CurPage();
}

// Needs a page count above zero and the current page below both that count and kCodeSetPages. With
// PageCount 6, page 5 passes and page 6 fails.
bool PageFilesLogic::hasPages() const {
    return context_.codeSet->PageCount > 0 && page() >= 0 &&
           page() < std::min<int>(context_.codeSet->PageCount, kCodeSetPages);
}

bool PageFilesLogic::idle() const {
    return !window_.TransferRunning();
}

// Without a valid page the library status is reported, which keeps save and upload disabled.
std::uint8_t PageFilesLogic::pageStatus() const {
    return hasPages() ? context_.codeSet->PageStatus[std::size_t(page())] : kStatusLibrary;
}

// Text 20 is shown both when there is no valid page and when the page has no used keys.
bool PageFilesLogic::pageHoldsCodes() {
    if (hasPages() && PageUsedKeyCount(*context_.codeSet, page()) > 0)
        return true;
    Inform(ports_.prompts, ports_.texts.text(20)); // "This page has no codes."
    return false;
}

// The dialog starts from the page's current names, and they are written back only after Ok. Cancel
// or no page returns false and leaves the names as they were.
bool PageFilesLogic::EditPageInfo() {
    if (!hasPages())
        return false;
    CodeSet& codes = *context_.codeSet;
    const auto p = std::size_t(page());
    RemoteInfoRequest ask;
    ask.device = Text(codes.PageDevice[p]);
    ask.brand = Text(codes.PageBrand[p]);
    ask.model = Text(codes.PageModel[p]);
    ask.fields = {kDeviceBytes, kBrandBytes, kModelBytes};
    if (!ports_.dialogs.run(ask))
        return false;
    PageInfoTexts typed = PageInfoFromInput(ask.device, ask.brand, ask.model);
    codes.PageDevice[p] = std::move(typed.Device);
    codes.PageBrand[p] = std::move(typed.Brand);
    codes.PageModel[p] = std::move(typed.Model);
    return true;
}

// ---- Save to IR File ----

void PageFilesLogic::actvSaveRawFileExecute() {
    const DeferredCalls::Handling handling(window_.deferredCalls());
    // The names are edited before the file is chosen. Cancelling the file dialog still keeps the
    // edited names, which the tab then shows.
    if (!pageHoldsCodes() || !EditPageInfo())
        return;
    window_.ShowPageInfo(page());
    FileDialogRequest choose = KeyTextSaveRequest();
    if (ports_.dialogs.run(choose))
        saveKeyText(choose.fileName);
}

void PageFilesLogic::saveKeyText(const QString& fileName) {
    std::string text;
    std::vector<std::string> unwritten;
    SavePageToKeyText(*context_.codeSet, page(), text, &unwritten);
    const platform::FileWriteResult saved =
        platform::WriteFileBytes(fileName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // A failed write stops before the note about keys left out, so that note appears only for a
    // file that was written.
    if (!saved) {
        ShowErrorBox(ports_.prompts, FileNotWrittenText(fileName, saved.error()));
        return;
    }
    if (!unwritten.empty())
        Inform(ports_.prompts, UnwrittenKeysText(unwritten));
}

// ---- Open from IR File ----

void PageFilesLogic::actvOpenRawFileExecute() {
    const DeferredCalls::Handling handling(window_.deferredCalls());
    if (!hasPages())
        return;
    // "This page holds your own codes. Replace them?", caption "Attention"
    if (pageStatus() == kStatusOwnCodes &&
        !AskYesNo(ports_.prompts, ports_.texts.text(17), ports_.texts.text(44)))
        return;
    FileDialogRequest choose = MakeFileDialogRequest(FileDialogRequest::Kind::Open, FileFolder::KeyText);
    choose.filters = KeyFileOpenFilters();
    choose.defaultSuffix = QStringLiteral("txt");
    if (ports_.dialogs.run(choose))
        ImportIRFile(choose.fileName, choose.filterIndex);
}

// The file is opened only to test that it can be read; the QFile closes when it goes out of scope.
bool PageFilesLogic::canRead(const QString& fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        return true;
    // "The file %s could not be read: %s"
    ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1006),
                                              {QDir::toNativeSeparators(fileName), file.errorString()}));
    return false;
}

void PageFilesLogic::ImportIRFile(const QString& fileName, int filterIndex) {
    const DeferredCalls::Handling handling(window_.deferredCalls());
    // Checks the page again on its own, so it can also be called directly with a file name.
    if (!hasPages() || !canRead(fileName))
        return;
    ports_.waitBox.show(ports_.texts.text(15)); // "Please wait..."
    std::vector<int> skipped;
    const int result = ImportKeyFile(*context_.codeSet, fileName, filterIndex, page(), &skipped);
    // The wait box is hidden before any message is shown. Any result other than the two known ones
    // is shown as a raw number.
    ports_.waitBox.hide();
    if (result == kKeyFileImported) {
        window_.RefreshDeviceTabs();
        window_.RefreshKeyGrid();
        if (!skipped.empty())
            Inform(ports_.prompts, SkippedLinesText(fileName, skipped));
    } else if (result == kCannotImport) {
        ShowErrorBox(ports_.prompts, ports_.texts.text(22)); // "This file cannot be imported."
    } else {
        ShowErrorBox(ports_.prompts, QStringLiteral("File error code:") + QString::number(result));
    }
}

// ---- Upload ----

void PageFilesLogic::actUploadExecute() {
    const DeferredCalls::Handling handling(window_.deferredCalls());
    // Nothing happens without a share client and login state, or while an upload is still running.
    if (share_ == nullptr || login_ == nullptr || uploading() || !pageHoldsCodes())
        return;
    if (pageStatus() != kStatusOwnCodes) {
        Inform(ports_.prompts, ports_.texts.text(23)); // "Only pages with your own codes can be uploaded."
        return;
    }
    // The browser hears of a login change only after the login dialog's Ok. The login is checked
    // again afterwards, because the dialog can end without one.
    if (!login_->LoggedIn) {
        ShareLoginRequest login;
        if (ports_.dialogs.run(login) && window_.codeBrowser() != nullptr)
            window_.codeBrowser()->loginChanged();
    }
    if (!login_->LoggedIn || !EditPageInfo())
        return;
    window_.ShowPageInfo(page());
    upload();
}

void PageFilesLogic::upload() {
    const CodeSet& codes = *context_.codeSet;
    const auto p = std::size_t(page());
    std::string text;
    std::vector<std::string> unwritten;
    online::UploadFields fields;
    // The header counts the coded key lines the text holds; keys left out of
    // it are named as Save names them, before the page goes without them.
    fields.KeyCount = SavePageToKeyText(codes, page(), text, &unwritten);
    if (!unwritten.empty())
        Inform(ports_.prompts, UnwrittenKeysText(unwritten));
    fields.Device = codes.PageDevice[p];
    fields.Brand = codes.PageBrand[p];
    fields.Model = codes.PageModel[p];
    ports_.waitBox.show(ports_.texts.text(15));
    // upload_ is cleared first, so uploading() is false again while the reply is shown and
    // uploadEnded is emitted.
    upload_ = share_->UploadIRData(text, fields, this, [this](const online::ShareAnswer& answer) {
        upload_.clear(); // the call goes once this returned
        ports_.waitBox.hide();
        // The reply may carry a new score.
        if (window_.codeBrowser() != nullptr)
            window_.codeBrowser()->loginChanged();
        Inform(ports_.prompts, answer.reply);
        emit uploadEnded();
    });
}

// ---- Add to my database ----

void PageFilesLogic::actvSaveBaseExecute() {
    const DeferredCalls::Handling handling(window_.deferredCalls());
    if (!hasPages())
        return;
    CodeSet& codes = *context_.codeSet;
    const int p = page();
    // This counts programmed keys rather than used keys, the same count actvSaveBaseUpdate checks.
    if (PageProgrammedKeyCount(codes, p) == 0) {
        Inform(ports_.prompts, ports_.texts.text(20));
        return;
    }
    // A library page with a device name goes in under its own names.
    const bool named = !Text(codes.PageDevice[std::size_t(p)]).trimmed().isEmpty();
    // Only a library page whose device name is not blank skips the info dialog; every other page
    // must pass it.
    if ((pageStatus() != kStatusLibrary || !named) && !EditPageInfo())
        return;
    window_.ShowPageInfo(p);

    MyDatabaseItems items;
    LoadMyDatabase(MyDatabasePath(), items);
    // A page already in the user database is refused. When the page is stored, found is -1.
    const int found = FindPageInMyDatabase(codes, p, items);
    if (found >= 0) {
        // "My Database already holds "%s"."
        ports_.prompts.show(FillTextArgs(ports_.texts.text(26), {Text(codes.PageModel[std::size_t(p)])}),
                            ports_.texts.text(44), platform::MessageButtons::Ok,
                            platform::MessageIcon::Information);
        return;
    }
    const MyDatabaseStore stored = PutPageToMyDatabase(codes, p, found, items);
    if (!stored) {
        ShowErrorBox(ports_.prompts, FileNotWrittenText(MyDatabasePath(), stored.Error));
        return;
    }
    // The browser is reloaded from the updated items; without a browser, the index is rebuilt from
    // them directly.
    if (window_.codeBrowser() != nullptr)
        window_.codeBrowser()->reloadMyDatabase(items);
    else
        BuildMyDatabaseIndex(items, *context_.myDatabaseIndex);
    Inform(ports_.prompts, ports_.texts.text(25)); // "Saved into My Database."
}

// ---- Enabling ----

bool PageFilesLogic::actvSaveRawFileUpdate() const {
    // Each enabling check mirrors its handler's refusals. All four also require idle, that is, no
    // transfer to or from the remote is running.
    return hasPages() && pageStatus() != kStatusLibrary && idle();
}

bool PageFilesLogic::actvOpenRawFileUpdate() const {
    return hasPages() && idle();
}

bool PageFilesLogic::actUploadUpdate() const {
    return hasPages() && pageStatus() == kStatusOwnCodes && idle() && share_ != nullptr && !uploading();
}

bool PageFilesLogic::actvSaveBaseUpdate() const {
    // A page whose codes came from the user database cannot be added to it again.
    return hasPages() && PageProgrammedKeyCount(*context_.codeSet, page()) > 0 &&
           pageStatus() != kStatusMyDatabase && idle();
}

} // namespace app
