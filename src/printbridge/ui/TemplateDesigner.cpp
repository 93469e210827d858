/*
 * Edits a report template in a modal window. The current page is drawn in a QGraphicsScene, with
 * one MemoItem for each memo view and a LinesItem for the line shapes above them. A side panel of
 * property widgets edits the selected memo. The template in `report_` is the data everything is
 * built from: rebuildScene recreates the items from it, and every widget edit and item drag goes
 * through editSelected, which changes `report_` first and then hands the new memo to its item.
 * `selected_` indexes both the current page's Memos and `items_`, whose order matches;
 * `showingProperties_` keeps the panel's own updates from being taken as edits.
 */
#include "printbridge/ui/TemplateDesigner.h"

#include "platform/screen/ContentScrollArea.h"
#include "platform/screen/ScreenRoom.h"
#include "printbridge/FileDialogFolder.h"
#include "printbridge/PageRenderer.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/TemplateEditing.h"
#include "printbridge/TemplateFile.h"
#include "printbridge/ui/PreviewDialog.h"
#include "printbridge/ui/ToolBarActions.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Picture files larger than this are not offered to a view.
constexpr qint64 kMaxPictureFileSize = 16 * 1024 * 1024;
// Size of the resize handle at a selected view's bottom-right corner.
constexpr double kHandle = 6;
// The limit of the spin boxes for memo positions and sizes, in page units. Positions may go as low
// as its negative.
constexpr int kMaxCoordinate = 100000;
// The size the designer opens at where the screen has room for it.
constexpr QSize kDesignedSize(1100, 800);

// The default for `prompt_`, with Yes preselected.
QMessageBox::StandardButton AskYesNoCancel(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QStringLiteral("Designer"), text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

// The default for `choosePicture_`; its filter offers only BMP and JPEG files.
QString AskPicturePath(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Load picture"), folder,
                                        QStringLiteral("Pictures (*.bmp *.jpg *.jpeg)"));
}

QSpinBox* CoordinateBox(int minimum) {
    auto* box = new QSpinBox;
    box->setRange(minimum, kMaxCoordinate);
    return box;
}

// The lines of a view as one text, and back; no text is no line.
QString LinesText(const QStringList& lines) {
    return lines.join(u'\n');
}
QStringList TextLines(const QString& text) {
    // Splitting an empty text would give one empty line, so an empty text gives no lines. "a\n"
    // still gives two lines, the second one empty.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

// A memo view on the design page, drawn by the page renderer at one scene unit
// per page unit. It moves with the mouse; its bottom-right handle resizes it.
class MemoItem : public QGraphicsItem {
public:
    MemoItem(TemplateDesigner* designer, const MemoView& memo) : designer_(designer) {
        // With both flags the scene handles selecting and dragging. setMemo places the item at the
        // memo's page position.
        setFlags(ItemIsSelectable | ItemIsMovable);
        setMemo(memo);
    }

    void setMemo(const MemoView& memo) {
        // This must come before `memo_` changes, since boundingRect is derived from `memo_`'s
        // size.
        prepareGeometryChange();
        memo_ = memo;
        setPos(memo.Left, memo.Top);
        update();
    }

    QRectF boundingRect() const override {
        // The box is grown by kHandle on every side, so the handle, which sticks out past the
        // corner, repaints with the item.
        return QRectF(0, 0, memo_.Width, memo_.Height).adjusted(-kHandle, -kHandle, kHandle, kHandle);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->save();
        // DrawMemo works in page coordinates. The painter is shifted back by the memo's position,
        // so a memo at (100, 50) draws at the item's origin.
        painter->translate(-memo_.Left, -memo_.Top);
        DrawMemo(*painter, memo_, 1.0);
        painter->restore();
        const QRectF box(0, 0, memo_.Width, memo_.Height);
        // A memo without frame sides gets a dotted outline, shown only in the designer, so that it
        // can still be found and selected.
        if (memo_.Frame.Sides == 0) {
            painter->setPen(QPen(QColor(180, 180, 180), 0, Qt::DotLine));
            painter->drawRect(box);
        }
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 90, 200), 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
            painter->fillRect(handle(), QColor(0, 90, 200));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        // A press on the handle of a memo that is already selected starts a resize. Any other
        // press goes to the base class for selecting and moving.
        resizing_ = isSelected() && handle().contains(event->pos());
        if (resizing_)
            event->accept();
        else
            QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        if (!resizing_)
            return QGraphicsItem::mouseMoveEvent(event);
        prepareGeometryChange();
        // Item coordinates start at the memo's top-left corner, so the cursor position is the new
        // size, rounded and kept at kMinMemoSize or more.
        memo_.Width = std::max(kMinMemoSize, int(std::lround(event->pos().x())));
        memo_.Height = std::max(kMinMemoSize, int(std::lround(event->pos().y())));
        update();
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        // Every release, after a move, a resize or a plain click, reports the rounded position and
        // size. editSelected ignores them when nothing changed.
        if (!resizing_)
            QGraphicsItem::mouseReleaseEvent(event);
        resizing_ = false;
        const QRect geometry(int(std::lround(pos().x())), int(std::lround(pos().y())), memo_.Width,
                             memo_.Height);
        designer_->itemMoved(this, geometry);
    }

private:
    QRectF handle() const {
        // A kHandle square centred on the memo's bottom-right corner.
        return QRectF(memo_.Width - kHandle / 2, memo_.Height - kHandle / 2, kHandle, kHandle);
    }

    TemplateDesigner* designer_;
    MemoView memo_;
    bool resizing_ = false;
};

