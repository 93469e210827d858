/*
 * Builds the protocol selector dialog and wires its widgets to a ProtocolSelectorLogic, which owns
 * the grid model, picks the current row and decides when to close. The dialog only forwards
 * searches, clicks and keys to the logic and carries out the view calls the logic makes back:
 * selecting a row, drawing the preview and closing. RunProtocolSelector shows it modally and
 * copies the chosen format index only when the dialog was accepted with a selection.
 */
#include "app/codes/ProtocolSelector.h"

#include "app/shared/DialogButtons.h"
#include "data/LanguageTexts.h"
#include "widgets/WaveScrollBar.h"
#include "widgets/WaveformView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace app {
namespace {

// The zoom the preview opens with: a whole frame of a common format in view.
constexpr int kPreviewZoom = 29;

// Both the main Return key and the keypad Enter key count.
bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

// The logic gets this dialog as its view before any widget exists, so nothing may call back into
// the view until the widgets below are built; FormShow comes last for that reason.
ProtocolSelector::ProtocolSelector(AppContext context, QWidget* parent)
    : QDialog(parent), logic_(context, *this) {
    setObjectName(QStringLiteral("frmGeShiSelect"));
    setWindowTitle(QStringLiteral("IR Protocol Selector"));

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto* searchLabel = new QLabel(QStringLiteral("Search"), top);
    searchLabel->setObjectName(QStringLiteral("LabeledEdit1Label"));
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("LabeledEdit1"));
    search_->setToolTip(QStringLiteral("Search"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(searchLabel);
    topLayout->addWidget(search_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("tsGrid1"));
    grid_->setModel(&logic_.rows());
    // The hidden column holds the format's index in the protocol table as text.
    grid_->setColumnHidden(ProtocolSelectorLogic::IdColumn, true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers a double click selects the protocol instead of opening a cell editor.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setToolTip(QStringLiteral("双击选定"));
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(18);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(ProtocolSelectorLogic::PidColumn, 70);
    grid_->setColumnWidth(ProtocolSelectorLogic::NameColumn, 200);
    // The filter sees key presses before the table view handles them, which is how Enter in the
    // grid reaches the logic.
    grid_->installEventFilter(this);

    preview_ = new WaveformView(this);
    preview_->setObjectName(QStringLiteral("WaveShow1"));
    preview_->setMinimumHeight(130);
    preview_->SetTitle(QStringLiteral("Protocol view"));
    preview_->Model().IsFromTreeView = true;
    scrollBar_ = new WaveScrollBar(this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
    preview_->SetScrollBar(scrollBar_);
    scrollBar_->SetZoomIndex(kPreviewZoom);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "Button1", QStringLiteral("Ok"), "Button2", QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(preview_);
    layout->addWidget(scrollBar_);
    layout->addLayout(buttons.row);
    resize(560, 520);

    // Every change of the search text refills the grid, which moves the current row back to the
    // first match.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { logic_.SearchChanged(text); });
    // An invalid current index gives row -1, which the logic turns into no current row.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { logic_.RowChanged(current.row()); });
    // A click redraws the preview of the current row, which the logic already tracks through
    // currentRowChanged.
    connect(grid_, &QTableView::clicked, this, [this] { logic_.Click(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { logic_.DblClick(); });
    // Ok does what a double click does, so with no current row it does nothing and the dialog
    // stays open.
    connect(buttons.ok, &QPushButton::clicked, this, [this] { logic_.DblClick(); });

    // A translation that fails leaves the designed texts.
    LocalizeForm(this);
    // Fills the grid, makes the first row current and previews it; at this point the preview has
    // no real size yet, which showEvent makes up for.
    logic_.FormShow();
}

void ProtocolSelector::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The preview has its size only now.
    if (!shown_) {
        shown_ = true;
        // Only the first show redraws the preview, now with the widget's real size.
        logic_.Click();
    }
}

bool ProtocolSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent*>(event))) {
        logic_.DblClick();
        // Returning true keeps Enter from reaching the table view.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProtocolSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes to the logic, which closes the dialog as rejected through closeWindow.
        logic_.EscapePressed();
        return;
    }
    // Enter anywhere accepts the current row, as the default button would,
    // but never closes on an empty list.
    if (IsEnter(*event)) {
        logic_.DblClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProtocolSelector::setCurrentRow(int row) {
    if (row < 0) {
        grid_->clearSelection();
        return;
    }
    grid_->selectRow(row);
    // The current index is set on the PID column because the id column is hidden; this sends
    // currentRowChanged, which calls the logic's RowChanged again with the same row.
    grid_->setCurrentIndex(logic_.rows().index(row, ProtocolSelectorLogic::PidColumn));
}

// The tree pointer belongs to the logic's preview copy and stays valid as long as the logic does;
// a null tree comes with tag -1 and blanks the preview.
void ProtocolSelector::showPreview(FormatTreeCopy* tree, int tag) {
    preview_->SetTag(tag);
    preview_->Model().TreeViewData = tree;
    if (tree == nullptr) {
        preview_->Model().Clear();
        preview_->Redraw();
        return;
    }
    // The header names the protocol shown.
    preview_->Model().Rebuild(preview_->width(), preview_->height());
    preview_->Model().RefreshHeader();
    preview_->Redraw();
}

void ProtocolSelector::closeWindow(bool accepted) {
    done(accepted ? Accepted : Rejected);
}

bool RunProtocolSelector(ProtocolSelectRequest& request, QWidget* parent) {
    ProtocolSelector selector({}, parent);
    // Rejected, or accepted without a selected format, leaves the request unchanged and gives
    // false.
    if (selector.exec() != QDialog::Accepted || selector.logic().selectedIndex() < 0)
        return false;
    request.formatIndex = selector.logic().selectedIndex();
    return true;
}

} // namespace app
