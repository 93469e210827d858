/*
 * Builds the main window and connects it to the logic objects behind it. The window has the remote
 * picture on the left, two page strips with their scroll bars tied together, and a splitter below
 * them holding a docking place for the code list, the key table and the download history. The
 * constructor creates each widget, builds the actions, menus, hidden tool bar and status bar, and
 * sends each action to `logic_`, `files_`, `historyList_`, `menus_` or `updates_`. The remaining
 * methods are what those objects call to show their state. Column and window widths are worked out
 * again whenever headings, visible columns, the docked list or sizes change; `eventFilter` catches
 * the resizes.
 */
#include "app/mainwindow/MainWindow.h"

#include "app/mainwindow/WindowWidths.h"
#include "app/shared/ProgramImages.h"
#include "app/transfer/TransferDialog.h"
#include "data/LanguageTexts.h"
#include "data/PlainToolTip.h"
#include "platform/VersionInfo.h"
#include "platform/screen/OneWayScrollArea.h"
#include "platform/screen/ScreenRoom.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/ElidedHeaderView.h"
#include "widgets/RemotePictureView.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace app {

namespace {

// The window's designed size, handed to FitWindowToScreen at the end of the constructor.
constexpr int kDesignedWidth = 1001;
constexpr int kDesignedHeight = 718;
// Each key table row has this fixed height, because the vertical header's sections cannot be
// resized.
constexpr int kKeyRowHeight = 16;
// With 40 added, this gives the Transmit column's designed width: 32 + 40 = 72.
constexpr int kButtonColumnWidth = 32;
// The text colour of an edit page's code: green when the code was found, red when it is unknown.
const QColor kFoundCode(Qt::darkGreen);
const QColor kUnknownCode(Qt::red);
// The history panel's Window palette colour; it shows because the panel fills its own background.
const QColor kHistoryColour(0xA6, 0xCA, 0xF0); // sky blue

// The status bar's hints panel: its designed width where the bar has room,
// narrower where it has not.
class HintPanel : public QLabel {
public:
    // Keeps the designed width that sizeHint offers; the label's own hint still decides the
    // height.
    HintPanel(int designed, QWidget* parent) : QLabel(parent), designed_(designed) {}

    QSize sizeHint() const override { return {designed_, QLabel::sizeHint().height()}; }
    // A least width of 0 lets the status bar shrink the hints panel to nothing before it takes
    // room from the other panels.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int designed_;
};

// Draws the cells of the key table's last column as push buttons.
class ButtonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a raised push button is drawn, inset by one pixel and labelled with the cell's text.
    // The base paint is never called, so this column shows no selection highlight. The enabled
    // flag is copied from the cell, so a disabled table draws disabled buttons.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data().toString();
        button.state = QStyle::State_Raised | (option.state & QStyle::State_Enabled);
        button.fontMetrics = option.fontMetrics;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
};

// The names of the rows of a strip of pages, beside them: as high as the
// strip, whatever font a language gives them, also while a scroll bar shows
// below the strip.
class RowNames : public QWidget {
public:
    // Holds a reference to the page strip itself, not to its scroll area. The fixed vertical
    // policy makes the height exactly what sizeHint gives.
    RowNames(const QWidget& rows, QWidget* parent) : QWidget(parent), rows_(rows) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The width comes from the labels' own layout and the height from the strip. A scroll bar
    // under the strip belongs to the scroll area, so it never makes the row names taller.
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), rows_.sizeHint().height()}; }

private:
    const QWidget& rows_;
};

// Creates a label owned by `parent` with an object name, so it can be found with findChild by that
// name.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Creates an action owned by `parent` and gives it an object name, as NamedLabel does for labels.
QAction* NamedAction(const QString& name, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

} // namespace