namespace {

// The page's line shapes, under the views' selection but drawn by the renderer.
class LinesItem : public QGraphicsItem {
public:
    // It holds a copy of the page, so it goes on showing the lines as they were until rebuildScene
    // makes a new one.
    explicit LinesItem(const ReportPage& page) : page_(page) {}
    QRectF boundingRect() const override { return QRectF(0, 0, page_.Width, page_.Height); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        for (const LineShape& line : page_.Lines)
            DrawLineShape(*painter, line, 1.0);
    }

private:
    ReportPage page_;
};

} // namespace

TemplateDesigner::TemplateDesigner(QString path, ReportTemplate report, QWidget* parent)
    : QDialog(parent), path_(std::move(path)), report_(std::move(report)), prompt_(AskYesNoCancel),
      choosePicture_(AskPicturePath) {
    // A template without pages gets an empty one, so showPage(0) below has a page to show.
    if (report_.Pages.empty())
        report_.Pages.emplace_back();

    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("page"));
    view_->setBackgroundBrush(QColor(128, 128, 128));
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    // The panel follows the first item of the scene's selection. Only memo items are selectable,
    // since the paper rect and the lines item keep the default flags. The properties are redrawn
    // only when the index changes, and an empty selection clears `selected_`.
    connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
        const auto chosen = scene_->selectedItems();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!chosen.isEmpty() && chosen.front() == items_[i]) {
                if (selected_ != int(i)) {
                    selected_ = int(i);
                    showProperties();
                }
                return;
            }
        if (chosen.isEmpty() && selected_ != -1) {
            selected_ = -1;
            showProperties();
        }
    });

    // Every choice of the bar is a command with a menu, so that a bar too
    // short for the window carries it into its extension button's menu.
    auto* bar = new QToolBar(this);
    const auto add = [&](const char* name, const QString& text, auto slot) {
        AddToolAction(bar, name, text, this, slot);
    };
    // First, where a narrow window still shows it.
    pages_ = std::make_unique<PageChoice>(bar, "pages", [this](int page) { showPage(page); });
    bar->addSeparator();
    add("save", QStringLiteral("Save"), [this] { save(); });
    add("preview", QStringLiteral("Preview"), [this] { preview(); });
    add("pageSetup", QStringLiteral("Page setup..."), [this] { pageSetup(); });
    bar->addSeparator();
    add("add", QStringLiteral("Add"), [this] { addMemo(); });
    add("delete", QStringLiteral("Delete"), [this] { deleteMemo(); });
    add("duplicate", QStringLiteral("Duplicate"), [this] { duplicateMemo(); });
    add("front", QStringLiteral("To front"), [this] { bringToFront(); });
    add("back", QStringLiteral("To back"), [this] { sendToBack(); });
    bar->addSeparator();
    auto* variables = new QMenu(bar);
    // One entry for each name from HostVariableNames; each one inserts "[name]" into the selected
    // memo's lines.
    for (const QString& name : HostVariableNames())
        variables->addAction(name, this, [this, name] { insertVariable(name); });
    AddToolMenu(bar, "insertVariable", QStringLiteral("Insert variable"), variables);
    bar->addSeparator();
    add("close", QStringLiteral("Close"), [this] { close(); });

    auto* body = new QHBoxLayout;
    body->addWidget(view_, 1);
    // On a screen too low for the panel its lower rows scroll into view.
    body->addWidget(new platform::ContentScrollArea(buildPanel(), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // showPage fills the scene and the panel. setModified(false) then sets the window title
    // without the unsaved mark.
    showPage(0);
    setModified(false);
    platform::FitWindowToScreen(*this, kDesignedSize);
}

TemplateDesigner::~TemplateDesigner() {
    // The items call back into the designer; they go before it does.
    const QSignalBlocker block(scene_);
    scene_->clear();
    // The pointers in `items_` point at the items that clear() has just deleted.
    items_.clear();
}

// Every widget sends its changes through editSelected, so values set while showProperties fills
// the panel, or set with nothing selected, are dropped.
QWidget* TemplateDesigner::buildPanel() {
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("properties"));
    panel_->setMinimumWidth(280);
    auto* form = new QFormLayout(panel_);

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("name"));
    // textEdited fires only when the user types, so setText in showProperties is not taken as an
    // edit.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editSelected([&](MemoView& m) { m.Name = text; }); });
    form->addRow(QStringLiteral("Name"), name_);

    // Positions may be negative; widths and heights start at kMinMemoSize.
    left_ = CoordinateBox(-kMaxCoordinate);
    top_ = CoordinateBox(-kMaxCoordinate);
    width_ = CoordinateBox(kMinMemoSize);
    height_ = CoordinateBox(kMinMemoSize);
    for (QSpinBox* box : {left_, top_, width_, height_}) {
        // A change in any of the four boxes passes all four values, so the whole geometry goes
        // through SetMemoGeometry together.
        connect(box, &QSpinBox::valueChanged, this, [this] {
            editSelected([&](MemoView& m) {
                SetMemoGeometry(m, left_->value(), top_->value(), width_->value(), height_->value());
            });
        });
    }
    form->addRow(QStringLiteral("Left"), left_);
    form->addRow(QStringLiteral("Top"), top_);
    form->addRow(QStringLiteral("Width"), width_);
    form->addRow(QStringLiteral("Height"), height_);

    lines_ = new QPlainTextEdit;
    lines_->setObjectName(QStringLiteral("lines"));
    connect(lines_, &QPlainTextEdit::textChanged, this,
            [this] { editSelected([&](MemoView& m) { m.Lines = TextLines(lines_->toPlainText()); }); });
    form->addRow(QStringLiteral("Lines"), lines_);

    font_ = new QPushButton;
    font_->setObjectName(QStringLiteral("font"));
    connect(font_, &QPushButton::clicked, this, [this] {
        if (selected_ < 0)
            return;
        const TextFont current = page().Memos[std::size_t(selected_)].Font;
        // The dialog starts from the memo's current font.
        QFont initial(current.Family);
        initial.setPointSizeF(current.PointSize);
        initial.setBold(current.Bold);
        initial.setItalic(current.Italic);
        initial.setUnderline(current.Underline);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, this);
        if (!ok)
            return;
        editSelected([&](MemoView& m) {
            m.Font.Family = chosen.family();
            // The size is kept within 1 to 1000 points. A font set in pixels reports a pointSizeF
            // of -1, which becomes 1.
            m.Font.PointSize = std::clamp(chosen.pointSizeF(), 1.0, 1000.0);
            m.Font.Bold = chosen.bold();
            m.Font.Italic = chosen.italic();
            m.Font.Underline = chosen.underline();
        });
    });
    form->addRow(QStringLiteral("Font"), font_);

    hAlign_ = new QComboBox;
    hAlign_->setObjectName(QStringLiteral("hAlign"));
    hAlign_->addItems({QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")});
    connect(hAlign_, &QComboBox::activated, this,
            [this](int i) { editSelected([&](MemoView& m) { m.HAlign = HorizontalAlign(i); }); });
    form->addRow(QStringLiteral("Horizontal"), hAlign_);
    vAlign_ = new QComboBox;
    vAlign_->setObjectName(QStringLiteral("vAlign"));
    vAlign_->addItems({QStringLiteral("Top"), QStringLiteral("Centre"), QStringLiteral("Bottom")});
    connect(vAlign_, &QComboBox::activated, this,
            [this](int i) { editSelected([&](MemoView& m) { m.VAlign = VerticalAlign(i); }); });
    form->addRow(QStringLiteral("Vertical"), vAlign_);

    centre_ = new QCheckBox(QStringLiteral("Centre the picture"));
    centre_->setObjectName(QStringLiteral("centre"));
    connect(centre_, &QCheckBox::toggled, this, [this](bool on) {
        editSelected([&](MemoView& m) {
            // Sets or clears only the kMemoCentrePicture bit; the other flags are kept.
            m.Flags = on ? (m.Flags | kMemoCentrePicture) : (m.Flags & ~kMemoCentrePicture);
        });
    });
    form->addRow(QString(), centre_);

    auto* sides = new QHBoxLayout;
    const char* sideNames[4] = {"frameLeft", "frameTop", "frameRight", "frameBottom"};
    const QString sideTexts[4] = {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("R"),
                                  QStringLiteral("B")};
    for (int i = 0; i < 4; ++i) {
        frameSides_[i] = new QCheckBox(sideTexts[i]);
        frameSides_[i]->setObjectName(QString::fromLatin1(sideNames[i]));
        // Side i is bit i: L is 1, T is 2, R is 4 and B is 8, the same bits showProperties reads
        // back.
        const std::uint8_t bit = std::uint8_t(1u << i);
        connect(frameSides_[i], &QCheckBox::toggled, this, [this, bit](bool on) {
            editSelected(
                [&](MemoView& m) { m.Frame.Sides = on ? (m.Frame.Sides | bit) : (m.Frame.Sides & ~bit); });
        });
        sides->addWidget(frameSides_[i]);
    }
    frameWidth_ = new QDoubleSpinBox;
    frameWidth_->setObjectName(QStringLiteral("frameWidth"));
    // From 0.5 to 20, in steps of 0.5.
    frameWidth_->setRange(0.5, 20);
    frameWidth_->setSingleStep(0.5);
    connect(frameWidth_, &QDoubleSpinBox::valueChanged, this,
            [this](double w) { editSelected([&](MemoView& m) { m.Frame.Width = w; }); });
    sides->addWidget(frameWidth_);
    form->addRow(QStringLiteral("Frame"), sides);

    auto* fillRow = new QHBoxLayout;
    fill_ = new QCheckBox(QStringLiteral("Fill"));
    fill_->setObjectName(QStringLiteral("fill"));
    connect(fill_, &QCheckBox::toggled, this, [this](bool on) {
        editSelected([&](MemoView& m) {
            // Turning the fill on keeps a colour that is already there and starts from white only
            // when there is none.
            if (!on)
                m.Fill.reset();
            else if (!m.Fill)
                m.Fill = QColor(255, 255, 255);
        });
    });
    fillColor_ = new QPushButton(QStringLiteral("Colour..."));
    fillColor_->setObjectName(QStringLiteral("fillColor"));
    connect(fillColor_, &QPushButton::clicked, this, [this] {
        if (selected_ < 0)
            return;
        const auto& memo = page().Memos[std::size_t(selected_)];
        // A memo without a fill starts the dialog at white. A cancelled dialog returns an invalid
        // colour, and nothing changes.
        const QColor colour = QColorDialog::getColor(memo.Fill.value_or(Qt::white), this);
        if (colour.isValid())
            editSelected([&](MemoView& m) { m.Fill = colour.toRgb(); });
    });
    fillRow->addWidget(fill_);
    fillRow->addWidget(fillColor_);
    form->addRow(QStringLiteral("Background"), fillRow);

    auto* pictureRow = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Load..."));
    load->setObjectName(QStringLiteral("loadPicture"));
    connect(load, &QPushButton::clicked, this, [this] { loadPicture(); });
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clearPicture"));
    connect(clear, &QPushButton::clicked, this, [this] { clearPicture(); });
    pictureRow->addWidget(load);
    pictureRow->addWidget(clear);
    form->addRow(QStringLiteral("Picture"), pictureRow);
    return panel_;
}

// Pages are counted from 0 here, the same as in PageChoice, so its callback passes them straight
// through. An out-of-range page is ignored. Changing the page drops the selection.
void TemplateDesigner::showPage(int page) {
    if (page < 0 || std::size_t(page) >= report_.Pages.size())
        return;
    page_ = page;
    selected_ = -1;
    pages_->show(page, int(report_.Pages.size()));
    rebuildScene();
    showProperties();
}

void TemplateDesigner::rebuildScene() {
    // The signals stay blocked while the scene is cleared and refilled, so `selected_` is not
    // reset by selectionChanged.
    const QSignalBlocker block(scene_);
    scene_->clear();
    items_.clear();
    const ReportPage& current = page();
    // The scene leaves a 20-unit margin around the paper: an 800 by 1100 page gives (-20, -20)
    // with a size of 840 by 1140.
    scene_->setSceneRect(-20, -20, current.Width + 40, current.Height + 40);
    auto* paper = scene_->addRect(0, 0, current.Width, current.Height, QPen(Qt::black, 0), QBrush(Qt::white));
    // At z -1 the paper stays under memo 0.
    paper->setZValue(-1);
    for (std::size_t i = 0; i < current.Memos.size(); ++i) {
        auto* item = new MemoItem(this, current.Memos[i]);
        // Memo i gets z-value i, so later memos draw over earlier ones, matching their order in
        // Memos.
        item->setZValue(double(i));
        scene_->addItem(item);
        items_.push_back(item);
    }
    auto* lines = new LinesItem(current);
    lines->setZValue(double(current.Memos.size()));
    // The lines item lies above every memo but takes no mouse buttons, so clicks reach the memos
    // beneath it.
    lines->setAcceptedMouseButtons(Qt::NoButton);
    scene_->addItem(lines);
    if (selected_ >= 0 && std::size_t(selected_) < items_.size())
        items_[std::size_t(selected_)]->setSelected(true);
}

void TemplateDesigner::selectMemo(int index) {
    // An out-of-range index clears the selection. The selection signal is blocked here, so
    // showProperties is called directly.
    selected_ = (index >= 0 && std::size_t(index) < items_.size()) ? index : -1;
    {
        const QSignalBlocker block(scene_);
        scene_->clearSelection();
        if (selected_ >= 0)
            items_[std::size_t(selected_)]->setSelected(true);
    }
    showProperties();
}

void TemplateDesigner::showProperties() {
    // Set for the whole fill, so that editSelected ignores every widget signal the setters below
    // cause.
    showingProperties_ = true;
    const bool has = selected_ >= 0;
    panel_->setEnabled(has);
    // With nothing selected, a default MemoView fills the disabled panel.
    const MemoView memo = has ? page().Memos[std::size_t(selected_)] : MemoView();
    name_->setText(memo.Name);
    left_->setValue(memo.Left);
    top_->setValue(memo.Top);
    width_->setValue(memo.Width);
    height_->setValue(memo.Height);
    // The text is compared first because setPlainText would reset the editor's cursor even when
    // the text is the same.
    if (lines_->toPlainText() != LinesText(memo.Lines))
        lines_->setPlainText(LinesText(memo.Lines));
    font_->setText(QStringLiteral("%1, %2 pt").arg(memo.Font.Family).arg(memo.Font.PointSize));
    hAlign_->setCurrentIndex(int(memo.HAlign));
    vAlign_->setCurrentIndex(int(memo.VAlign));
    centre_->setChecked(memo.Flags & kMemoCentrePicture);
    for (int i = 0; i < 4; ++i)
        frameSides_[i]->setChecked(memo.Frame.Sides & (1u << i));
    frameWidth_->setValue(memo.Frame.Width);
    fill_->setChecked(memo.Fill.has_value());
    showingProperties_ = false;
}

void TemplateDesigner::editSelected(const std::function<void(MemoView&)>& edit) {
    // This is the one path from the panel widgets and item drags into `report_`. It does nothing
    // while showProperties runs or when no memo is selected.
    if (showingProperties_ || selected_ < 0)
        return;
    MemoView& memo = page().Memos[std::size_t(selected_)];
    const MemoView before = memo;
    edit(memo);
    // An edit that leaves the memo equal does not mark the template modified.
    if (memo == before)
        return;
    items_[std::size_t(selected_)]->setMemo(memo);
    setModified(true);
    // A change of geometry refreshes the panel, so the spin boxes show the stored values after a
    // drag, which changes them from outside the panel.
    if (memo.Left != before.Left || memo.Top != before.Top || memo.Width != before.Width ||
        memo.Height != before.Height)
        showProperties();
}

void TemplateDesigner::itemMoved(MemoItem* item, const QRect& geometry) {
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end())
        return;
    // The released item becomes the selection even if selectionChanged has not picked it yet. The
    // panel is then redrawn, even when the geometry is unchanged, to follow the new `selected_`.
    selected_ = int(found - items_.begin());
    editSelected([&](MemoView& m) {
        SetMemoGeometry(m, geometry.left(), geometry.top(), geometry.width(), geometry.height());
    });
    showProperties();
}

