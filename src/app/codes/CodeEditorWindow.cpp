/*
 * Shows the code editor dialog and hands every event of it to a CodeEditorLogic, which it also
 * serves as the view. The constructor builds the toolbar actions, the header edits and the table,
 * whose model is the logic's grid; only then does it call FormCreate and FormShow, so the logic's
 * first calls into the view find the widgets in place. Each handler that changes state ends in
 * updateActions, which enables the actions from logic_.actions(). Every way of closing passes
 * through reject, which can be vetoed, and through done, which switches learning off.
 */
#include "app/codes/CodeEditorWindow.h"

#include "app/shared/Settings.h"
#include "app/shared/StoredTextInput.h"
#include "data/CodeLibrary.h"
#include "data/LanguageTexts.h"
#include "platform/TextCodec.h"
#include "userdata/UserDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace app {
namespace {

// The edits take what the entry's fields keep: the device as long as the code
// list's device types ("PROJECTR"), so that an entry of such a type keeps it
// whole; brand and model as the user database holds them, and at most 20
// characters.
constexpr std::size_t kDeviceBytes = kDeviceTypeNameCapacity;
constexpr std::size_t kNameBytes = kMyDbNameCapacity;
// Brand and model are limited both to 20 characters and to the bytes the user database stores,
// whichever is reached first.
constexpr int kNameLength = 20;

// The key name cell takes what a key record of the user database holds.
class KeyNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only a line edit editor gets the byte limit; any other editor is returned as it is.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            LimitToStoredBytes(edit, kMyDbKeyNameCapacity);
        return editor;
    }
};

// A label named for the control it labels, so that the form translation finds it.
QLabel* LabelOf(QWidget* control, const QString& text) {
    // The label is placed with the control's parent, and as its buddy its mnemonic moves focus to
    // the control.
    auto* label = new QLabel(text, control->parentWidget());
    label->setObjectName(control->objectName() + QStringLiteral("Label"));
    label->setBuddy(control);
    return label;
}

QLineEdit* NameEdit(QWidget* parent, QHBoxLayout* row, const char* name, const QString& label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Both limits apply: 20 characters, and the bytes a name of the user database holds.
    edit->setMaxLength(kNameLength);
    LimitToStoredBytes(edit, kNameBytes);
    row->addWidget(LabelOf(edit, label));
    row->addWidget(edit, 1);
    return edit;
}

} // namespace