// `transferPort_` is handed to `logic_` here, but it gets its dialog only through attach in the
// body. `updates_` closes the window through the queued closeWindow. `menus_` gets the version
// string, the logic's deferred calls, and a callback that renames the key table headings.
MainWindow::MainWindow(AppContext context, MainWindowLogic::Ports ports, MainWindowLogic::ModelSource models,
                       Transfers transfers, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      uiState_(this), logic_(context, ports, {transfers.builders, transferPort_, uiState_, transfers.decoder},
                             *this, std::move(models)),
      updates_({ports.texts, ports.prompts, ports.dialogs, uiState_}, [this] { closeWindow(); }),
      files_(context, {ports.texts, ports.prompts, ports.waitBox, ports.dialogs}, logic_),
      historyList_(context, {ports.texts, ports.prompts, ports.dialogs}, *this,
                   [this] {
                       // What the history list calls to have the page strips and the key table
                       // listed again: the strips first, then the table.
                       logic_.RefreshDeviceTabs();
                       logic_.RefreshKeyGrid();
                   }),
      menus_(context, {ports.texts, ports.prompts, ports.dialogs, shell_}, *this, logic_.deferredCalls(),
             QString::fromLatin1(platform::kProgramVersion), [this] { logic_.ApplyKeyTableHeadings(); }),
      transferDialog_(new TransferDialog(
          context, {ports.texts, ports.prompts, ports.device, transfers.transfers, transfers.history, logic_},
          transfers.dialogTimings, this)),
      picturePanel_(new QFrame), picture_(new RemotePictureView(picturePanel_)),
      editTabs_(new DeviceTabStrip(this)), readTabs_(new DeviceTabStrip(this)),
      keyTable_(new QTableView(this)), codeListPlace_(new QFrame(this)),
      lower_(new QSplitter(Qt::Horizontal, this)), history_(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmCat"));
    // The same caption is set again at the start of each translateWindow.
    setWindowTitle(QStringLiteral("Telvora"));

    actWrite_ = NamedAction(QStringLiteral("actWrite"), QStringLiteral("Program"), this);
    actWrite_->setToolTip(QStringLiteral("Programming"));
    actWrite_->setShortcut(QKeySequence(Qt::Key_F9));
    // The action's data is the transfer kind; the triggered handler reads it back and passes it to
    // actReadExecute.
    actWrite_->setData(TransferActionsLogic::kProgram);
    actRead_ = NamedAction(QStringLiteral("actRead"), QStringLiteral("Read"), this);
    actRead_->setToolTip(QStringLiteral("Read Infomation"));
    actRead_->setData(TransferActionsLogic::kRead);
    actSelect_ = NamedAction(QStringLiteral("actSelect"), QStringLiteral("Select..."), this);
    actSelect_->setShortcut(QKeySequence(Qt::Key_F5));
    actCodeSearch_ = NamedAction(QStringLiteral("ToolButton2"), QStringLiteral("Code Search"), this);
    actMoveUp_ = NamedAction(QStringLiteral("actMoveUp"), QStringLiteral("Move up"), this);
    actMoveDown_ = NamedAction(QStringLiteral("actMoveDown"), QStringLiteral("Move down"), this);
    actDelete_ = NamedAction(QStringLiteral("actDelete"), QStringLiteral("Delete"), this);
    actLearned_ = NamedAction(QStringLiteral("actLearned"), QStringLiteral("Learning mode"), this);
    actLearned_->setCheckable(true);
    // These actions are added to the window because the tool bar that shows them is hidden. Only
    // an action on a visible widget answers its shortcut, so this keeps F9 and F5 working.
    addActions({actWrite_, actRead_, actSelect_});

    // Left, full height: the remote picture, hidden for a model without one.
    picturePanel_->setObjectName(QStringLiteral("Panel2"));
    picture_->setObjectName(QStringLiteral("Image1"));
    auto* pictureLayout = new QVBoxLayout(picturePanel_);
    pictureLayout->setContentsMargins(2, 2, 2, 2);
    pictureLayout->addWidget(picture_);
    // The stretch below the picture keeps the picture at the top of the panel.
    pictureLayout->addStretch();
    // On a low screen the picture scrolls; it is never made smaller.
    pictureScroll_ = new platform::OneWayScrollArea(picturePanel_, Qt::Vertical, this);
    // The picture stays hidden until showPicture gets a non-empty JPEG.
    pictureScroll_->hide();
    // A click is handled through pictureClicked, which adds the spot and the shift layer the view
    // reports. A double click opens the model choice directly.
    connect(picture_, &RemotePictureView::Clicked, this, &MainWindow::pictureClicked);
    connect(picture_, &RemotePictureView::DoubleClicked, &logic_, &MainWindowLogic::menuSetDesModelClick);

    editTabs_->setObjectName(QStringLiteral("IRDeviceTab1"));
    editTabs_->setToolTip(QStringLiteral("Enter the code"));
    readTabs_->setObjectName(QStringLiteral("IRDeviceTab2"));
    // The read row only shows what was read from the device; typing happens in the edit row.
    readTabs_->setReadOnly(true);
    connect(editTabs_, &DeviceTabStrip::codeChanged, &logic_, &MainWindowLogic::IRDeviceTab1CodeChange);
    connect(editTabs_, &DeviceTabStrip::pageChanged, this, [this] {
        // The new page is scrolled into view first, then the logic learns which page is active.
        revealActivePage();
        logic_.IRDeviceTab1PageChanged(editTabs_->tabActive());
    });
    editTabsScroll_ = new platform::OneWayScrollArea(editTabs_, Qt::Horizontal, this);
    readTabsScroll_ = new platform::OneWayScrollArea(readTabs_, Qt::Horizontal, this);
    QScrollBar* editBar = editTabsScroll_->horizontalScrollBar();
    QScrollBar* readBar = readTabsScroll_->horizontalScrollBar();
    // The two bars follow each other in both directions. QScrollBar::setValue emits valueChanged
    // only when the value really changes, so the pair settles after one step instead of looping.
    connect(editBar, &QScrollBar::valueChanged, readBar, &QScrollBar::setValue);
    connect(readBar, &QScrollBar::valueChanged, editBar, &QScrollBar::setValue);

    buildKeyTable();

    // The code database browser docks into pnlCodeList; until it does, the
    // place stays empty and hidden.
    codeListPlace_->setObjectName(QStringLiteral("pnlCodeList"));
    // The layout becomes the place's own layout through its parent. DockCodeList uses its item
    // count to dock a panel only once.
    new QVBoxLayout(codeListPlace_);
    codeListPlace_->layout()->setContentsMargins(2, 2, 0, 0);
    codeListPlace_->hide();
    // The key table never becomes narrower than kKeyTableUsableWidth, even when the splitter is
    // short of room.
    keyTable_->setMinimumWidth(kKeyTableUsableWidth);

    auto* historyPanel = new QFrame(this);
    historyPanel->setObjectName(QStringLiteral("Panel5"));
    historyPanel->setAutoFillBackground(true);
    QPalette sky = historyPanel->palette();
    sky.setColor(QPalette::Window, kHistoryColour);
    historyPanel->setPalette(sky);
    auto* historyLayout = new QVBoxLayout(historyPanel);
    historyLayout->setContentsMargins(kHistoryMargin, kHistoryMargin, kHistoryMargin, kHistoryMargin);
    historyLayout->addWidget(
        NamedLabel(QStringLiteral("Label9"), QStringLiteral("Download history"), historyPanel));
    history_->setObjectName(QStringLiteral("ListBox1"));
    historyLayout->addWidget(history_);
    // Needs `history_`, which was already created in the initialiser list.
    buildHistoryMenu();

    auto* lower = lower_;
    lower->setObjectName(QStringLiteral("Splitter1"));
    lower->addWidget(codeListPlace_);
    lower->addWidget(keyTable_);
    lower->addWidget(historyPanel);
    // Between the key table (index 1) and the history (index 2), extra width goes 3 to 1. The code
    // list (index 0) gets none of it.
    lower->setStretchFactor(1, 3);
    lower->setStretchFactor(2, 1);
    // Only the history may be cut to nothing, where the key table needs its room.
    lower->setCollapsible(0, false);
    lower->setCollapsible(1, false);
    // The history gives way to the key table's columns on a narrow screen.
    historyPanel->setMinimumWidth(1);
    // Resizes of the splitter reach eventFilter, which shares out its width again before the
    // panels are laid out.
    lower->installEventFilter(this);
    // Once the user has dragged a handle, shareLowerWidth leaves the splitter alone; nothing here
    // clears the flag again.
    connect(lower, &QSplitter::splitterMoved, this, [this] { lowerSizedByUser_ = true; });

    auto* right = new QVBoxLayout;
    right->addWidget(buildPagePanel(QStringLiteral("Panel1"), QStringLiteral("PC Device Info"), actWrite_,
                                    editTabs_, editTabsScroll_));
    right->addWidget(buildPagePanel(QStringLiteral("pnlRead"), QStringLiteral("QUZ Device Info"), actRead_,
                                    readTabs_, readTabsScroll_));
    // Only the lower splitter stretches, so the two page panels keep their natural heights.
    right->addWidget(lower, 1);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureScroll_);
    // The right column takes all the width the picture leaves.
    layout->addLayout(right, 1);
    setCentralWidget(central);

    // The file actions must exist before buildMenus, whose hidden items copy their texts and
    // trigger them. The menus must exist before `modelSet_`, the language menu and the edition
    // items are used further down.
    buildFileActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // From here on `transferPort_` reaches the dialog created in the initialiser list.
    transferPort_.attach(transferDialog_);
    logic_.setTransferRunningQuery([this] { return transferDialog_->logic().threadRunning(); });
    for (QAction* transfer : {actWrite_, actRead_})
        connect(transfer, &QAction::triggered, this,
                [this, transfer] { logic_.actReadExecute(transfer->data().toInt()); });
    connect(actLearned_, &QAction::triggered, this, [this] {
        logic_.transfers().actLearnedExecute();
        // The check mark is taken from the logic's learning state rather than from the action's
        // own toggle, so both always agree.
        actLearned_->setChecked(logic_.transfers().learningOn());
    });
    connect(actSelect_, &QAction::triggered, &logic_, &MainWindowLogic::actSelectExecute);
    connect(actCodeSearch_, &QAction::triggered, &logic_, &MainWindowLogic::ToolButton2Click);
    // selectedRow gives -1 when no row is current, and the logic gets that value unchanged.
    connect(actMoveUp_, &QAction::triggered, this, [this] { logic_.actMoveUpExecute(selectedRow()); });
    connect(actMoveDown_, &QAction::triggered, this, [this] { logic_.actMoveDownExecute(selectedRow()); });
    // `modelSet_` was created in buildMenus, so this connection has to come after it.
    connect(modelSet_, &QAction::triggered, &logic_, &MainWindowLogic::menuSetDesModelClick);
    // The move actions follow the selection and every new listing of the table.
    connect(keyTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::updateMoveActions);
    connect(&logic_.keys(), &QAbstractItemModel::modelReset, this, &MainWindow::updateMoveActions);
    // Sets the move actions for the empty table before any listing arrives.
    updateMoveActions();
    // A new listing of the key table follows every change of the current
    // page's codes or status.
    connect(&logic_.keys(), &QAbstractItemModel::modelReset, this, &MainWindow::updateFileActions);
    connect(&logic_.keys(), &QAbstractItemModel::dataChanged, this, &MainWindow::updateFileActions);
    // Sets the file and history actions once before any change of the model.
    updateFileActions();
    logic_.RefreshDeviceState();
    logic_.setKeyPictures(&ProgramKeyPictures());
    // Sizes the window from its designed 1001 by 718 to fit the screen's room.
    platform::FitWindowToScreen(*this, QSize(kDesignedWidth, kDesignedHeight));
    // Runs last, because it shows or hides the edition items and applies the language. That fills
    // the language menu and translates every widget built above.
    menus_.FormCreate();
}

