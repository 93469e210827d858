/*
 * Builds the model selector window over a ModelSelectorLogic: the model grid on the left, and on a
 * right-hand panel the page grid, the key grid, the page count and the picture, with Ok and Cancel
 * below. The three grids show the logic's own table models, so the logic fills them and the window
 * only passes row changes, double clicks, Ok and Escape on to it. The logic answers through the
 * ModelSelectorView methods here, which pick a row, set the page count, show the picture and close
 * the dialog. RunModelSelector makes the window, preselects the request's model and copies out the
 * chosen id after OK.
 */
#include "app/dialogs/ModelSelector.h"

#include "app/shared/DialogButtons.h"
#include "data/LanguageTexts.h"
#include "widgets/RemotePictureView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace app {
namespace {

// The picture label keeps this fixed size, and each decoded picture is scaled to fit inside it
// with its aspect ratio kept.
constexpr QSize kPictureSize(150, 250);

// Every grid is read-only, selects whole rows one at a time, hides row numbers and stretches its
// last column to the grid's width.
QTableView* MakeGrid(QWidget* parent, const QString& name, QAbstractItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

ModelSelector::ModelSelector(AppContext context, std::vector<RemoteModel> models, QWidget* parent)
    : QDialog(parent), logic_(context, *this, std::move(models)) {
    setObjectName(QStringLiteral("frmModelEdit"));
    setWindowTitle(QStringLiteral("Remote Control Model Selector"));

    models_ = MakeGrid(this, QStringLiteral("tsGrid1"), &logic_.models());
    // The id and list-position columns stay in the model but are hidden, so only the model name is
    // shown.
    models_->setColumnHidden(ModelSelectorLogic::IdColumn, true);
    models_->setColumnHidden(ModelSelectorLogic::IndexColumn, true);
    models_->setMinimumWidth(200);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMail"));
    auto* pages = MakeGrid(panel, QStringLiteral("tsGrid3"), &logic_.pages());
    // The page and key grids only display the current model's details, so clicks there select
    // nothing.
    pages->setSelectionMode(QAbstractItemView::NoSelection);
    auto* keys = MakeGrid(panel, QStringLiteral("tsGrid2"), &logic_.keys());
    keys->setSelectionMode(QAbstractItemView::NoSelection);
    keys->setColumnWidth(0, 36);
    auto* countLabel = new QLabel(QStringLiteral("Page Counts:"), panel);
    countLabel->setObjectName(QStringLiteral("Label3"));
    pageCount_ = new QLabel(panel);
    pageCount_->setObjectName(QStringLiteral("labPageCounts"));
    picture_ = new QLabel(panel);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setFixedSize(kPictureSize);
    picture_->setAlignment(Qt::AlignCenter);

    auto* count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(pageCount_);
    count->addStretch();
    auto* lists = new QVBoxLayout;
    lists->addLayout(count);
    lists->addWidget(pages, 2);
    lists->addWidget(keys, 3);
    auto* details = new QHBoxLayout(panel);
    details->setContentsMargins(0, 0, 0, 0);
    details->addLayout(lists, 1);
    details->addWidget(picture_, 0, Qt::AlignTop);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "Button1", QStringLiteral("&Ok"), "Button3", QStringLiteral("&Cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(models_, 2);
    top->addWidget(panel, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons.row);
    resize(640, 440);

    // Only a change of current row reaches the logic. When the logic calls setCurrentRow, this
    // signal comes back to it with the row it already holds, and RowChanged ignores it, so the
    // details are not filled twice.
    connect(models_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { logic_.RowChanged(current.row()); });
    connect(models_, &QTableView::doubleClicked, this, [this] { logic_.DblClick(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { logic_.OkClick(); });

    // A translation that fails leaves the designed texts.
    LocalizeForm(this);
    // FormCreate runs last because it fills the grids and calls back into setCurrentRow, which
    // needs models_ to be built and connected.
    logic_.FormCreate();
}

// Escape is handed to the logic, which closes with Rejected. Every other key keeps QDialog's
// handling.
void ModelSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        logic_.EscapePressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The current index is set on the visible name column, and that emits currentRowChanged. The logic
// receives its own row back and returns at once.
void ModelSelector::setCurrentRow(int row) {
    models_->selectRow(row);
    models_->setCurrentIndex(logic_.models().index(row, ModelSelectorLogic::NameColumn));
}

void ModelSelector::showPageCount(const QString& text) {
    pageCount_->setText(text);
}

// An empty or undecodable JPEG gives a null image and clears the label, so a model without a
// picture never keeps the previous model's picture.
void ModelSelector::showPicture(std::span<const std::uint8_t> jpeg) {
    const QImage image = DecodeJpegPicture(jpeg);
    if (image.isNull()) {
        picture_->clear();
        return;
    }
    picture_->setPixmap(
        QPixmap::fromImage(image.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ModelSelector::closeWindow(bool accepted) {
    done(accepted ? Accepted : Rejected);
}

// The selector gets an empty model list, so FormCreate loads the models file. The id is narrowed
// to 16 bits, so 70000 is looked up as 4464. The result is false after Cancel or Escape, or when
// no row is current.
bool RunModelSelector(ModelSelectRequest& request, QWidget* parent) {
    ModelSelector selector({}, {}, parent);
    selector.logic().SelectModelById(std::int16_t(request.currentModelId));
    if (selector.exec() != QDialog::Accepted || !selector.logic().currentModel())
        return false;
    request.chosenModelId = selector.logic().currentModel()->ModelId;
    return true;
}

} // namespace app
