#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace online {
class NetworkCall;
class ShareClient;
struct ShareLogin;
} // namespace online

// The commands of the main window that move the codes of the current device
// page to and from files and services: "Save to  IR File" (a key-map text
// file), "Open from IR File" (a key-map or Pronto file), "Upload" (to the share
// service) and "Add to my database", with the page's device, brand and model
// asked before them (EditPageInfo).
namespace app {

class MainWindowLogic;

// The filters of the open dialog, in their order.
QStringList KeyFileOpenFilters();

// The texts of the brand input dialog stored back on a page: at most 8, 16
// and 16 bytes of code page 936, cut on a character boundary.
struct PageInfoTexts {
    std::string Device;
    std::string Brand;
    std::string Model;
};
PageInfoTexts PageInfoFromInput(const QString& device, const QString& brand, const QString& model);

class PageFilesLogic : public QObject {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        WaitBoxPort& waitBox;
        DialogPort& dialogs;
    };
    // The commands work on the current page of `window` and show what they
    // changed through it.
    PageFilesLogic(AppContext context, Ports ports, MainWindowLogic& window, QObject* parent = nullptr);
    // An upload still running is stopped.
    ~PageFilesLogic() override;

    // The share service's client and the login it updates; without them
    // Upload is disabled.
    void setShareClient(online::ShareClient* share, online::ShareLogin* login) {
        share_ = share;
        login_ = login;
    }

    // The brand input dialog with the current page's device, brand and model;
    // on OK they are stored back on the page. False (nothing changed) on Cancel.
    bool EditPageInfo();

    void actvSaveRawFileExecute();
    void actvOpenRawFileExecute();
    // Reads a key file into the current page; `filterIndex` is the open
    // dialog's filter (1 key-map, 2 Pronto, 3 UEI), used when the file names
    // no format of its own.
    void ImportIRFile(const QString& fileName, int filterIndex);
    void actUploadExecute();
    void actvSaveBaseExecute();

    // Enabling.
    bool actvSaveRawFileUpdate() const;
    bool actvOpenRawFileUpdate() const;
    bool actUploadUpdate() const;
    bool actvSaveBaseUpdate() const;

    bool uploading() const { return !upload_.isNull(); }

signals:
    // An upload ended (Upload may be enabled again).
    void uploadEnded();

private:
    bool hasPages() const;
    bool idle() const;
    int page() const;
    std::uint8_t pageStatus() const;
    // Text 20 when the page holds neither a code nor a learned signal.
    bool pageHoldsCodes();
    void saveKeyText(const QString& fileName);
    bool canRead(const QString& fileName);
    void upload();

    AppContext context_;
    Ports ports_;
    MainWindowLogic& window_;
    online::ShareClient* share_ = nullptr;
    online::ShareLogin* login_ = nullptr;
    QPointer<online::NetworkCall> upload_;
};

} // namespace app