CodeEditorWindow::CodeEditorWindow(AppContext context, CodeEditorPorts ports, CodeEditRequest& request,
                                   bool advancedButton, QWidget* parent)
    : QDialog(parent), logic_(context, ports, *this, request, advancedButton) {
    setObjectName(QStringLiteral("frmCodeEditor"));
    setWindowTitle(QStringLiteral("IR Code Editor"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // One shortcut a key: Ctrl+S saves into the user database, the file export
    // keeps only its button.
    save_ = addAction("actMySave", QStringLiteral("Save into my database"),
                      QKeySequence(Qt::CTRL | Qt::Key_S), &CodeEditorLogic::SaveIntoDatabase);
    addToDatabase_ =
        addAction("actvMySaveAs", QStringLiteral("Add to my database"), {}, &CodeEditorLogic::AddToDatabase);
    exportFile_ =
        addAction("actvSaveRawFile", QStringLiteral("Save to  IR File"), {}, &CodeEditorLogic::ExportKeyText);
    moveUp_ = addAction("actMoveUp", QStringLiteral("Move up    "), QKeySequence(Qt::CTRL | Qt::Key_U),
                        &CodeEditorLogic::MoveUp);
    moveDown_ = addAction("actMoveDown", QStringLiteral("Move down"), QKeySequence(Qt::CTRL | Qt::Key_D),
                          &CodeEditorLogic::MoveDown);
    delete_ = addAction("actMoveDel", QStringLiteral("Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                        &CodeEditorLogic::Delete);
    addAction("actFileNew", QStringLiteral("New File"), QKeySequence(Qt::CTRL | Qt::Key_N),
              &CodeEditorLogic::FileNew);
    // Not made with addAction, because its checked state comes from the logic after each click.
    learning_ = new QAction(QStringLiteral("To Learning"), this);
    learning_->setObjectName(QStringLiteral("actSetLearning"));
    learning_->setCheckable(true);
    // The logic decides the state: a click that cannot switch leaves it as it was.
    connect(learning_, &QAction::triggered, this, [this] {
        logic_.SetLearning();
        learning_->setChecked(logic_.learning());
        updateActions();
    });
    advanced_ = new QAction(QStringLiteral("Advanced"), this);
    advanced_->setObjectName(QStringLiteral("tbnAdvanced"));
    advanced_->setToolTip(QStringLiteral("Advanced"));
    advanced_->setCheckable(true);
    // toggled also fires when the state is set without a click, and the grid is then refilled in
    // the matching mode.
    connect(advanced_, &QAction::toggled, this, [this](bool down) {
        logic_.AdvancedClick(down);
        updateActions();
    });
    toolBar->addAction(save_);
    toolBar->addAction(addToDatabase_);
    toolBar->addAction(exportFile_);
    toolBar->addSeparator();
    toolBar->addAction(moveUp_);
    toolBar->addAction(moveDown_);
    toolBar->addAction(delete_);
    toolBar->addSeparator();
    toolBar->addAction(learning_);
    toolBar->addAction(advanced_);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* header = new QHBoxLayout(panel);
    header->setContentsMargins(0, 0, 0, 0);
    device_ = new QComboBox(panel);
    device_->setObjectName(QStringLiteral("cmbEditDev"));
    device_->setEditable(true);
    // The combo's line edit takes at most the bytes of a device type name, and its list holds the
    // code list's device types, trimmed.
    LimitToStoredBytes(device_->lineEdit(), kDeviceBytes);
    for (const std::string& type : context.remoteDb->DeviceTypes)
        device_->addItem(platform::FromCp936(type).trimmed());
    header->addWidget(LabelOf(device_, QStringLiteral("Type")));
    header->addWidget(device_);
    brand_ = NameEdit(panel, header, "edtEdtBrand", QStringLiteral("Brand"));
    model_ = NameEdit(panel, header, "edtEdtModel", QStringLiteral("Model"));

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("tsGrid3"));
    grid_->setModel(&logic_.grid());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing a key starts editing the current cell, as well as a double click.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // The key name column gets the delegate that limits the editor to the bytes of a key record
    // name.
    grid_->setItemDelegateForColumn(CodeSlotGridModel::NameColumn, new KeyNameDelegate(grid_));
    grid_->setColumnWidth(CodeSlotGridModel::NumberColumn, 36);
    grid_->setColumnWidth(CodeSlotGridModel::NameColumn, 110);
    grid_->setColumnWidth(CodeSlotGridModel::ProtocolColumn, 130);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(panel);
    layout->addWidget(grid_, 1);
    layout->addWidget(status_);
    resize(760, 520);

    // These signals also fire when FormShow puts the request's header into the edits; the logic
    // ignores them while it fills.
    connect(device_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        logic_.DeviceChange(text);
        updateActions();
    });
    connect(brand_, &QLineEdit::textChanged, this, [this](const QString& text) {
        logic_.BrandChange(text);
        updateActions();
    });
    connect(model_, &QLineEdit::textChanged, this, [this](const QString& text) {
        logic_.ModelChange(text);
        updateActions();
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                logic_.RowChanged(current.row());
                updateActions();
            });
    // The protocol cell has a button in advanced mode: a click on it opens the
    // protocol selector.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != CodeSlotGridModel::ProtocolColumn || !logic_.advanced())
            return;
        logic_.ProtocolButton(index.row());
        updateActions();
    });
    // Cell edits made through the model also refresh which actions are enabled.
    connect(&logic_.grid(), &QAbstractItemModel::dataChanged, this, [this] { updateActions(); });

    // A translation that fails leaves the designed texts.
    LocalizeForm(this);
    logic_.FormCreate();
    logic_.FormShow();
    updateActions();
}

