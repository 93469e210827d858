/*
 * Lays out the macro key editor and mirrors MacroKeyEditorLogic: a tab bar of pages over that
 * page's coded keys, step buttons, a table of kMacroStepCount steps, and Ok/Cancel. Each user
 * action calls the logic and then redraws from it with showKeyList or showSteps, which rebuild the
 * list or table and refresh which buttons are enabled. The showing_ flag marks these redraws so
 * that change signals raised while filling the table are not taken as user edits. Only Ok calls
 * Store, which writes the steps into the code set.
 */
#include "app/dialogs/MacroKeyEditor.h"

#include "app/shared/DialogButtons.h"
#include "data/LanguageTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {
namespace {

// Sets the object name and returns the same control, so creating and naming fit in one expression.
template <class Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

QToolButton* StepButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(hint);
    button->setFixedSize(32, 28);
    return button;
}

} // namespace

MacroKeyEditor::MacroKeyEditor(CodeSet& codes, int macroKey, QWidget* parent)
    : QDialog(parent), logic_(codes, macroKey) {
    setObjectName(QStringLiteral("frmReKeySet"));
    setWindowTitle(QStringLiteral("Mac Key Setting"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* pages = Named(new QWidget(this), "TabControl1");
    tabs_ = Named(new QTabBar(pages), "TabControl1Tabs");
    // Tabs keep their natural width and scroll when there are more pages than fit.
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    keyList_ = Named(new QListWidget(pages), "ListBox2");
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    pagesLayout->addWidget(tabs_);
    pagesLayout->addWidget(keyList_);

    put_ = StepButton(this, "SpeedButton1", QStringLiteral(">"), QStringLiteral("Put the key into the step"));
    up_ = StepButton(this, "SpeedButton3", QStringLiteral("\u25B2"), QStringLiteral("Move the step up"));
    down_ = StepButton(this, "SpeedButton4", QStringLiteral("\u25BC"), QStringLiteral("Move the step down"));
    auto* clear =
        StepButton(this, "SpeedButton5", QStringLiteral("\u2715"), QStringLiteral("Clear all steps"));
    auto* stepButtons = new QVBoxLayout;
    stepButtons->addStretch();
    for (QToolButton* button : {put_, up_, down_, clear})
        stepButtons->addWidget(button);
    stepButtons->addStretch();

    auto* info = Named(new QLabel(QStringLiteral("Mac Key List Info."), this), "Label2");
    // One row per macro step, in the logic's column order: number, key name, pause.
    steps_ = Named(new QTableWidget(kMacroStepCount, 3, this), "tsGrid1");
    steps_->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Mac Key List"), QStringLiteral("Timer(ms)")});
    steps_->verticalHeader()->hide();
    steps_->verticalHeader()->setDefaultSectionSize(24);
    steps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With scroll bars off, all kMacroStepCount rows must fit at the 24-pixel row height.
    steps_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Any key press starts an edit, but only the pause column is editable, because showSteps
    // clears the flag on the other cells.
    steps_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    steps_->setColumnWidth(MacroKeyEditorLogic::NumberColumn, 36);
    steps_->setColumnWidth(MacroKeyEditorLogic::PauseColumn, 70);
    steps_->horizontalHeader()->setSectionResizeMode(MacroKeyEditorLogic::NameColumn, QHeaderView::Stretch);
    auto* stepLayout = new QVBoxLayout;
    stepLayout->addWidget(info);
    stepLayout->addWidget(steps_);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "Button3", QStringLiteral("Ok"), "Button4", QStringLiteral("Cancel"));

    auto* top = new QHBoxLayout;
    // The key list takes two parts of the width and the step table three; the step buttons keep
    // their fixed size.
    top->addWidget(pages, 2);
    top->addLayout(stepButtons);
    top->addLayout(stepLayout, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons.row);
    resize(513, 406);

    // A translation that fails leaves the designed texts.
    LocalizeForm(this);

    // Signals are connected only after this first fill, so adding tabs and setting the page here
    // call no handlers.
    logic_.LoadMacroKey();
    for (const QString& name : logic_.tabs())
        tabs_->addTab(name);
    tabs_->setCurrentIndex(logic_.page());
    showKeyList();
    showSteps();

    // A new page refills the logic's key list and the view's list. The steps stay as they are, so
    // keys from several pages can go into one macro.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int page) {
        logic_.TabChanged(page);
        showKeyList();
    });
    connect(keyList_, &QListWidget::currentRowChanged, this, [this] { updateActions(); });
    // A double-click puts the key only under the same rule that enables the put button.
    connect(keyList_, &QListWidget::itemDoubleClicked, this, [this] {
        if (logic_.CanPutKey(keyList_->currentRow()))
            putKey();
    });
    connect(steps_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Ignored while showSteps fills or selects, so a table rebuild cannot overwrite the
        // logic's current step.
        if (showing_)
            return;
        logic_.setCurrentStep(row);
        updateActions();
    });
    // cellChanged also fires for changes made in code; pauseEdited filters these out with
    // showing_.
    connect(steps_, &QTableWidget::cellChanged, this, &MacroKeyEditor::pauseEdited);
    connect(put_, &QToolButton::clicked, this, [this] { putKey(); });
    connect(up_, &QToolButton::clicked, this, [this] {
        logic_.MoveUp();
        showSteps();
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        logic_.MoveDown();
        showSteps();
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        logic_.ClearSteps();
        showSteps();
    });
    connect(buttons.ok, &QPushButton::clicked, this, [this] {
        // Ok is the only path to Store; Cancel and Escape leave the code set untouched.
        logic_.Store();
        accept();
    });
}