int TemplateDesigner::addMemo() {
    const QPointF centre = view_->mapToScene(view_->viewport()->rect().center());
    // The new memo is centred in the visible part of the page: 60 and 16 are half of the 120 and
    // 32 in the clamp bounds, which keep its corner on the page. A view centred at (700, 40) on an
    // 800-wide page gives left 640 and top 24.
    const int index = AddMemo(page(), std::clamp(int(centre.x()) - 60, 0, std::max(0, page().Width - 120)),
                              std::clamp(int(centre.y()) - 16, 0, std::max(0, page().Height - 32)));
    selected_ = index;
    rebuildScene();
    showProperties();
    setModified(true);
    return index;
}

void TemplateDesigner::deleteMemo() {
    // When DeleteMemo reports that nothing was deleted, the scene and the modified mark stay as
    // they are.
    if (!DeleteMemo(page(), selected_))
        return;
    selected_ = -1;
    rebuildScene();
    showProperties();
    setModified(true);
}

int TemplateDesigner::duplicateMemo() {
    // A negative result means no copy was made; otherwise it is the copy's index, and the copy
    // becomes the selection.
    const int index = DuplicateMemo(page(), selected_);
    if (index < 0)
        return -1;
    selected_ = index;
    rebuildScene();
    showProperties();
    setModified(true);
    return index;
}

