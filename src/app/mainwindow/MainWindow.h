#pragma once

#include "app/mainwindow/HistoryListLogic.h"
#include "app/mainwindow/MainMenuLogic.h"
#include "app/mainwindow/MainWindowLogic.h"
#include "app/mainwindow/PageFilesLogic.h"
#include "app/mainwindow/UpdateNotices.h"
#include "app/mainwindow/WindowWidths.h"
#include "app/shared/ShellPort.h"
#include "app/shared/WidgetUiState.h"
#include "app/transfer/HistoryPort.h"
#include "app/transfer/ProgramTransferDialog.h"
#include "app/transfer/TransferDialogLogic.h"
#include "app/transfer/TransferPort.h"

#include <QMainWindow>

#include <array>

class DeviceTabStrip;
class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class RemotePictureView;

namespace platform {
class OneWayScrollArea;
}

namespace app {

class TransferDialog;

// The main window's view: the remote picture on the left; on the right the
// edit row of page tabs, the row of what the remote holds, the key table, and
// below it the place of the code database browser beside the history list; the
// status bar. Layout, object names and forwarding only.
class MainWindow : public QMainWindow, private MainWindowView, private HistoryListView, private MainMenuView {
    Q_OBJECT
public:
    // What programming and reading the remote need beside the window's ports:
    // the window makes its transfer dialog over `transfers` and `history`.
    struct Transfers {
        ImageBuilderPort& builders;
        ReadBackDecoderPort& decoder;
        TransferPort& transfers;
        HistoryPort& history;
        TransferDialogTimings dialogTimings = {};
    };