// Deleting a child QObject removes it from its parent's child list, so the QMainWindow destructor
// does not delete the dialog a second time.
MainWindow::~MainWindow() {
    // The dialog goes before the logic it hands read-back data to.
    delete transferDialog_;
}

// The panel is a grid. Row 0 holds the bold heading across columns 0 and 1 and the action's button
// on the right of column 2. Row 1 holds the row names in column 0 and the strip's scroll area
// across columns 1 and 2. Column 1 takes the spare width.
QWidget* MainWindow::buildPagePanel(const QString& name, const QString& heading, QAction* action,
                                    DeviceTabStrip* tabs, platform::OneWayScrollArea* tabsScroll) {
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    auto* title = NamedLabel(name + QStringLiteral("Label"), heading, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* button = new QToolButton(panel);
    // The button's name depends only on whether this is the write action; any other action is
    // named SpeedButton2.
    button->setObjectName(action == actWrite_ ? QStringLiteral("SpeedButton1")
                                              : QStringLiteral("SpeedButton2"));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The names are measured against `tabs` itself, so they line up with the strip's rows.
    auto* labelColumn = new RowNames(*tabs, panel);
    auto* labels = new QVBoxLayout(labelColumn);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    for (const QString& text :
         {QStringLiteral("Device"), QStringLiteral("Code"), QStringLiteral("Brand"), QStringLiteral("Model")})
        labels->addWidget(NamedLabel(name + text, text, panel), 1);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(button, 0, 2, Qt::AlignRight);
    grid->addWidget(labelColumn, 1, 0, Qt::AlignTop);
    grid->addWidget(tabsScroll, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return panel;
}

void MainWindow::buildKeyTable() {
    keyTable_->setObjectName(QStringLiteral("tsGrid3"));
    // Where the table is narrower than its columns, they give way and a
    // heading cut short shows whole as its tooltip.
    keyTable_->setHorizontalHeader(new ElidedHeaderView(Qt::Horizontal, keyTable_));
    keyTable_->setModel(&logic_.keys());
    keyTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    keyTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell is edited only on double click or the platform's edit key; a single click selects, or
    // transmits in the button column.
    keyTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    keyTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    keyTable_->verticalHeader()->setDefaultSectionSize(kKeyRowHeight);
    keyTable_->verticalHeader()->hide();
    // The Transmit column is drawn as buttons; the clicked handler below makes them work.
    keyTable_->setItemDelegateForColumn(KeyTableModel::Transmit, new ButtonDelegate(keyTable_));
    // The KeyIndex column is always hidden. The Mac column stays hidden until
    // setMacColumnVisible(true).
    keyTable_->setColumnHidden(KeyTableModel::KeyIndex, true);
    keyTable_->setColumnHidden(KeyTableModel::Mac, true);
    // Resizes of the viewport refit the columns through eventFilter.
    keyTable_->viewport()->installEventFilter(this);
    fitColumnsToHeadings();
    // The headings come in the language chosen; each column is designed wide enough for its own.
    connect(&logic_.keys(), &QAbstractItemModel::headerDataChanged, this, &MainWindow::fitColumnsToHeadings);
    // The table stays disabled until the logic calls setKeyTableEnabled.
    keyTable_->setEnabled(false);
    connect(keyTable_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Only a click in the button column transmits, using the clicked row as the key's row.
        // Clicks in other columns only select.
        if (index.column() == KeyTableModel::Transmit)
            logic_.TransmitKey(index.row());
    });
}

void MainWindow::fitColumnsToHeadings() {
    // The designed widths, widened where a heading needs more (a hidden column
    // is fitted when it is shown), and the least widths the columns give way
    // to: the number, a part of the names and the code mark; the button, whose
    // text is the heading, stays whole. The custom name's designed width is
    // its heading's; it takes the room beyond the designed widths.
    constexpr int kAsDesigned = -1;
    struct Designed {
        int column;
        int width;
        int least;
    };
    // Each entry gives a column, its designed width and its least width. The Caption entry's width
    // of 0 makes its heading's hint its designed width. For example, a Caption heading that needs
    // 60 gets designed 60 and least min(80, 60) = 60.
    static constexpr std::array<Designed, 7> kDesigned{
        {{KeyTableModel::Number, 40, 30},
         {KeyTableModel::Name, 110, 80},
         {KeyTableModel::Caption, 0, 80},
         {KeyTableModel::HasCode, 70, 28},
         {KeyTableModel::Learned, 90, 28},
         {KeyTableModel::Mac, 40, 28},
         {KeyTableModel::Transmit, kButtonColumnWidth + 40, kAsDesigned}}};
    const QHeaderView* header = keyTable_->horizontalHeader();
    for (const auto& [column, width, least] : kDesigned) {
        // A hidden column needs no room for its heading, so its designed width stays the table's
        // value.
        const int needed = header->isSectionHidden(column) ? 0 : header->sectionSizeHint(column);
        const int designed = std::max(width, needed);
        // Example: Name with a heading hint of 130 gets designed max(110, 130) = 130 and least
        // min(80, 130) = 80. Transmit's least is its designed width, at least 72.
        columnWidths_[std::size_t(column)] = {designed,
                                              least == kAsDesigned ? designed : std::min(least, designed)};
    }
    // The table is refitted at once with the new widths.
    fitColumnsToTable();
}

void MainWindow::fitColumnsToTable() {
    std::vector<int> shown;
    std::vector<ColumnWidth> widths;
    // This holds Caption's position among the shown columns, not its model index. It stays -1 when
    // Caption is hidden.
    int stretched = -1;
    const QHeaderView* header = keyTable_->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        if (column == KeyTableModel::Caption)
            stretched = int(shown.size());
        shown.push_back(column);
        widths.push_back(columnWidths_[std::size_t(column)]);
    }
    // FitColumnWidths shares out the viewport's width among the shown columns, in the same order
    // as `shown`.
    const std::vector<int> fitted = FitColumnWidths(widths, keyTable_->viewport()->width(), stretched);
    for (std::size_t c = 0; c < shown.size(); ++c)
        keyTable_->setColumnWidth(shown[c], fitted[c]);
}