void TemplateDesigner::bringToFront() {
    // Reordering moves the memo within Memos, so `selected_` follows it to its new index and the
    // rebuilt scene selects it again. The panel is not redrawn, because no property changed.
    const int index = BringMemoToFront(page(), selected_);
    if (index < 0)
        return;
    selected_ = index;
    rebuildScene();
    setModified(true);
}

void TemplateDesigner::sendToBack() {
    const int index = SendMemoToBack(page(), selected_);
    if (index < 0)
        return;
    selected_ = index;
    rebuildScene();
    setModified(true);
}

void TemplateDesigner::insertVariable(const QString& name) {
    if (selected_ < 0 || name.isEmpty())
        return;
    // The text goes in at the lines editor's cursor; the textChanged that follows stores the new
    // lines.
    lines_->textCursor().insertText(u'[' + name + u']');
}

bool TemplateDesigner::loadPicture() {
    if (selected_ < 0 || !choosePicture_)
        return false;
    const QString path =
        PrintDialogFolder().choose([this](const QString& folder) { return choosePicture_(this, folder); });
    if (path.isEmpty())
        return false;
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened, or one larger than 16 MiB, leaves `bytes` empty, and the empty
    // data is passed on to LoadMemoPicture.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPictureFileSize)
        bytes = file.readAll();
    // The load works on a copy, so a failed load leaves the memo as it was.
    MemoPicture picture = page().Memos[std::size_t(selected_)].Picture;
    if (!LoadMemoPicture(picture, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            std::size_t(bytes.size())))) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("%1 is not a BMP or JPEG picture that can be read.").arg(path));
        return false;
    }
    editSelected([&](MemoView& m) { m.Picture = picture; });
    return true;
}