QAction* CodeEditorWindow::addAction(const char* name, const QString& text, const QKeySequence& shortcut,
                                     void (CodeEditorLogic::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // Added to the dialog itself with a window shortcut context, the shortcut works wherever the
    // focus is inside the window.
    action->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(action);
    // Any parameterless handler of the logic is run through the member pointer, and then the
    // enabled states are brought up to date.
    connect(action, &QAction::triggered, this, [this, handler] {
        (logic_.*handler)();
        updateActions();
    });
    return action;
}

void CodeEditorWindow::updateActions() {
    const CodeEditorActions can = logic_.actions();
    save_->setEnabled(can.save);
    addToDatabase_->setEnabled(can.addToDatabase);
    exportFile_->setEnabled(can.exportFile);
    moveUp_->setEnabled(can.moveUp);
    moveDown_->setEnabled(can.moveDown);
    delete_->setEnabled(can.remove);
    // The learning button stays enabled while learning is on, so learning can still be switched
    // off.
    learning_->setEnabled(can.learning || logic_.learning());
}

void CodeEditorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the grid on the first show only, so a later show keeps the focus where it was.
    if (!shown_) {
        shown_ = true;
        grid_->setFocus();
    }
}

void CodeEditorWindow::keyPressEvent(QKeyEvent* event) {
    // Escape goes to the logic, which closes through reject and so can be vetoed by CloseQuery.
    if (event->key() == Qt::Key_Escape) {
        logic_.EscapePressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CodeEditorWindow::reject() {
    // QDialog's close event calls reject too, so the window's close button also asks about unsaved
    // changes.
    if (logic_.CloseQuery())
        QDialog::reject();
}

void CodeEditorWindow::done(int result) {
    // Every close, accepted or rejected, ends in done, so learning is switched off before the
    // dialog finishes.
    logic_.Closed();
    QDialog::done(result);
}

void CodeEditorWindow::showLearning(bool on) {
    // setChecked does not emit triggered, so showing the state does not run SetLearning again.
    learning_->setChecked(on);
}

void CodeEditorWindow::showStatus(const QString& text) {
    status_->showMessage(text);
}

void CodeEditorWindow::showHeader(const QString& device, const QString& brand, const QString& model) {
    device_->setCurrentText(device);
    brand_->setText(brand);
    model_->setText(model);
}

void CodeEditorWindow::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void CodeEditorWindow::showAdvancedButton(bool visible) {
    advanced_->setVisible(visible);
}

void CodeEditorWindow::showParamColumns(const std::vector<int>& digits) {
    // Wide enough for the value's digits and for the column's heading.
    const QFontMetrics text(grid_->font());
    const QFontMetrics heading(grid_->horizontalHeader()->font());
    // For digits {4, 2}, the first two value columns are shown, as wide as four and two '0'
    // characters or their headings, plus two '0' widths; the remaining value columns are hidden.
    const int padding = 2 * text.horizontalAdvance(QLatin1Char('0'));
    for (int k = 0; k < CodeSlotGridModel::kValueColumns; ++k) {
        const int column = CodeSlotGridModel::FirstValueColumn + k;
        const bool shown = std::size_t(k) < digits.size();
        grid_->setColumnHidden(column, !shown);
        if (!shown)
            continue;
        const QString title = logic_.grid().headerData(column, Qt::Horizontal).toString();
        const int width = std::max(text.horizontalAdvance(QString(digits[std::size_t(k)], QLatin1Char('0'))),
                                   heading.horizontalAdvance(title));
        grid_->setColumnWidth(column, width + padding);
    }
}

void CodeEditorWindow::setCurrentRow(int row) {
    // Row -1 means no current row; the selection is then left alone.
    if (row < 0)
        return;
    const QModelIndex current = grid_->currentIndex();
    // The current column is kept; without a current cell, column 1 is used.
    grid_->setCurrentIndex(logic_.grid().index(row, current.isValid() ? current.column() : 1));
}

void CodeEditorWindow::closeWindow() {
    // Goes through reject, so closing by Escape can still be vetoed by CloseQuery.
    reject();
}

bool RunCodeEditor(CodeEditRequest& request, QWidget* parent, CodeEditorPorts ports) {
    // The advanced button is shown only when the settings' advance value is 1; the dialog runs
    // modally.
    CodeEditorWindow editor({}, ports, request, ConfigSettings().advance() == 1, parent);
    editor.exec();
    // True when the user database was written during the session, so the caller can reload it.
    return request.saved;
}

} // namespace app
