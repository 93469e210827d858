#pragma once

#include "app/mainwindow/CodeBrowserPort.h"
#include "app/mainwindow/KeyMoves.h"
#include "app/mainwindow/KeyTableModel.h"
#include "app/mainwindow/KeyTableRows.h"
#include "app/printing/PrintActions.h"
#include "app/shared/AppContext.h"
#include "app/shared/DeferredCalls.h"
#include "app/shared/DevicePort.h"
#include "app/shared/DialogPort.h"
#include "app/shared/KeyPictures.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/UiStatePort.h"
#include "app/shared/WaitBoxPort.h"
#include "app/transfer/ImageBuilderPort.h"
#include "app/transfer/ReadBackDecoderPort.h"
#include "app/transfer/ReadBackPort.h"
#include "app/transfer/TransferActionsLogic.h"
#include "app/transfer/TransferDialogPort.h"
#include "data/HotMapFile.h"
#include "data/KeyNames.h"
#include "data/RemoteModels.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The main window: the remote model being edited with its picture, one tab per
// device page (the edit row and the row of what the remote holds), the key
// table of the current page, and the codes put on a page. MainWindowLogic holds
// the handlers and the state; MainWindow lays out the controls.
namespace app {

// The two rows of page tabs.
enum class PageTabRow {
    Edit, // the codes the user puts on the pages
    Read, // what was last read from or programmed into the remote
};

// A macro key of the Tool menu: its name and its entry in the key list.
struct MacroKeyItem {
    QString name;
    int key = 0;
    bool operator==(const MacroKeyItem&) const = default;
};

// What the logic reports to its view.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // The model picture and the hot-map file of its areas; an empty picture
    // hides the picture panel.
    virtual void showPicture(std::span<const std::uint8_t> jpeg, const QString& hotMapFile) = 0;
    virtual void setPictureHint(const QString& hint) = 0;
    // Clears every mark of the picture, sets these and repaints.
    virtual void setPictureMarks(const std::vector<PictureKeyMark>& marks) = 0;
    // Status bar panels: 0 hints, 1 model name, 2 page name or activity.
    virtual void setStatusText(int panel, const QString& text) = 0;
    // The items of "Mac Keys Setting"; the menu is hidden without any.
    virtual void setMacroKeyItems(const std::vector<MacroKeyItem>& items) = 0;
    // The window's width; it is centred on the screen.
    virtual void setWindowWidth(int width) = 0;
    virtual void setKeyTableEnabled(bool enabled) = 0;
    virtual void setMacColumnVisible(bool visible) = 0;
    // A row of page tabs gets one tab per title, texts cleared; the edit row
    // makes its first tab active.
    virtual void setPageTabs(PageTabRow row, const QStringList& titles) = 0;
    virtual void setPageTabTexts(PageTabRow row, int page, const QString& code, const QString& brand,
                                 const QString& model) = 0;
    // The two information lines of a tab, the code left as it is.
    virtual void setPageInfo(PageTabRow row, int page, const QString& brand, const QString& model) = 0;
    // The colour of a code in the edit row: green for a found code, red otherwise.
    virtual void setPageCodeFound(int page, bool found) = 0;
    // Empties the code typed into a tab of the edit row without reporting a change.
    virtual void clearTypedCode(int page) = 0;
    // Makes a tab of the edit row active; the strip reports the change to
    // IRDeviceTab1PageChanged as a click on it would.
    virtual void setActivePage(int page) = 0;
    // Selects a row of the key table (-1: none).
    virtual void selectKeyRow(int row) = 0;
    // The device icon of the status bar.
    virtual void setDeviceConnected(bool connected) = 0;
};