void MainWindow::buildFileActions() {
    actSaveRawFile_ =
        NamedAction(QStringLiteral("actvSaveRawFile"), QStringLiteral("Save to  IR File"), this);
    // These shortcuts take effect because the actions are added to the window below.
    actSaveRawFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actOpenRawFile_ =
        NamedAction(QStringLiteral("actvOpenRawFile"), QStringLiteral("Open from IR File"), this);
    actOpenRawFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actUpload_ = NamedAction(QStringLiteral("actUpload"), QStringLiteral("Upload"), this);
    actUpload_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    actSaveBase_ = NamedAction(QStringLiteral("actvSaveBase"), QStringLiteral("Add to my database"), this);
    // The window takes their shortcuts; a handler runs only while its action may.
    addActions({actSaveRawFile_, actOpenRawFile_, actUpload_, actSaveBase_});
    // A generic helper taking member pointers into PageFilesLogic. The Update check is made again
    // at trigger time because the state may have changed since the actions were last enabled. The
    // enabled states are refreshed whether or not the action ran.
    const auto runWhen = [this](QAction* action, auto allowed, auto execute) {
        connect(action, &QAction::triggered, this, [this, allowed, execute] {
            if ((files_.*allowed)())
                (files_.*execute)();
            updateFileActions();
        });
    };
    runWhen(actSaveRawFile_, &PageFilesLogic::actvSaveRawFileUpdate, &PageFilesLogic::actvSaveRawFileExecute);
    runWhen(actOpenRawFile_, &PageFilesLogic::actvOpenRawFileUpdate, &PageFilesLogic::actvOpenRawFileExecute);
    runWhen(actUpload_, &PageFilesLogic::actUploadUpdate, &PageFilesLogic::actUploadExecute);
    runWhen(actSaveBase_, &PageFilesLogic::actvSaveBaseUpdate, &PageFilesLogic::actvSaveBaseExecute);
    // An upload ends after its action's handler has returned, so the actions are refreshed again
    // when it finishes.
    connect(&files_, &PageFilesLogic::uploadEnded, this, &MainWindow::updateFileActions);
}

