/*
 * Builds the Qt controls of the code browser and wires them to the logic objects. Three page
 * sheets sit in a tab widget whose own tab bar is hidden; a text tab strip switches them. Beneath
 * them are the select-code actions and the search options, and beside them is a hidden code search
 * panel. Every control signal goes to CodeBrowserLogic, the shared page logic, the My Database
 * logic or the search panel. The window also implements the view interfaces those objects call
 * back, mostly under signal blockers or through signals that programmatic changes do not emit. The
 * lists live in a scroll-area panel that the main window can dock; showModal moves the panel into
 * the form while the dialog runs and puts it back afterwards.
 */
#include "app/browser/CodeBrowserWindow.h"

#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "data/PlainToolTip.h"
#include "platform/screen/ContentScrollArea.h"
#include "platform/screen/ScreenRoom.h"
#include "widgets/TextTabStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Each type list shows this many items per row: TypeCheckList divides its viewport width by it to
// get the cell width.
constexpr int kTypeColumns = 7;
// Fixed size of the database tab strip above the pages.
constexpr int kDatabaseTabsWidth = 427;
constexpr int kDatabaseTabsHeight = 23;
constexpr int kBrandListWidth = 150;
constexpr int kGridRowHeight = 18;
// Width of the spacer that keeps the code search panel at least this wide.
constexpr int kSearchPanelWidth = 437;
// Base colour of a My Database or factory grid while a search scope restricts it.
const QColor kScopeColour(Qt::yellow);
// Tooltip of the My Database and factory grids without a scope; applyLanguage reads it back after
// translation, so gridHint then holds the translated text.
const QString kGridHint = QStringLiteral("Double click to selected");

// The names of a page's controls, as the form translation knows them.
struct PageNames {
    // One entry per page, each an object name that the form translation looks up; sheet and
    // caption name the tab page itself.
    const char* sheet;
    const char* caption;
    const char* types;
    const char* brandLabel;
    const char* brand;
    const char* modelLabel;
    const char* model;
    const char* search;
    const char* reset;
    const char* brands;
    const char* grid;
};

// Indexed by the BrowserPage value, so the rows must stay in enum order: My Database, factory,
// shared.
constexpr PageNames kPageNames[] = {
    {"step1", "My Database", "CheckListBox2", "Label1", "Edit1", "Label2", "Edit4", "BitBtn1", "BitBtn2",
     "ListBox2", "tsGrid1"},
    {"step2", "Factory Database", "CheckListBox1", "Label3", "Edit3", "Label4", "Edit2", "BitBtn5", "BitBtn4",
     "ListBox1", "tsGrid2"},
    {"TabSheet1", "Internet Shared Database", "CheckListBox3", "Label5", "Edit6", "Label6", "Edit5",
     "BitBtn7", "BitBtn9", "ListBox3", "tsGrid3"},
};

// Sets the object name that translation and lookups use and returns the control, so it can wrap a
// new expression.
template <class Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

// A type check list in seven columns, filled row by row.
class TypeCheckList : public QListView {
public:
    // Items flow left to right and wrap, and the list has no selection because items are checked,
    // not selected. Its height fits three text rows plus 8 pixels.
    explicit TypeCheckList(QWidget* parent) : QListView(parent) {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFixedHeight(3 * fontMetrics().height() + 8);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Recomputed on every resize so exactly kTypeColumns cells fit per row; for example a
        // 700-pixel viewport gives 100-pixel cells. The max keeps the width at 1 while the
        // viewport is still zero wide.
        setGridSize(QSize(std::max(viewport()->width() / kTypeColumns, 1), fontMetrics().height() + 2));
        QListView::resizeEvent(event);
    }
};