MacroKeyEditor::~MacroKeyEditor() {
    // A pause still being edited is committed while the table goes; this
    // editor is half gone by then.
    disconnect(steps_, nullptr, this, nullptr);
}

void MacroKeyEditor::showKeyList() {
    // The list is rebuilt whole and its current row is reset, so the put button is checked again.
    keyList_->clear();
    for (const MacroKeyEditorLogic::KeyItem& item : logic_.keyList())
        keyList_->addItem(item.name);
    updateActions();
}

void MacroKeyEditor::showSteps() {
    // Every cell is replaced on each call, and the whole fill is guarded so the change signals
    // from setItem are ignored.
    showing_ = true;
    const std::vector<QStringList> rows = logic_.stepRows();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c) {
            const QString& text = rows[std::size_t(r)][c];
            auto* cell = new QTableWidgetItem;
            if (c != MacroKeyEditorLogic::PauseColumn) {
                cell->setText(text);
                // Number and name cells are read-only.
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            } else {
                // A number, so the cell is edited with a spin box.
                cell->setData(Qt::EditRole, text.toInt());
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            steps_->setItem(r, c, cell);
        }
    const int step = logic_.currentStep();
    // When the logic has a current step, that row is selected, keeping the user's column, or
    // column 0 if there is none.
    if (step >= 0)
        steps_->setCurrentCell(step, steps_->currentColumn() >= 0 ? steps_->currentColumn() : 0);
    showing_ = false;
    updateActions();
}

void MacroKeyEditor::updateActions() {
    put_->setEnabled(logic_.CanPutKey(keyList_->currentRow()));
    up_->setEnabled(logic_.CanMoveUp());
    down_->setEnabled(logic_.CanMoveDown());
}

void MacroKeyEditor::putKey() {
    logic_.PutKey(keyList_->currentRow());
    showSteps();
}

void MacroKeyEditor::pauseEdited(int row, int column) {
    // Only edits of the pause column made outside a redraw reach the logic.
    if (showing_ || column != MacroKeyEditorLogic::PauseColumn)
        return;
    QTableWidgetItem* cell = steps_->item(row, column);
    if (!cell)
        return;
    // The result is not checked: in both cases the cell is rewritten from the step, so a rejected
    // edit shows the old pause again.
    logic_.EditPause(row, cell->text());
    // A text that is not a pause goes back to what the step holds.
    showing_ = true;
    // This rewrite runs with showing_ set, so it does not re-enter pauseEdited.
    cell->setData(Qt::EditRole,
                  logic_.stepRows()[std::size_t(row)][MacroKeyEditorLogic::PauseColumn].toInt());
    showing_ = false;
}

bool RunMacroKeyEditor(EditMacroKeyRequest& request, QWidget* parent, CodeSet& codes) {
    // A key outside the key list, or one that is not a macro key, opens nothing and reports false,
    // just like a cancel.
    if (!MacroKeyEditorLogic::IsMacroKey(codes, request.key))
        return false;
    MacroKeyEditor editor(codes, request.key, parent);
    // True only when Ok closed the editor, which is also the only case where Store wrote the
    // steps.
    return editor.exec() == QDialog::Accepted;
}

} // namespace app