void MainWindow::buildHistoryMenu() {
    historyMenu_ = new QMenu(this);
    historyMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    // Stores each new action through the `action` reference into its member. The handler runs the
    // history command, then refreshes every enabled state.
    const auto item = [this](QAction*& action, const char* name, const char* caption,
                             void (HistoryListLogic::*execute)()) {
        action = NamedAction(QLatin1String(name), QLatin1String(caption), this);
        connect(action, &QAction::triggered, this, [this, execute] {
            (historyList_.*execute)();
            updateFileActions();
        });
        historyMenu_->addAction(action);
    };
    item(actHisLoad_, "actHisLoad", "Load History", &HistoryListLogic::actHisLoadExecute);
    historyMenu_->addSeparator();
    item(actHisDel_, "actHisDel", "Delete", &HistoryListLogic::actHisDelExecute);
    item(actHisClear_, "actHisClear", "Clear all", &HistoryListLogic::actHisClearExecute);
    item(actHisReName_, "actHisReName", "Rename", &HistoryListLogic::actHisReNameExecute);
    historyMenu_->addSeparator();
    item(actHisExport_, "actHisExport", "Export QUZ File...", &HistoryListLogic::actHisExportExecute);
    item(actHisImport_, "actHisImport", "Import QUZ File...", &HistoryListLogic::actHisImportExecute);
    historyMenu_->addSeparator();
    item(actHisSearch_, "actHisSearch", "Search", &HistoryListLogic::actHisSearchExecute);
    item(actHisReset_, "actHisReset", "Reset", &HistoryListLogic::actHisResetExecute);

    history_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(history_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The enabled states are refreshed just before the menu pops up, so they match the line
        // under the pointer's selection.
        updateFileActions();
        historyMenu_->popup(history_->viewport()->mapToGlobal(at));
    });
    connect(history_, &QListWidget::currentRowChanged, this, [this](int row) {
        // `row` is -1 when the list loses its current line, and that value is passed on unchanged.
        historyList_.setSelectedLine(row);
        updateFileActions();
    });
    connect(history_, &QListWidget::itemDoubleClicked, this, [this] {
        historyList_.ListBox1DblClick();
        updateFileActions();
    });
}

// Asks the file logic and the history logic afresh on each call and stores nothing itself. Callers
// run it after every command and selection change.
void MainWindow::updateFileActions() {
    actSaveRawFile_->setEnabled(files_.actvSaveRawFileUpdate());
    actOpenRawFile_->setEnabled(files_.actvOpenRawFileUpdate());
    actUpload_->setEnabled(files_.actUploadUpdate());
    actSaveBase_->setEnabled(files_.actvSaveBaseUpdate());
    const bool line = historyList_.lineActionsEnabled();
    // Load, Delete, Rename and Export act on the selected line, so all four follow one check.
    for (QAction* action : {actHisLoad_, actHisDel_, actHisReName_, actHisExport_})
        action->setEnabled(line);
    actHisClear_->setEnabled(historyList_.clearEnabled());
    actHisReset_->setEnabled(historyList_.resetEnabled());
}

void MainWindow::setShareClient(online::ShareClient* share, online::ShareLogin* login) {
    files_.setShareClient(share, login);
    updateFileActions();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The history is read only on the first show; later shows, such as restoring from minimised,
    // do nothing.
    if (historyShown_)
        return;
    // The history of the model's family, once the window first shows.
    historyShown_ = true;
    historyList_.HistoryChanged();
}

void MainWindow::setHistoryLines(const QStringList& lines) {
    // With signals blocked, clearing the list, filling it and setting row -1 do not reach
    // setSelectedLine, so after a new listing no line is selected.
    const QSignalBlocker quiet(history_);
    history_->clear();
    history_->addItems(lines);
    history_->setCurrentRow(-1);
    updateFileActions();
}