void TemplateDesigner::clearPicture() {
    editSelected([](MemoView& m) {
        // StoredByte is kept through a clear; every other picture field goes back to its default.
        const std::uint8_t stored = m.Picture.StoredByte;
        m.Picture = MemoPicture();
        m.Picture.StoredByte = stored;
    });
}

void TemplateDesigner::pageSetup() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Page setup"));
    auto* form = new QFormLayout(&dialog);
    auto* width = new QDoubleSpinBox;
    auto* height = new QDoubleSpinBox;
    for (QDoubleSpinBox* box : {width, height}) {
        box->setRange(10, 2000);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
    }
    // One page unit is 25.4 / kUnitsPerInch millimetres, since there are kUnitsPerInch units to an
    // inch.
    constexpr double kMmPerUnit = 25.4 / kUnitsPerInch;
    width->setValue(page().Width * kMmPerUnit);
    height->setValue(page().Height * kMmPerUnit);
    form->addRow(QStringLiteral("Width"), width);
    form->addRow(QStringLiteral("Height"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The size is rounded back to whole units. A size that is unchanged after rounding is not an
    // edit. The memos are neither moved nor clipped to the new size.
    const int w = int(std::lround(width->value() / kMmPerUnit));
    const int h = int(std::lround(height->value() / kMmPerUnit));
    if (w == page().Width && h == page().Height)
        return;
    page().Width = w;
    page().Height = h;
    rebuildScene();
    setModified(true);
}

void TemplateDesigner::preview() {
    // The preview is prepared from the unsaved `report_`, with a VariableNameHost in place of the
    // host's callback.
    VariableNameHost names;
    PreviewDialog dialog(PrepareReport(report_, &names), this);
    dialog.exec();
}

bool TemplateDesigner::save() {
    // Writes the template in memory back to the path it was opened from. Only a successful write
    // clears the modified mark.
    if (!SaveTemplateFile(path_, report_)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("%1 cannot be written.").arg(path_));
        return false;
    }
    setModified(false);
    return true;
}

void TemplateDesigner::setModified(bool modified) {
    modified_ = modified;
    // For example "Designer - report*" while there are unsaved changes.
    setWindowTitle(
        QStringLiteral("Designer - %1%2").arg(QFileInfo(path_).fileName(), QString(modified ? "*" : "")));
}

bool TemplateDesigner::confirmClose() {
    if (!modified_)
        return true;
    // Yes closes only if the save works. Cancel, and any other answer, keeps the window open.
    switch (prompt_(this, QStringLiteral("Save the changes to %1?").arg(QFileInfo(path_).fileName()))) {
    case QMessageBox::Yes:
        return save();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TemplateDesigner::reject() {
    // Closing the window by its frame ends here too (QDialog::closeEvent).
    if (confirmClose())
        QDialog::reject();
}