// The main window is the host of the actions that reach the remote and the
// receiver of what a read brought back.
class MainWindowLogic : public QObject, public ReadBackReceiver, private TransferActionsHost {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DevicePort& device;
        WaitBoxPort& waitBox;
        DialogPort& dialogs;
    };
    // What programming, reading and the test key need beside those.
    struct TransferPorts {
        ImageBuilderPort& builders;
        TransferDialogPort& transferDialog;
        UiStatePort& uiState;
        ReadBackDecoderPort& decoder;
    };
    // The remote models of "data\model.mod", read anew at every load.
    using ModelSource = std::function<std::vector<RemoteModel>()>;

    static constexpr int kNarrowWidth = 943;
    static constexpr int kWideWidth = 1174; // for models of more than four pages

    // Takes the device's change events until it is destroyed.
    MainWindowLogic(AppContext context, Ports ports, TransferPorts transferPorts, MainWindowView& view,
                    ModelSource models, QObject* parent = nullptr);
    ~MainWindowLogic() override;

    KeyTableModel& keys() { return keys_; }
    // Program, read, the test key, learning mode and the automatic read; it
    // also holds NeedModelSelect and AutoReadArmed.
    TransferActionsLogic& transfers() { return transfers_; }
    // What the window posts to itself waits here until none of its handlers runs.
    DeferredCalls& deferredCalls() { return calls_; }

    // The browser comes later than the window; nullptr until it exists.
    void setCodeBrowser(CodeBrowserPort* browser) { browser_ = browser; }
    CodeBrowserPort* codeBrowser() const { return browser_; }
    // The key pictures: the has-code mark of the key table and the pictures
    // that name library keys; nullptr shows no mark.
    void setKeyPictures(const KeyPictureList* pictures) {
        pictures_ = pictures;
        keys_.setKeyPictures(pictures);
    }
    // The print bridge of "Print" and "Print Template Editor"; nullptr: they do nothing.
    void setPrintBridge(PrintBridgePort* bridge) { printing_.setBridge(bridge); }
    // Whether a transfer to or from the remote is running; none until one can.
    void setTransferRunningQuery(std::function<bool()> query) { transferRunning_ = std::move(query); }
    bool TransferRunning() const { return transferRunning_ && transferRunning_(); }

    // State.
    int CurPage() const { return curPage_; }

    // Loads model `id` of the running mode's family (or, with `fallback`, the
    // first model of the family) into the code set; the pages keep their codes.
    // False, with nothing changed, when there is no such model.
    bool LoadRemoteModel(std::int32_t id, bool fallback);
    // Shows the model from page 0 on; with `load` it is loaded first. Returns
    // what the load returned (true without load).
    bool SelectRemoteModel(std::int32_t id, bool load, bool fallback);
    // Clears every page of the code set (at least the first four).
    void ResetDevicePages();

    void RefreshKeyGrid();
    // The key table's headings and hints in the current language.
    void ApplyKeyTableHeadings();
    void RefreshModelPictureMarks();
    void RefreshDeviceTabs();
    void RefreshDeviceTabsRead();
    // The brand and model of a page in its tab of the edit row, its code left as it is.
    void ShowPageInfo(int page);

    // Put a code on a page and show it in its tab; false when it cannot be put there.
    bool SetPageFromCodeNumber(int codeIndex, int page, const QString& codeText = {});
    bool SetPageFromBrandCode(int modelIndex, int page);
    bool SetPageFromMyDatabase(int entryIndex, int page);

    // Handlers.
    // The text of the current page's tab changed (after every keystroke).
    void IRDeviceTab1CodeChange(const QString& value, int currPage);
    // The edit row's active tab is now `page`.
    void IRDeviceTab1PageChanged(int page);
    // The items and tabs that follow the model's pages: the read row's tabs and
    // the browser's send-to-page items, made anew.
    void BuildDeviceMenus();
    const std::array<std::vector<SendToPageItem>, 2>& SendToPageItems() const { return sendToPageItems_; }
    // A send-to-page item was chosen.
    void SendToPageClick(int page);

    // Asks for the code selected in the browser to be put on `target` (-1 or a
    // page outside the model: the current page); with `next` 1 the page after
    // the current one (wrapping to the first) becomes current afterwards. The
    // request is handled after the caller has returned.
    void PostSelectCode(int target, int next);
    // The request itself.
    void SelectCode(int target, int next);
    // Puts the browser's selected code on a page; text 18 when it cannot.
    void AssignSelectedCode(int page);
    // "Select..." and "Code Search": the browser, modally, for the current page.
    void actSelectExecute();
    void ToolButton2Click();

    // Moving the code of the selected key-table row; the row the code moved to,
    // which the selection follows, or -1 when nothing moved.
    int actMoveUpExecute(int row);
    int actMoveDownExecute(int row);
    bool actMoveUpUpdate(int row) const;
    bool actMoveDownUpdate(int row) const;

    // A click on the picture selected `spot` (nullptr: none) on a layer.
    void Image1Click(const HotSpot* spot, bool shiftLayer);
    // "Remote Control Model Set" and a double click on the picture.
    void menuSetDesModelClick();
    // A sub-item of "Mac Keys Setting": the editor for that macro key; after
    // Ok the key is set up to be programmed.
    void MacKeyMenuClick(int key);

    // "Print": the key sheet of the remote being edited; "Print Template
    // Editor": its template in the designer. What the window posts to itself
    // waits until the bridge's window has closed.
    void actPrintExecute();
    void mnuPrtEditorClick();

    // "Program" (tag 5) and "Read" (tag 4).
    void actReadExecute(int tag) { transfers_.actReadExecute(tag); }
    // The "Transmit" button of key-table row `row` of the current page: sends
    // that row's key once.
    void TransmitKey(int row);

    // The device arrived or left.
    void UsbDeviceChanged(bool connected);
    // Shows whether the device is open.
    void RefreshDeviceState();

    // ReadBackReceiver: the data of a finished read.
    void applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) override;

private:
    bool pageInRange(int page) const;
    QString pageName(int page) const;
    void showPageTexts(PageTabRow row, int page);
    void syncCodeListDevice();
    // Asks before the codes of a page the user made are replaced; false for No.
    bool mayReplacePage(int page);
    void typedCodeNotFound(int page, const QString& code);
    void updateHints();
    void runBrowser(bool codeSearch);
    int moveRow(int row, int direction);
    int rowOfSpot(const HotSpot& spot, bool shiftLayer) const;

    // TransferActionsHost
    void setActivityText(const QString& text) override;
    void activityEnded() override;
    void refreshDeviceTabsRead() override { RefreshDeviceTabsRead(); }
    void openModelSelector() override { menuSetDesModelClick(); }
    void refreshDeviceState() override { RefreshDeviceState(); }
    void showExitWait() override;
    bool modelExists(std::int32_t id) override;
    bool selectRemoteModel(std::int32_t id, bool load, bool fallback) override {
        return SelectRemoteModel(id, load, fallback);
    }
    void showReadResult() override;

    AppContext context_;
    Ports ports_;
    MainWindowView& view_;
    ModelSource models_;
    KeyTableModel keys_;
    CodeBrowserPort* browser_ = nullptr;
    const KeyPictureList* pictures_ = nullptr;
    std::function<bool()> transferRunning_;
    DevicePort::ChangeHandler previousDeviceHandler_;
    QString pictureHint_;
    std::array<std::vector<SendToPageItem>, 2> sendToPageItems_; // My Database menu, Factory menu
    DeferredCalls calls_;
    TransferActionsLogic transfers_;
    PrintActions printing_;
    QString modelName_; // the model name of the status bar

    int curPage_ = 0;
};

} // namespace app