void MainWindow::selectHistoryLine(int line) {
    // Not blocked, unlike setHistoryLines: currentRowChanged passes the line to the history logic
    // and refreshes the actions.
    history_->setCurrentRow(line);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    // The file items the menu never shows; their actions keep their shortcuts.
    const auto hiddenItem = [this, file](const char* name, QAction* action) {
        QAction* item = NamedAction(QLatin1String(name), action->text(), this);
        item->setVisible(false);
        connect(item, &QAction::triggered, action, &QAction::trigger);
        file->addAction(item);
    };
    hiddenItem("Savetomydatabase1", actSaveBase_);
    // The separators between hidden items are hidden too, so no stray lines show in the File menu.
    file->addSeparator()->setVisible(false);
    hiddenItem("SavetoIRFile1", actSaveRawFile_);
    hiddenItem("OpenfromIRFile1", actOpenRawFile_);
    QAction* print = NamedAction(QStringLiteral("actPrint"), QStringLiteral("Print"), this);
    print->setIcon(ProgramIcon(ProgramImage::Print));
    connect(print, &QAction::triggered, &logic_, &MainWindowLogic::actPrintExecute);
    file->addAction(print);
    QAction* printEditor =
        NamedAction(QStringLiteral("mnuPrtEditor"), QStringLiteral("Print Template Editor"), this);
    connect(printEditor, &QAction::triggered, &logic_, &MainWindowLogic::mnuPrtEditorClick);
    file->addAction(printEditor);
    file->addSeparator()->setVisible(false);
    hiddenItem("Upload1", actUpload_);
    file->addSeparator();
    QAction* exit = NamedAction(QStringLiteral("Exit1"), QStringLiteral("&Exit"), this);
    exit->setIcon(ProgramIcon(ProgramImage::Exit));
    // Exit closes the window the same way as the title bar's close button.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(exit);

    QMenu* configuration = bar->addMenu(QStringLiteral("&Configuration"));
    configuration->setObjectName(QStringLiteral("Configuration1"));
    modelSet_ =
        NamedAction(QStringLiteral("menuSetDesModel"), QStringLiteral("Remote Control Model Set"), this);
    modelSet_->setIcon(ProgramIcon(ProgramImage::Model));
    configuration->addAction(modelSet_);
    configuration->addSeparator();
    QAction* settings = NamedAction(QStringLiteral("Configuration2"), QStringLiteral("Configuration"), this);
    settings->setIcon(ProgramIcon(ProgramImage::Settings));
    connect(settings, &QAction::triggered, &menus_, &MainMenuLogic::Configuration2Click);
    configuration->addAction(settings);
    // Stays empty until setLanguageItems fills it.
    languageMenu_ = configuration->addMenu(QStringLiteral("Language"));
    languageMenu_->setObjectName(QStringLiteral("menuLan"));

    QMenu* tool = bar->addMenu(QStringLiteral("&Tool"));
    tool->setObjectName(QStringLiteral("Tool1"));
    // Learning mode is never offered in the menu.
    QAction* learning = NamedAction(QStringLiteral("Learningmode1"), actLearned_->text(), this);
    learning->setVisible(false);
    connect(learning, &QAction::triggered, actLearned_, &QAction::trigger);
    tool->addAction(learning);
    macroMenu_ = tool->addMenu(QStringLiteral("Mac Keys Setting"));
    macroMenu_->setObjectName(QStringLiteral("macSetting"));
    // The macro submenu stays hidden until setMacroKeyItems gets at least one item.
    macroMenu_->menuAction()->setVisible(false);
    connect(macroMenu_, &QMenu::triggered, this,
            [this](QAction* item) { logic_.MacKeyMenuClick(item->data().toInt()); });
    tool->addSeparator()->setVisible(false);
    QAction* update = NamedAction(QStringLiteral("UpdateCatlogure1"), QStringLiteral("Update"), this);
    update->setIcon(ProgramIcon(ProgramImage::Update));
    connect(update, &QAction::triggered, &updates_, &UpdateNotices::UpdateCatlogure1Click);
    tool->addAction(update);
    // Index 0 is the separator, index 1 is Professional (tag 0) and index 2 is Lite (tag 1).
    // setEditionItemsVisible shows or hides all three together.
    editionItems_ = {tool->addSeparator(),
                     NamedAction(QStringLiteral("Progr1"), QStringLiteral("Professional"), this),
                     NamedAction(QStringLiteral("Lite1"), QStringLiteral("Lite"), this)};
    editionItems_[2]->setCheckable(true);
    editionItems_[2]->setChecked(true);
    for (int tag : {0, 1}) {
        // The separator at index 0 is skipped: tag 0 maps to Professional and tag 1 to Lite.
        QAction* item = editionItems_[std::size_t(tag) + 1];
        connect(item, &QAction::triggered, this, [this, item, tag] {
            item->setChecked(tag == 1); // the running edition stays checked
            menus_.Lite1Click(tag);
        });
        tool->addAction(item);
    }

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* helpPage = NamedAction(QStringLiteral("Help2"), QStringLiteral("Help"), this);
    helpPage->setIcon(ProgramIcon(ProgramImage::Help));
    connect(helpPage, &QAction::triggered, &menus_, &MainMenuLogic::Help2Click);
    help->addAction(helpPage);
    help->addSeparator();
    QAction* about = NamedAction(QStringLiteral("About1"), QStringLiteral("About"), this);
    about->setIcon(ProgramIcon(ProgramImage::About));
    connect(about, &QAction::triggered, &menus_, &MainMenuLogic::About1Click);
    help->addAction(about);
}

QString MainWindow::translateWindow() {
    // The title is reset before LocalizeForm, so a translation always starts from the same
    // caption.
    setWindowTitle(QStringLiteral("Telvora"));
    LocalizeForm(this);
    // Translated headings change width, so the designed column widths are worked out again.
    fitColumnsToHeadings();
    return windowTitle();
}

void MainWindow::setWindowCaption(const QString& caption) {
    setWindowTitle(caption);
}