// Makes a text-only tool button that mirrors the action's text, tooltip and enabled state through
// setDefaultAction. Without a name it is called "btn" plus the action's object name, for example
// "btnactSelected".
QToolButton* ActionButton(QAction* action, QWidget* parent, const QString& name = {}) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name.isEmpty() ? QStringLiteral("btn") + action->objectName() : name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// The shared page and My Database logic take logic_, and My Database also takes sharedPage_. The
// search services read the logic's selection through a lambda, so each call sees the current row
// rather than one taken at construction.
CodeBrowserWindow::CodeBrowserWindow(AppContext context, CodeBrowserLogic::Ports ports, ShareParts share,
                                     QWidget* parent)
    : QDialog(parent), logic_(context, ports, *this),
      sharedPage_({ports.texts, ports.dialogs, share.login}, logic_, *this),
      myDatabase_(context, {ports.texts, ports.prompts, ports.dialogs, ports.waitBox, share.share}, logic_,
                  sharedPage_),
      searchServices_{{ports.texts, ports.waitBox, searchRecords_},
                      context,
                      [this] { return logic_.selection(); },
                      &ports.prompts},
      searchPanel_({ports.texts, ports.waitBox}, logic_, *this), lists_(new QFrame),
      panel_(new platform::ContentScrollArea(lists_, this)), databaseTabs_(new TextTabStrip(lists_)),
      pageControl_(new QTabWidget(lists_)) {
    // The form's object name is also the translation section for the panel; see SetFormOfPart
    // below.
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(QStringLiteral("Remote Database"));
    // Must run before the pages are built: buildPage and buildPageButtons put these actions into
    // menus and buttons.
    buildActions();

    panel_->setObjectName(QStringLiteral("pnlCodeList"));
    // Docked in the main window, the panel is still translated as the form's.
    SetFormOfPart(panel_, objectName());
    databaseTabs_->setObjectName(QStringLiteral("tabDatabase"));
    databaseTabs_->setFixedSize(kDatabaseTabsWidth, kDatabaseTabsHeight);
    databaseTabs_->setActiveColor(Qt::cyan);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    pageControl_->tabBar()->hide(); // the database tab strip switches the pages
    // Tabs are added in this order, so each tab's index equals int(page). showPage and the tab
    // strip rely on that.
    for (const BrowserPage page : {BrowserPage::MyDatabase, BrowserPage::Factory, BrowserPage::Shared})
        buildPage(page);

    // These actions are enabled and disabled only through setSelectEnabled, together with the
    // grids' send-to-page items.
    auto* selectCode = Named(new QAction(QStringLiteral("Select Code"), this), "actSelected");
    selectCode->setToolTip(QStringLiteral("Selected current code to current device"));
    auto* selectCodeToAll = Named(new QAction(QStringLiteral("Select Code To All"), this), "actnSelectedAl");
    selectCodeToAll->setToolTip(QStringLiteral("Selected current code to all device"));
    connect(selectCode, &QAction::triggered, this, [this] { logic_.actSelectedExecute(); });
    connect(selectCodeToAll, &QAction::triggered, this, [this] { logic_.actnSelectedAlExecute(); });
    selectCode_ = selectCode;
    selectCodeToAll_ = selectCodeToAll;

    // The select buttons stack at the left of the row below the pages, and the options group takes
    // the rest of the width.
    auto* selection = new QVBoxLayout;
    selection->addWidget(ActionButton(selectCode, lists_));
    selection->addWidget(ActionButton(selectCodeToAll, lists_));
    selection->addStretch();
    auto* lower = new QHBoxLayout;
    lower->addLayout(selection);
    lower->addWidget(buildOptions(), 1);

    // The label reacts to clicks through eventFilter, which runs the shared page's login on a left
    // button release.
    login_ = Named(new QLabel(QStringLiteral("Login"), lists_), "labLogin");
    login_->setToolTip(QStringLiteral("For internet share  database"));
    login_->setTextFormat(Qt::PlainText); // the user name as typed
    login_->setCursor(Qt::PointingHandCursor);
    login_->installEventFilter(this);
    // A child of the tab strip, so showNewBadge can place it just after the last tab; it stays
    // hidden until asked for.
    newBadge_ = Named(new QLabel(QStringLiteral("NEW"), databaseTabs_), "imgNew");
    newBadge_->setStyleSheet(QStringLiteral("QLabel { background: #D32F2F; color: white; font-weight: bold; "
                                            "border-radius: 3px; padding: 0px 3px; }"));
    newBadge_->adjustSize();
    newBadge_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(databaseTabs_);
    top->addStretch();
    top->addWidget(login_);
    auto* listsLayout = new QVBoxLayout(lists_);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(2);
    listsLayout->addLayout(top);
    listsLayout->addWidget(pageControl_, 1);
    listsLayout->addLayout(lower);
    // Where it is given less than the lists need, the panel scrolls them.
    panel_->setMinimumWidth(kCodeListUsableWidth);

    // The form's own controls; the code search panel comes beside them.
    ok_ = Named(new QPushButton(QStringLiteral("&Ok"), this), "Button1");
    ok_->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    auto* options = Named(new QPushButton(QStringLiteral("&Search Option"), this), "Button3");
    openSearch_ = Named(new QPushButton(QStringLiteral("Open Code Search"), this), "btnOpenSearch");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openSearch_);
    buttons->addStretch();
    buttons->addWidget(options);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    // Where the screen is narrow, the lists give way to the search, and on a
    // screen too small for both the row scrolls above the form's buttons.
    auto* row = new QWidget;
    // formRow_ is kept because showModal inserts the docked panel at position 0, back in front of
    // the search panel.
    formRow_ = new QHBoxLayout(row);
    formRow_->setContentsMargins(0, 0, 0, 0);
    formRow_->addWidget(panel_, 1);
    formRow_->addWidget(buildSearchPanel(), 1);
    auto* layout = new QVBoxLayout(this);
    // The whole row, lists and search, scrolls inside this area above the buttons.
    rowScroll_ = new platform::ContentScrollArea(row, this);
    rowScroll_->setObjectName(QStringLiteral("scrFormRow"));
    layout->addWidget(rowScroll_, 1);
    layout->addLayout(buttons);

    // Ok goes through the logic, which decides whether to close the form; Cancel rejects at once.
    connect(ok_, &QPushButton::clicked, this, [this] { logic_.Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(options, &QPushButton::clicked, this, [this] { logic_.Button3Click(); });
    connect(openSearch_, &QPushButton::clicked, this, [this] { searchPanel_.btnOpenSearchClick(); });
    // The strip's index is used as the page index. This holds because only the last page, the
    // shared one, is ever left out of the strip.
    connect(databaseTabs_, &TextTabStrip::changed, this,
            [this] { logic_.tabDatabaseChange(databaseTabs_->tabIndex()); });

    // The logic fills its lists and options before the search panel is created. Translation runs
    // last, so LanguageChanged sees filled type lists.
    logic_.FormCreate();
    searchPanel_.FormCreate();
    applyLanguage();
}

// Each action calls a member function of MyDatabaseLogic on myDatabase_; the member pointer is
// captured by value in the connection.
void CodeBrowserWindow::buildActions() {
    const auto action = [this](const char* caption, const char* name, auto handler) {
        auto* made = Named(new QAction(QString::fromLatin1(caption), this), name);
        connect(made, &QAction::triggered, this, [this, handler] { (myDatabase_.*handler)(); });
        return made;
    };
    addToMyData_ = action("Add to the database", "actAddToMydata", &MyDatabaseLogic::actAddToMydataExecute);
    copyNew_ = action("Copy to new", "actCopyNew", &MyDatabaseLogic::actCopyNewExecute);
    renameMy_ = action("Rename Info.", "actRenameMy", &MyDatabaseLogic::actRenameMyExecute);
    delFromMy_ = action("&Delete", "actDelFromMy", &MyDatabaseLogic::actDelFromMyExecute);
    upload_ = action("Upload", "actonUpLoad", &MyDatabaseLogic::actonUpLoadExecute);
    upload_->setToolTip(QStringLiteral("Upload to share database"));
    // The form keeps the code editor's action without a control of its own.
    editMy_ = action("Edit Code", "actEditMy", &MyDatabaseLogic::actEditMyExecute);
    addAction(editMy_);
}

// The panel is deleted explicitly because, once docked, its parent is the main window's widget and
// the form's child deletion would not reach it.
CodeBrowserWindow::~CodeBrowserWindow() {
    // The search reads the records and the selection kept here: it goes
    // first, then the docked panel, which shows the logic's lists.
    delete search_;
    delete panel_;
}

// A tab bar of search kinds above a host layout. createSearch adds the current search widget to
// that layout, and the whole panel stays hidden until showSearchPanel opens it.
QWidget* CodeBrowserWindow::buildSearchPanel() {
    codeSearch_ = Named(new QWidget(this), "tcCodeSearch");
    searchTabs_ = new QTabBar(codeSearch_);
    searchTabs_->setObjectName(QStringLiteral("tcCodeSearchTabs"));
    for (const QString& caption : SearchTabCaptions())
        searchTabs_->addTab(caption);
    searchHost_ = new QVBoxLayout;
    searchHost_->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(codeSearch_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchTabs_);
    layout->addLayout(searchHost_, 1);
    // As wide as designed, or as its search needs in the desktop's font and
    // texts; it grows with the form.
    layout->addSpacerItem(new QSpacerItem(kSearchPanelWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    codeSearch_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred); // its picture shows whole
    codeSearch_->hide();
    // createSearch changes the current tab under a signal blocker, so only a tab change by the
    // user reaches the search panel.
    connect(searchTabs_, &QTabBar::currentChanged, this,
            [this](int tab) { searchPanel_.tcCodeSearchChange(tab); });
    return codeSearch_;
}

// The page's type, brand and grid models are owned by the logic; the views only show them.
void CodeBrowserWindow::buildPage(BrowserPage page) {
    const PageNames& names = kPageNames[std::size_t(page)];
    PageControls& c = controls(page);
    c.sheet = Named(new QWidget, names.sheet);
    c.types = Named(new TypeCheckList(c.sheet), names.types);
    c.types->setModel(&logic_.types(page));
    c.brand = Named(new QLineEdit(c.sheet), names.brand);
    c.model = Named(new QLineEdit(c.sheet), names.model);
    c.search = Named(new QPushButton(QStringLiteral("Search"), c.sheet), names.search);
    c.reset = Named(new QPushButton(QStringLiteral("Reset"), c.sheet), names.reset);
    c.brands = Named(new QListView(c.sheet), names.brands);
    c.brands->setModel(&logic_.brands(page));
    c.brands->setUniformItemSizes(true);
    c.brands->setFixedWidth(kBrandListWidth);
    c.brands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.grid = Named(new QTableView(c.sheet), names.grid);
    c.grid->setModel(&logic_.grid(page));
    c.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    c.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.grid->verticalHeader()->hide();
    c.grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    c.grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    c.grid->horizontalHeader()->setStretchLastSection(true);
    // The shared grid has its own columns; on every grid the id column is hidden.
    if (page == BrowserPage::Shared) {
        c.grid->setColumnHidden(ShareId, true);
        c.grid->setColumnWidth(ShareDevice, 60);
        c.grid->setColumnWidth(ShareModel, 140);
        c.grid->setColumnWidth(ShareProvider, 100);
    } else {
        c.grid->setColumnHidden(GridId, true);
        c.grid->setColumnWidth(GridDevice, 60);
        c.grid->setColumnWidth(GridModel, 180);
        // Only the My Database and factory pages get a hint and a menu. A non-null menu therefore
        // marks those two pages in applyLanguage and setSendToPageItems.
        c.gridHint = kGridHint;
        c.grid->setToolTip(c.gridHint);
        c.menu = Named(new QMenu(c.grid), page == BrowserPage::MyDatabase ? "PopupMenu1" : "PopupMenu2");
        // On the My Database grid the send-to-page items come before the entry's actions.
        if (page == BrowserPage::MyDatabase) {
            // menuEnd marks where send-to-page items are inserted. The factory menu has no
            // separator, so its menuEnd stays null and items are appended.
            c.menuEnd = c.menu->addSeparator();
            c.menu->addActions({copyNew_, renameMy_, delFromMy_, upload_});
        }
        // The menu is popped up by hand in connectPage, so an empty menu is not shown at all.
        c.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    auto* filters = new QHBoxLayout;
    filters->addWidget(Named(new QLabel(QStringLiteral("Brand Filter"), c.sheet), names.brandLabel));
    filters->addWidget(c.brand, 1);
    filters->addWidget(Named(new QLabel(QStringLiteral("Model Filter"), c.sheet), names.modelLabel));
    filters->addWidget(c.model, 1);
    filters->addWidget(c.search);
    filters->addWidget(c.reset);
    auto* lists = new QHBoxLayout;
    lists->addWidget(c.brands);
    lists->addWidget(c.grid, 1);
    auto* layout = new QVBoxLayout(c.sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(c.types);
    layout->addLayout(filters);
    layout->addLayout(lists, 1);
    layout->addLayout(buildPageButtons(page, c.sheet));
    pageControl_->addTab(c.sheet, QString::fromLatin1(names.caption));
    connectPage(page);
}

// addToMyData_ gets one button on the factory page and one on the shared page; both follow the
// single action's enabled state. The Update button exists only on the shared page, and
// setActionStates relies on it having been built.
QHBoxLayout* CodeBrowserWindow::buildPageButtons(BrowserPage page, QWidget* sheet) {
    auto* row = new QHBoxLayout;
    switch (page) {
    case BrowserPage::MyDatabase:
        row->addWidget(ActionButton(copyNew_, sheet, QStringLiteral("SpeedButton6")));
        row->addWidget(ActionButton(renameMy_, sheet, QStringLiteral("SpeedButton5")));
        row->addWidget(ActionButton(delFromMy_, sheet, QStringLiteral("SpeedButton7")));
        row->addWidget(ActionButton(upload_, sheet, QStringLiteral("SpeedButton8")));
        break;
    case BrowserPage::Factory:
        row->addWidget(ActionButton(addToMyData_, sheet, QStringLiteral("apedSysAdd")));
        break;
    case BrowserPage::Shared: {
        row->addWidget(ActionButton(addToMyData_, sheet, QStringLiteral("spedAddMy")));
        updateList_ = Named(new QToolButton(sheet), "SpeedButton1");
        updateList_->setText(QStringLiteral("Update"));
        connect(updateList_, &QToolButton::clicked, this, [this] { sharedPage_.SpeedButton1Click(); });
        row->addWidget(updateList_);
        break;
    }
    }
    row->addStretch();
    return row;
}

// textEdited fires only for typing, not for setText, so the logic's own filter updates do not call
// these handlers again. currentRowChanged also fires for programmatic selections; an invalid index
// passes -1.
void CodeBrowserWindow::connectPage(BrowserPage page) {
    PageControls& c = controls(page);
    connect(c.brand, &QLineEdit::textEdited, this,
            [this, page](const QString& text) { logic_.BrandFilterChange(page, text); });
    connect(c.model, &QLineEdit::textEdited, this,
            [this, page](const QString& text) { logic_.ModelFilterChange(page, text); });
    connect(c.model, &QLineEdit::returnPressed, this, [this, page] { logic_.ModelFilterEnter(page); });
    connect(c.search, &QPushButton::clicked, this, [this, page] { logic_.SearchClick(page); });
    connect(c.reset, &QPushButton::clicked, this, [this, page] { logic_.ResetClick(page); });
    connect(c.brands->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, page](const QModelIndex& current) { logic_.BrandClick(page, current.row()); });
    connect(c.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, page](const QModelIndex& current) { logic_.GridRowChanged(page, current.row()); });
    if (page == BrowserPage::Shared) {
        // A double click on the shared grid goes to the My Database logic; on the other two grids
        // it works like Ok.
        connect(c.grid, &QTableView::doubleClicked, this, [this] { myDatabase_.tsGrid3DblClick(); });
        return;
    }
    connect(c.grid, &QTableView::doubleClicked, this, [this] { logic_.Button1Click(); });
    // Captures the page's controls by reference, so they must live as long as the window. The
    // factory menu stays empty until send-to-page items are set, and is then not shown.
    connect(c.grid, &QWidget::customContextMenuRequested, this, [&c](const QPoint& at) {
        if (!c.menu->isEmpty())
            c.menu->popup(c.grid->viewport()->mapToGlobal(at));
    });
}

// The check boxes use clicked, which setChecked does not emit; setOptionChecks also blocks their
// signals.
QWidget* CodeBrowserWindow::buildOptions() {
    auto* group = Named(new QGroupBox(QStringLiteral("Search Option"), lists_), "GroupBox1");
    ignoredChars_ = Named(new QLineEdit(group), "Edit7");
    autoSearch_ = Named(new QCheckBox(QStringLiteral("Automatic search"), group), "CheckBox1");
    brandLeft_ = Named(new QCheckBox(QStringLiteral("Brand search left match"), group), "CheckBox2");
    typeByPage_ = Named(new QCheckBox(QStringLiteral("Type selected by page's name"), group), "CheckBox3");
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    layout->addWidget(Named(new QLabel(QStringLiteral("Characters ignored in search"), group), "Label7"), 0,
                      0);
    layout->addWidget(ignoredChars_, 0, 1);
    layout->addWidget(autoSearch_, 0, 2);
    layout->addWidget(brandLeft_, 1, 0);
    layout->addWidget(typeByPage_, 1, 1, 1, 2);
    connect(ignoredChars_, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic_.IgnoredCharsChange(text); });
    connect(autoSearch_, &QCheckBox::clicked, this, [this](bool on) { logic_.AutoSearchClick(on); });
    connect(brandLeft_, &QCheckBox::clicked, this, [this](bool on) { logic_.BrandLeftClick(on); });
    connect(typeByPage_, &QCheckBox::clicked, this, [this](bool on) { logic_.TypeByPageClick(on); });
    return group;
}

void CodeBrowserWindow::applyLanguage() {
    // The grids carry their own hints while the form is translated; a scope's
    // hint goes back on afterwards, in the new language.
    for (PageControls& c : pages_)
        if (c.menu)
            c.grid->setToolTip(c.gridHint);
    // Translates the form and every descendant. The panel is translated on its own only while it
    // is docked outside the form.
    LocalizeForm(this);
    if (!isAncestorOf(panel_))
        LocalizeForm(panel_);
    // The current search, if any, is translated and then told to refresh its own texts.
    if (search_) {
        LocalizeForm(search_);
        search_->languageChanged();
    }
    for (PageControls& c : pages_)
        if (c.menu) {
            // Keeps the translated default hint for later. A grid under a scope then gets the
            // scope hint back, built in the new language.
            c.gridHint = c.grid->toolTip();
            if (c.scoped)
                c.grid->setToolTip(PlainToolTip(logic_.scopeHint()));
        }
    // The texts that come from the language texts rather than the form's section.
    logic_.LanguageChanged();
    sharedPage_.UpdateLoginLabel();
    openSearch_->setText(searchPanel_.buttonCaption());
    refreshDatabaseTabs();
}

// Lists the captions of the visible pages only; the strip's index still equals the page index
// because only the last page is ever hidden. The strip is updated under a blocker, so it does not
// start a page change.
void CodeBrowserWindow::refreshDatabaseTabs() {
    // Only the shared page, the last, is ever hidden: the tabs keep the pages' indices.
    QStringList captions;
    for (int page = 0; page < pageControl_->count(); ++page)
        if (pageControl_->isTabVisible(page))
            captions.push_back(pageControl_->tabText(page));
    const QSignalBlocker quiet(databaseTabs_);
    databaseTabs_->setTabs(captions);
    databaseTabs_->setTabIndex(pageControl_->currentIndex());
}

// Returns true when the form closed with Ok. The panel moves only when its parent lies outside the
// form and uses a box layout; otherwise it stays where it is.
bool CodeBrowserWindow::showModal() {
    // Docked elsewhere, the lists come into the form while it is shown, since
    // the form blocks every other window; afterwards they go back.
    QWidget* dock = panel_->parentWidget();
    auto* dockLayout = dock && !isAncestorOf(dock) ? qobject_cast<QBoxLayout*>(dock->layout()) : nullptr;
    if (dockLayout)
        formRow_->insertWidget(0, panel_, 1);
    fitToScreen();
    // The panel moves back only after exec returns, so the main window never shows it during the
    // modal loop.
    const bool chosen = exec() == QDialog::Accepted;
    // The code search goes with the form: the docked lists show every page again.
    if (searchPanel_.isOpen())
        searchPanel_.btnOpenSearchClick();
    if (dockLayout) {
        dockLayout->addWidget(panel_);
        panel_->show(); // at once, not once the event loop runs again
    }
    return chosen;
}

// Replaces a page's previous send-to-page menu items with new actions, each enabled by the logic's
// select state and calling chosen with its page. Pages without a menu, that is the shared one, are
// left alone.
void CodeBrowserWindow::setSendToPageItems(BrowserPage page, const std::vector<SendToPageItem>& items,
                                           std::function<void(int page)> chosen) {
    PageControls& c = controls(page);
    if (c.menu == nullptr)
        return;
    // The old actions are children of the menu; deleting them also removes them from it.
    for (QAction* item : c.sendToPage)
        delete item;
    c.sendToPage.clear();
    for (const SendToPageItem& item : items) {
        auto* action = new QAction(item.caption, c.menu);
        action->setEnabled(logic_.selectEnabled());
        connect(action, &QAction::triggered, this, [chosen, page = item.page] { chosen(page); });
        c.menu->insertAction(c.menuEnd, action); // appended without an end
        c.sendToPage.push_back(action);
    }
}

// ---- CodeBrowserView ----

void CodeBrowserWindow::showPage(BrowserPage page) {
    // The page control's index is int(page) because of the order in which the pages were added.
    // The tab strip is set under a blocker so it does not report the change back.
    pageControl_->setCurrentIndex(int(page));
    const QSignalBlocker quiet(databaseTabs_);
    databaseTabs_->setTabIndex(int(page));
}

// setText does not emit textEdited, so the filter handlers do not run.
void CodeBrowserWindow::setFilterText(BrowserPage page, FilterField field, const QString& text) {
    (field == FilterField::Brand ? controls(page).brand : controls(page).model)->setText(text);
}

// For -1 or an item past the list the index is invalid, which clears the current item and the
// selection and skips the scroll. The currentRowChanged signal still reaches BrandClick; the
// header says handlers do nothing while the logic's updating_ flag is set.
void CodeBrowserWindow::selectBrand(BrowserPage page, int item) {
    QListView* list = controls(page).brands;
    const QModelIndex index = list->model()->index(item, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        list->scrollTo(index);
}

void CodeBrowserWindow::setCurrentRow(BrowserPage page, int row) {
    QTableView* grid = controls(page).grid;
    // Only the row matters here, since the selection covers whole rows; an invalid row clears the
    // current row.
    const QModelIndex index = grid->model()->index(row, GridModel);
    grid->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid())
        grid->scrollTo(index);
}

void CodeBrowserWindow::setIgnoredChars(const QString& text) {
    const QSignalBlocker quiet(ignoredChars_);
    ignoredChars_->setText(text);
}

// Each box is blocked while it is set, so the option handlers do not run.
void CodeBrowserWindow::setOptionChecks(bool autoSearch, bool brandLeft, bool typeByPage) {
    for (const auto& [box, on] : {std::pair{autoSearch_, autoSearch}, std::pair{brandLeft_, brandLeft},
                                  std::pair{typeByPage_, typeByPage}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

// The send-to-page menu items of both grids follow the same state as the two select actions.
void CodeBrowserWindow::setSelectEnabled(bool enabled) {
    selectCode_->setEnabled(enabled);
    selectCodeToAll_->setEnabled(enabled);
    for (const BrowserPage page : {BrowserPage::MyDatabase, BrowserPage::Factory})
        for (QAction* item : controls(page).sendToPage)
            item->setEnabled(enabled);
}

void CodeBrowserWindow::setFormButtonsEnabled(bool enabled) {
    ok_->setEnabled(enabled);
    openSearch_->setEnabled(enabled);
}

// Under a scope the grid gets the scope colour; otherwise it takes the form's base colour. The
// scoped flag is kept so applyLanguage can put the scope hint back after translation.
void CodeBrowserWindow::setScopeLook(BrowserPage page, bool scoped, const QString& hint) {
    QTableView* grid = controls(page).grid;
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, scoped ? kScopeColour : this->palette().color(QPalette::Base));
    grid->setPalette(palette);
    // Without a scope the grid carries its own hint again.
    controls(page).scoped = scoped;
    grid->setToolTip(scoped ? PlainToolTip(hint) : controls(page).gridHint);
}

// The Edit Code action, which has no control of its own, follows the same state as the other entry
// actions.
void CodeBrowserWindow::setActionStates(const BrowserActionStates& states) {
    addToMyData_->setEnabled(states.addToMyData);
    for (QAction* entryAction : {copyNew_, renameMy_, delFromMy_, upload_, editMy_})
        entryAction->setEnabled(states.entryActions);
    updateList_->setEnabled(states.updateShareList);
}

// ---- SharedPageView ----

void CodeBrowserWindow::setLoginCaption(const QString& caption) {
    login_->setText(caption);
}

// Placed right after the last tab and centred vertically; for example, a 23-pixel strip and a
// 15-pixel badge give y = 4.
void CodeBrowserWindow::showNewBadge(bool shown) {
    if (shown)
        newBadge_->move(databaseTabs_->tabsWidth(), (databaseTabs_->height() - newBadge_->height()) / 2);
    newBadge_->setVisible(shown);
}

// Consumes only a left button release on the login label; every other event goes on to QDialog.
bool CodeBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == login_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        sharedPage_.labLoginClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- SearchPanelView ----

void CodeBrowserWindow::showSearchPanel(bool open, const QString& buttonCaption) {
    // While the search is open the shared page is hidden and the tab strip shows the two other
    // pages.
    codeSearch_->setVisible(open);
    openSearch_->setText(buttonCaption);
    // The glyph points to where the panel goes; a missing file leaves it as it is.
    const QString glyph = AppFilePath(open ? u"data\\left.bmp" : u"data\\right.bmp");
    if (QFileInfo::exists(glyph))
        openSearch_->setIcon(QIcon(glyph));
    pageControl_->setTabVisible(int(BrowserPage::Shared), !open);
    refreshDatabaseTabs();
    // Shown, the form grows where it stands to take the search; closing the
    // search gives it back the lists' size.
    if (open && isVisible())
        growToContent();
    else
        fitToScreen();
}

// Only geometry is invalidated here; the layout asks the new sizes when it next lays out.
void CodeBrowserWindow::askContentSize() {
    // What the lists and the search need now, not what they needed when the
    // form was last laid out: a scroll area's size hint is not asked again
    // when only its content changed.
    panel_->updateGeometry();
    rowScroll_->updateGeometry();
}

void CodeBrowserWindow::fitToScreen() {
    askContentSize();
    platform::FitWindowToScreen(*this);
}

void CodeBrowserWindow::growToContent() {
    askContentSize();
    platform::GrowWindowToContent(*this);
}

// search_ is cleared at once, so translation and the destructor no longer reach the search being
// deleted.
void CodeBrowserWindow::deleteSearch() {
    // A search inside one of its steps goes once the step returned; it is
    // hidden and stopped now.
    DeleteSearchWhenIdle(search_, this);
    search_ = nullptr;
}

// The tab is set under a blocker so the search panel's tab handler does not run again. When
// MakeSearch returns null, nothing is hosted and null is returned.
CodeSearch* CodeBrowserWindow::createSearch(int tab) {
    {
        const QSignalBlocker quiet(searchTabs_);
        searchTabs_->setCurrentIndex(tab);
    }
    search_ = MakeSearch(SearchKind(tab), searchServices_, codeSearch_);
    if (!search_)
        return nullptr;
    searchHost_->addWidget(search_);
    search_->show();
    // Another tab's search may ask for more than the one before it.
    if (codeSearch_->isVisible())
        growToContent();
    return search_;
}

} // namespace app