    MainWindow(AppContext context, MainWindowLogic::Ports ports, MainWindowLogic::ModelSource models,
               Transfers transfers, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowLogic& logic() { return logic_; }
    // The background update check of the run and the "Update" command.
    UpdateNotices& updates() { return updates_; }
    PageFilesLogic& files() { return files_; }
    HistoryListLogic& historyList() { return historyList_; }
    // The menus' commands: language, About, Help, Configuration, the edition switch.
    MainMenuLogic& menus() { return menus_; }
    TransferDialog& transferDialog() { return *transferDialog_; }

    // The share service's client for Upload and the login it updates.
    void setShareClient(online::ShareClient* share, online::ShareLogin* login);
    // Enables the file and history actions as the current page and the
    // history list allow.
    void updateFileActions();

    // Moves the browser's panel into its place in the window (once).
    void DockCodeList(QWidget* panel);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFileActions();
    void buildHistoryMenu();
    void buildMenus();
    void buildToolBar();
    QWidget* buildPagePanel(const QString& name, const QString& heading, QAction* action,
                            DeviceTabStrip* tabs, platform::OneWayScrollArea* tabsScroll);
    void buildKeyTable();
    // The key table's designed column widths, widened where a heading needs
    // more, and the least ones; then fits them to the table.
    void fitColumnsToHeadings();
    // Sets the shown columns' widths for the table's present width
    // (FitColumnWidths).
    void fitColumnsToTable();
    // The widths the key table's shown columns need, with its scroll bar.
    KeyTableWidths keyTableWidths() const;
    // The window's width that shows the picture, the docked lists, every
    // column of the key table and the history at its designed width.
    int widthShowingKeyTable() const;
    // The width the current model asked for, wider where the key table needs
    // it as far as the screen allows; a maximised window stays as it is.
    void fitWindowWidth();
    // The lower row's widths from the splitter's width, until the user moves
    // its handles (ShareLowerWidth).
    void shareLowerWidth();
    // Scrolls both rows of pages so that the active page shows whole.
    void revealActivePage();
    void buildStatusBar();
    void pictureClicked();
    int selectedRow() const;
    void updateMoveActions();

    // MainWindowView
    void showPicture(std::span<const std::uint8_t> jpeg, const QString& hotMapFile) override;
    void setPictureHint(const QString& hint) override;
    void setPictureMarks(const std::vector<PictureKeyMark>& marks) override;
    void setStatusText(int panel, const QString& text) override;
    void setMacroKeyItems(const std::vector<MacroKeyItem>& items) override;
    void setWindowWidth(int width) override;
    void setKeyTableEnabled(bool enabled) override;
    void setMacColumnVisible(bool visible) override;
    void setPageTabs(PageTabRow row, const QStringList& titles) override;
    void setPageTabTexts(PageTabRow row, int page, const QString& code, const QString& brand,
                         const QString& model) override;
    void setPageInfo(PageTabRow row, int page, const QString& brand, const QString& model) override;
    void setPageCodeFound(int page, bool found) override;
    void clearTypedCode(int page) override;
    void setActivePage(int page) override;
    void selectKeyRow(int row) override;
    void setDeviceConnected(bool connected) override;

    // HistoryListView
    void setHistoryLines(const QStringList& lines) override;
    void selectHistoryLine(int line) override;
    // MainMenuView
    QString translateWindow() override;
    void setWindowCaption(const QString& caption) override;
    void setLanguageItems(const QStringList& names) override;
    void setEditionItemsVisible(bool visible) override;
    void closeWindow() override;

    DeviceTabStrip* tabsOf(PageTabRow row) const;

    WidgetUiState uiState_;
    ProgramTransferDialog transferPort_;
    MainWindowLogic logic_;
    DesktopShell shell_;
    UpdateNotices updates_;
    PageFilesLogic files_;
    HistoryListLogic historyList_;
    MainMenuLogic menus_;
    TransferDialog* transferDialog_;
    QFrame* picturePanel_;
    RemotePictureView* picture_;
    platform::OneWayScrollArea* pictureScroll_ = nullptr;
    DeviceTabStrip* editTabs_;
    DeviceTabStrip* readTabs_;
    // The rows of pages scroll sideways, together, where the window is too
    // narrow for all of them.
    platform::OneWayScrollArea* editTabsScroll_ = nullptr;
    platform::OneWayScrollArea* readTabsScroll_ = nullptr;
    QTableView* keyTable_;
    QWidget* codeListPlace_;
    QSplitter* lower_;
    QListWidget* history_;
    // The width the current model asked for; 0 before the first model.
    int modelWidth_ = 0;
    // The user moved the lower row's handles: the widths are theirs.
    bool lowerSizedByUser_ = false;
    QMenu* macroMenu_ = nullptr;
    QAction* actWrite_;
    QAction* actRead_;
    QAction* actSelect_;
    QAction* actCodeSearch_;
    QAction* actMoveUp_;
    QAction* actMoveDown_;
    QAction* actDelete_;
    QAction* actLearned_;
    QAction* modelSet_ = nullptr;
    // Save to IR File, Open from IR File, Upload, Add to my database.
    QAction* actSaveRawFile_ = nullptr;
    QAction* actOpenRawFile_ = nullptr;
    QAction* actUpload_ = nullptr;
    QAction* actSaveBase_ = nullptr;
    // The history list's popup menu and its actions.
    QMenu* historyMenu_ = nullptr;
    QAction* actHisLoad_ = nullptr;
    QAction* actHisDel_ = nullptr;
    QAction* actHisClear_ = nullptr;
    QAction* actHisReName_ = nullptr;
    QAction* actHisExport_ = nullptr;
    QAction* actHisImport_ = nullptr;
    QAction* actHisSearch_ = nullptr;
    QAction* actHisReset_ = nullptr;
    bool historyShown_ = false;
    QMenu* languageMenu_ = nullptr;
    std::array<QAction*, 3> editionItems_{}; // the separator, "Professional", "Lite"
    // The key table's columns: designed and least widths (fitColumnsToHeadings).
    std::array<ColumnWidth, KeyTableModel::ColumnCount> columnWidths_{};
    std::vector<QLabel*> statusPanels_;
};

} // namespace app