void MainWindow::setLanguageItems(const QStringList& names) {
    languageMenu_->clear();
    for (int position = 0; position < names.size(); ++position) {
        QAction* item = languageMenu_->addAction(names[position]);
        // Item p is named Language(p + 1), for example position 0 becomes "Language1".
        item->setObjectName(QStringLiteral("Language%1").arg(position + 1));
        const int picture = int(ProgramImage::Language1) + position;
        // Only positions whose picture index does not pass ProgramImage::Language2 get an icon;
        // later languages have none.
        if (picture <= int(ProgramImage::Language2))
            item->setIcon(ProgramIcon(ProgramImage(picture)));
        // The position is the tag LanguageMenuClick expects. With `menus_` as context, the
        // connection ends if `menus_` is destroyed.
        connect(item, &QAction::triggered, &menus_, [this, position] { menus_.LanguageMenuClick(position); });
    }
}

void MainWindow::setEditionItemsVisible(bool visible) {
    for (QAction* item : editionItems_)
        item->setVisible(visible);
}

void MainWindow::closeWindow() {
    // After the handler that asked for it returned, as a posted close would.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::buildToolBar() {
    QToolBar* tools = addToolBar(QStringLiteral("ToolBar1"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->addActions(
        {actRead_, actWrite_, actSelect_, actCodeSearch_, actMoveUp_, actMoveDown_, actDelete_, actLearned_});
    // The tool bar is built but hidden, and its toggle action is hidden so it cannot be shown from
    // a context menu.
    tools->hide();
    tools->toggleViewAction()->setVisible(false);
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The designed widths; a panel grows with a longer text (a model name, an
    // activity in another language) instead of cutting it off. The hints
    // panel gives way where the window is narrower.
    for (const int width : {400, 120, 120, 50}) {
        // Only the first panel is a HintPanel; the others are plain labels with a least width.
        auto* panel = statusPanels_.empty() ? new HintPanel(width, bar) : new QLabel(bar);
        panel->setTextFormat(Qt::PlainText); // model names from the model list, file paths
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (!statusPanels_.empty())
            panel->setMinimumWidth(width);
        bar->addWidget(panel);
        statusPanels_.push_back(panel);
    }
}

void MainWindow::DockCodeList(QWidget* panel) {
    // Only the first non-null panel is docked; later calls do nothing once the place holds a
    // widget.
    if (panel == nullptr || codeListPlace_->layout()->count() > 0)
        return;
    codeListPlace_->layout()->addWidget(panel);
    codeListPlace_->show();
    // The lists take their width at once, also in a window already shown.
    fitWindowWidth();
    shareLowerWidth();
}

void MainWindow::pictureClicked() {
    // Passes on the spot and shift layer the view reported for its last click.
    logic_.Image1Click(picture_->SelectedSpot(), picture_->ShiftLayer());
}

int MainWindow::selectedRow() const {
    const QModelIndex current = keyTable_->selectionModel()->currentIndex();
    // Gives -1 when the table has no current index, for example right after a new listing.
    return current.isValid() ? current.row() : -1;
}

void MainWindow::updateMoveActions() {
    actMoveUp_->setEnabled(logic_.actMoveUpUpdate(selectedRow()));
    actMoveDown_->setEnabled(logic_.actMoveDownUpdate(selectedRow()));
}

DeviceTabStrip* MainWindow::tabsOf(PageTabRow row) const {
    // Any row other than Edit means the read strip.
    return row == PageTabRow::Edit ? editTabs_ : readTabs_;
}

void MainWindow::showPicture(std::span<const std::uint8_t> jpeg, const QString& hotMapFile) {
    // An empty JPEG means the model has no picture, so the whole left panel is hidden.
    if (jpeg.empty()) {
        pictureScroll_->hide();
        return;
    }
    picture_->LoadPictureAndHotMap(jpeg, hotMapFile);
    // A fixed size equal to the picture keeps it at full size, so a low screen scrolls it instead
    // of scaling it.
    picture_->setFixedSize(picture_->Picture().size());
    pictureScroll_->show();
    pictureScroll_->fitAcross();
}

void MainWindow::setPictureHint(const QString& hint) {
    picture_->setToolTip(PlainToolTip(hint)); // the model name from the model list
}

void MainWindow::setPictureMarks(const std::vector<PictureKeyMark>& marks) {
    picture_->ClearKeyMarks();
    for (const PictureKeyMark& mark : marks)
        picture_->SetKeyMark(mark.KeyId, mark.ShiftLayer, mark.Set ? 1 : 0);
    picture_->Redraw();
}

void MainWindow::setStatusText(int panel, const QString& text) {
    // An index outside 0 to 3 is ignored.
    if (panel >= 0 && panel < int(statusPanels_.size()))
        statusPanels_[std::size_t(panel)]->setText(text);
}

void MainWindow::setMacroKeyItems(const std::vector<MacroKeyItem>& items) {
    macroMenu_->clear();
    for (const MacroKeyItem& item : items) {
        QAction* action = macroMenu_->addAction(item.name);
        action->setData(item.key);
    }
    macroMenu_->menuAction()->setVisible(!items.empty());
}

void MainWindow::setWindowWidth(int width) {
    // Remembers the model's width for later refits. A width of 0 or less turns fitWindowWidth into
    // nothing.
    modelWidth_ = width;
    fitWindowWidth();
}

KeyTableWidths MainWindow::keyTableWidths() const {
    const QHeaderView* header = keyTable_->horizontalHeader();
    // The scroll bar and the frame beside the columns.
    const int around = keyTable_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, keyTable_) +
                       2 * keyTable_->frameWidth();
    KeyTableWidths widths{around, around};
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // Only shown columns count, so showing the Mac column raises both sums.
        widths.least += columnWidths_[std::size_t(column)].least;
        widths.designed += columnWidths_[std::size_t(column)].designed;
    }
    return widths;
}

int MainWindow::widthShowingKeyTable() const {
    int width = keyTableWidths().designed + lower_->handleWidth() + kHistoryWidth;
    // isVisibleTo answers for a window not yet shown as well, so this works during construction.
    if (codeListPlace_->isVisibleTo(this))
        width += kCodeListWidth + lower_->handleWidth();
    if (pictureScroll_->isVisibleTo(this))
        width += pictureScroll_->width() + std::max(centralWidget()->layout()->spacing(), 0);
    return width;
}

void MainWindow::fitWindowWidth() {
    // A maximised window keeps the size the user gave it.
    if (modelWidth_ <= 0 || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The room of the screen the window is on now, which the user may have
    // moved it to.
    const QSize room = platform::RoomOnScreen(platform::ScreenOfWindow(*this));
    // FittedWindowWidth chooses the width from the model's width, the width that shows the key
    // table and the screen's room. The height never exceeds the room's height.
    resize(FittedWindowWidth(modelWidth_, widthShowingKeyTable(), room.width()),
           std::min(height(), room.height()));
    platform::CentreWindowAcrossScreen(*this);
}

void MainWindow::shareLowerWidth() {
    if (lowerSizedByUser_)
        return;
    const bool codeListShown = codeListPlace_->isVisibleTo(this);
    // With the code list shown there are two splitter handles; otherwise only the handle between
    // the key table and the history counts.
    const int handles = lower_->handleWidth() * (codeListShown ? 2 : 1);
    const LowerWidths shared = ShareLowerWidth(lower_->width() - handles, codeListShown, keyTableWidths());
    lower_->setSizes({shared.codeList, shared.keyTable, shared.history});
}

void MainWindow::revealActivePage() {
    const int page = editTabs_->tabActive();
    if (page < 0)
        return;
    // The bars move together: the read row follows.
    const QRect column = editTabs_->pageRect(page);
    // A margin of half the page's width plus one keeps the whole page column in view, not just its
    // centre.
    editTabsScroll_->ensureVisible(column.center().x(), column.center().y(), column.width() / 2 + 1, 0);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Before the splitter lays its panels out for its new width.
    if (watched == lower_ && event->type() == QEvent::Resize)
        shareLowerWidth();
    if (watched == keyTable_->viewport() && event->type() == QEvent::Resize)
        fitColumnsToTable();
    // Nothing is consumed; every event goes on to the usual handling.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setKeyTableEnabled(bool enabled) {
    keyTable_->setEnabled(enabled);
}

void MainWindow::setMacColumnVisible(bool visible) {
    // Nothing happens when the column is already in the requested state: a hidden column and
    // visible == false, or a shown column and visible == true.
    if (keyTable_->isColumnHidden(KeyTableModel::Mac) != visible)
        return;
    keyTable_->setColumnHidden(KeyTableModel::Mac, !visible);
    if (visible)
        fitColumnsToHeadings();
    // The model's width is asked for before its key table is listed.
    fitWindowWidth();
    // The table's designed width changed, so the window and the splitter are resized as well.
    shareLowerWidth();
}

void MainWindow::setPageTabs(PageTabRow row, const QStringList& titles) {
    DeviceTabStrip* tabs = tabsOf(row);
    // The strip gets exactly one page per title.
    tabs->setTabCount(int(titles.size()));
    for (int p = 0; p < titles.size(); ++p)
        tabs->setTitle(p, titles[p]);
    if (row == PageTabRow::Edit) {
        // Only the edit row jumps back to page 0 and scrolls to it; the read row keeps its active
        // page and follows through the tied scroll bars.
        tabs->setTabActive(0);
        revealActivePage();
    }
}

void MainWindow::setPageTabTexts(PageTabRow row, int page, const QString& code, const QString& brand,
                                 const QString& model) {
    // The strip takes the page number last, after the three texts.
    tabsOf(row)->setTabTexts(code, brand, model, page);
}

void MainWindow::setPageInfo(PageTabRow row, int page, const QString& brand, const QString& model) {
    tabsOf(row)->setInfoTexts(brand, model, page);
}

void MainWindow::setPageCodeFound(int page, bool found) {
    // The colour shows only on the edit row.
    editTabs_->setCodeColor(page, found ? kFoundCode : kUnknownCode);
}

void MainWindow::clearTypedCode(int page) {
    // Clears only the typed code on the edit row's page.
    editTabs_->setCode(page, QString());
}

void MainWindow::setActivePage(int page) {
    editTabs_->setTabActive(page);
    revealActivePage();
}

void MainWindow::selectKeyRow(int row) {
    // Any row outside the table, -1 included, clears the selection instead of selecting.
    if (row < 0 || row >= keyTable_->model()->rowCount()) {
        keyTable_->clearSelection();
        return;
    }
    keyTable_->selectRow(row);
    // Scrolls to the row's Name cell, which is never hidden.
    keyTable_->scrollTo(keyTable_->model()->index(row, KeyTableModel::Name));
}

void MainWindow::setDeviceConnected(bool connected) {
    // A square of the panel's height at its left edge.
    QLabel* panel = statusPanels_.back();
    // The icon is square, as tall as the panel's contents but never less than 16 pixels; a 12
    // pixel panel still gets a 16 pixel icon.
    const int side = std::max(panel->contentsRect().height(), 16);
    const QPixmap icon = ProgramPixmap(connected ? ProgramImage::DeviceConnected : ProgramImage::NoDevice);
    panel->setPixmap(icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Also records the state as a dynamic property on the panel.
    panel->setProperty("deviceConnected", connected);
}

} // namespace app
