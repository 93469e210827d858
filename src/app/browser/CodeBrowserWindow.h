#pragma once

#include "app/browser/CodeBrowserLogic.h"
#include "app/browser/CodeListWidths.h"
#include "app/browser/MyDatabaseLogic.h"
#include "app/browser/SearchPanelLogic.h"
#include "app/browser/SendToPageItem.h"
#include "app/browser/SharedPageLogic.h"
#include "app/search/SearchRecordsPort.h"
#include "app/search/SearchTabs.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TextTabStrip;

namespace app {

// The view of the code database browser "Remote Database" (form frmCodeList).
// The panel pnlCodeList holds the database tab strip, the three pages with
// their type lists, filters, brand lists and grids, the selection buttons and
// the search options, the actions on My Database and the login label of the
// share service; the main window docks it into its own window. The form keeps
// Ok, Cancel, "&Search Option", the code search button and, beside the panel,
// the search panel tcCodeSearch with the search of its tab; it is shown
// modally for a code search. Layout, object names and forwarding only.
class CodeBrowserWindow : public QDialog,
                          private CodeBrowserView,
                          private SharedPageView,
                          private SearchPanelView {
public:
    // The share service as the browser reaches it: the client its uploads go
    // through and the login that client updates.
    struct ShareParts {
        online::ShareClient& share;
        online::ShareLogin& login;
    };

    CodeBrowserWindow(AppContext context, CodeBrowserLogic::Ports ports, ShareParts share,
                      QWidget* parent = nullptr);
    // The panel goes with the form, wherever it is docked.
    ~CodeBrowserWindow() override;

    CodeBrowserLogic& logic() { return logic_; }
    SharedPageLogic& sharedPage() { return sharedPage_; }
    MyDatabaseLogic& myDatabase() { return myDatabase_; }
    SearchPanelLogic& searchPanel() { return searchPanel_; }
    // What the searches of the panel are made with: the window's texts and
    // wait box, the program's records and the browser's selection. A search
    // that needs more gets it here before the panel opens.
    SearchServices& searchServices() { return searchServices_; }
    // The embedded search's widget; nullptr without one.
    SearchBase* embeddedSearch() const { return search_; }

    // The panel with the lists, for the main window to dock; it is never
    // narrower than kCodeListUsableWidth and scrolls the lists where it is
    // narrower than they are.
    QWidget* codeListPanel() const { return panel_.data(); }
    // Translates the form, its panel wherever it is docked and the embedded
    // search into the current language, with the texts that come from the
    // language texts (the all-types items, the login label, the code search
    // button) and the database tab strip. Made in the current language, the
    // form runs it once at creation.
    void applyLanguage();
    // The database tab strip takes the captions of the pages again (after a
    // translation of the form), with the shown page's tab selected.
    void refreshDatabaseTabs();
    // Shows the form modally, with the lists in it wherever they are docked
    // otherwise; true when it was closed with Ok. The code search closes with
    // the form.
    bool showModal();

    // The send-to-page items of the My Database or factory grid's menu; choosing
    // one calls `chosen` with its page.
    void setSendToPageItems(BrowserPage page, const std::vector<SendToPageItem>& items,
                            std::function<void(int page)> chosen);
    // The menu of a page's grid (My Database and factory pages).
    QMenu* gridMenu(BrowserPage page) const { return pages_[std::size_t(page)].menu; }

private:
    struct PageControls {
        QWidget* sheet = nullptr;
        QListView* types = nullptr;
        QLineEdit* brand = nullptr;
        QLineEdit* model = nullptr;
        QPushButton* search = nullptr;
        QPushButton* reset = nullptr;
        QListView* brands = nullptr;
        QTableView* grid = nullptr;
        QMenu* menu = nullptr;
        QAction* menuEnd = nullptr; // the send-to-page items go before it
        QString gridHint;           // the grid's own hint, shown without a scope
        bool scoped = false;
        std::vector<QAction*> sendToPage;
    };

    void buildActions();
    void buildPage(BrowserPage page);
    QHBoxLayout* buildPageButtons(BrowserPage page, QWidget* sheet);
    QWidget* buildOptions();
    void connectPage(BrowserPage page);
    PageControls& controls(BrowserPage page) { return pages_[std::size_t(page)]; }

    // CodeBrowserView
    void showPage(BrowserPage page) override;
    void setFilterText(BrowserPage page, FilterField field, const QString& text) override;
    void selectBrand(BrowserPage page, int item) override;
    void setCurrentRow(BrowserPage page, int row) override;
    void setIgnoredChars(const QString& text) override;
    void setOptionChecks(bool autoSearch, bool brandLeft, bool typeByPage) override;
    void setSelectEnabled(bool enabled) override;
    void setFormButtonsEnabled(bool enabled) override;
    void setScopeLook(BrowserPage page, bool scoped, const QString& hint) override;
    bool formShown() const override { return isVisible(); }
    void acceptForm() override { accept(); }
    void setActionStates(const BrowserActionStates& states) override;

    // SharedPageView
    void setLoginCaption(const QString& caption) override;
    void showNewBadge(bool shown) override;

    // SearchPanelView
    void showSearchPanel(bool open, const QString& buttonCaption) override;
    void deleteSearch() override;
    CodeSearch* createSearch(int tab) override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* buildSearchPanel();
    void askContentSize();
    // The form as large as its lists and search panel, as far as the screen
    // has room, centred on it.
    void fitToScreen();
    // The form, shown, grown where it stands to what its lists and search ask
    // for, as far as the screen has room.
    void growToContent();

    CodeBrowserLogic logic_;
    SharedPageLogic sharedPage_;
    MyDatabaseLogic myDatabase_;
    ProgramSearchRecords searchRecords_;
    SearchServices searchServices_;
    SearchPanelLogic searchPanel_;
    QFrame* lists_;
    QPointer<QScrollArea> panel_; // scrolls the lists where it is narrower than they are
    TextTabStrip* databaseTabs_;
    QTabWidget* pageControl_;
    QHBoxLayout* formRow_ = nullptr; // the panel, when in the form, and the search panel
    QScrollArea* rowScroll_ = nullptr;
    std::array<PageControls, 3> pages_;
    QLineEdit* ignoredChars_ = nullptr;
    QCheckBox* autoSearch_ = nullptr;
    QCheckBox* brandLeft_ = nullptr;
    QCheckBox* typeByPage_ = nullptr;
    QAction* selectCode_ = nullptr;
    QAction* selectCodeToAll_ = nullptr;
    QAction* addToMyData_ = nullptr;    // actAddToMydata
    QAction* copyNew_ = nullptr;        // actCopyNew
    QAction* renameMy_ = nullptr;       // actRenameMy
    QAction* delFromMy_ = nullptr;      // actDelFromMy
    QAction* upload_ = nullptr;         // actonUpLoad
    QAction* editMy_ = nullptr;         // actEditMy, on no control
    QToolButton* updateList_ = nullptr; // SpeedButton1
    QLabel* login_ = nullptr;           // labLogin
    QLabel* newBadge_ = nullptr;        // imgNew
    QPushButton* ok_ = nullptr;
    QPushButton* openSearch_ = nullptr;
    QWidget* codeSearch_ = nullptr; // tcCodeSearch: the tabs and the embedded search
    QTabBar* searchTabs_ = nullptr;
    QVBoxLayout* searchHost_ = nullptr;
    QPointer<SearchBase> search_;
};

} // namespace app
