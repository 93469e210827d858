/*
 * Shows a WaveModel as a Qt widget and turns the user's input into changes to the model. Each
 * Redraw asks DrawWave for a WavePicture, using text widths from the same fonts used for painting,
 * and paints it into buffer_; paintEvent then only copies that image. Key, wheel and mouse events
 * go to KeyCommand and the WaveGesture, which return commands that this file applies. Scrolling
 * and zooming go through the linked WaveScrollBar, which pushes the position to every linked view.
 * Dialogs and the beep are called through prompts_. Dragging data between views uses a marker MIME
 * type with an empty payload, and the source view is found from the drag's source.
 */
#include "widgets/WaveformView.h"

#include "ircode/FormatTree.h"
#include "platform/TextCodec.h"
#include "widgets/WaveScrollBar.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QWheelEvent>

#include <exception>

namespace {

// Gives DrawWave text widths measured with FontOf, the same fonts PaintWavePicture draws with, so
// the layout and the painted text agree.
class FontTextMetrics : public WaveTextMetrics {
public:
    int TextWidth(const QString& text, WaveFont font) const override {
        return QFontMetrics(WaveformView::FontOf(font)).horizontalAdvance(text);
    }
};

// Draws a 16 by 16 pixel icon at the painter's origin; save and restore keep its pen, brush and
// antialiasing from leaking into the shapes painted after it.
void PaintLockIcon(QPainter& painter, bool locked) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (locked) {
        // A red circle crossed by a horizontal bar.
        painter.setPen(QPen(QColor(0x80, 0, 0), 1));
        painter.setBrush(QColor(0xE0, 0, 0));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.fillRect(QRect(3, 7, 10, 3), Qt::white);
    } else {
        // A dark green arrow pointing up with a black outline.
        const QPolygon arrow({QPoint(8, 1), QPoint(15, 8), QPoint(11, 8), QPoint(11, 15), QPoint(5, 15),
                              QPoint(5, 8), QPoint(1, 8)});
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(0, 0x64, 0));
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

// The data of a view dragged into another; the views find each other through
// the drag's source.
const QString WaveDataMimeType = QStringLiteral("application/x-quz-wave-data");

// Default gives the arrow cursor, and so does any value the switch does not list.
Qt::CursorShape CursorShapeOf(WavePointer pointer) {
    switch (pointer) {
    case WavePointer::HandPoint:
        return Qt::PointingHandCursor;
    case WavePointer::HSplit:
        return Qt::SplitHCursor;
    case WavePointer::Default:
        break;
    }
    return Qt::ArrowCursor;
}

// Each dialog uses the view as its parent. AskText returns nullopt when the box is cancelled, and
// the entered text, even if empty, when it is confirmed.
WaveViewPrompts DefaultPrompts(QWidget* owner) {
    WaveViewPrompts prompts;
    prompts.AskText = [owner](const QString& caption, const QString& prompt,
                              const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString entered = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(entered) : std::nullopt;
    };
    prompts.ShowError = [owner](const QString& message) { QMessageBox::warning(owner, QString(), message); };
    prompts.Beep = [] { QApplication::beep(); };
    return prompts;
}

} // namespace

// The low byte is red, the next is green and the third is blue: 0x00FF8000 gives red 0x00, green
// 0x80 and blue 0xFF.
QColor SchemeColor(const ColorScheme& scheme, ColorRole role) {
    const std::uint32_t c = scheme[role];
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Shapes are painted in their order in the list, so later ones cover earlier ones. Antialiasing is
// off and pen width 0 draws cosmetic one-pixel lines.
void PaintWavePicture(QPainter& painter, const WavePicture& picture, const ColorScheme& scheme) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const WaveShape& shape : picture.Shapes) {
        if (const auto* line = std::get_if<WaveLine>(&shape)) {
            painter.setPen(
                QPen(SchemeColor(scheme, line->Color), 0, line->Dotted ? Qt::DotLine : Qt::SolidLine));
            painter.drawLine(line->X1, line->Y1, line->X2, line->Y2);
        } else if (const auto* box = std::get_if<WaveBox>(&shape)) {
            // Normalizing below lets a box whose Left is greater than its Right, or whose Top is
            // below its Bottom, paint the same as its mirror.
            const QRect rect(QPoint(box->Left, box->Top), QPoint(box->Right, box->Bottom));
            if (box->Kind == WaveBox::Style::Filled) {
                painter.fillRect(rect.normalized(), SchemeColor(scheme, box->Color));
            } else {
                // A one-pixel outline through both corners.
                painter.setPen(QPen(SchemeColor(scheme, box->Color), 0,
                                    box->Kind == WaveBox::Style::Dotted ? Qt::DotLine : Qt::SolidLine));
                painter.setBrush(Qt::NoBrush);
                // drawRect strokes one pixel beyond the rect's size, so shrinking the right and
                // bottom edges by one keeps the outline on the box's own pixels.
                painter.drawRect(rect.normalized().adjusted(0, 0, -1, -1));
            }
        } else if (const auto* text = std::get_if<WaveText>(&shape)) {
            const QFont font = WaveformView::FontOf(text->Font);
            const QFontMetrics metrics(font);
            painter.setFont(font);
            // An opaque text first clears a box the width and height of the text to the background
            // colour.
            if (text->Opaque)
                painter.fillRect(
                    QRect(text->X, text->Y, metrics.horizontalAdvance(text->Text), metrics.height()),
                    SchemeColor(scheme, ColorRole::Background));
            painter.setPen(SchemeColor(scheme, text->Color));
            // Y is the top of the text, but drawText takes the baseline, so the font's ascent is
            // added.
            painter.drawText(text->X, text->Y + metrics.ascent(), text->Text);
        } else if (const auto* icon = std::get_if<WaveLockIcon>(&shape)) {
            PaintLockIcon(painter, icon->Locked);
        }
    }
}

// The scheme is read once here and again only in ReloadColorScheme. The opaque paint attribute
// holds because paintEvent always covers the whole widget.
WaveformView::WaveformView(QWidget* parent) : QWidget(parent), scheme_(GetCurrentColorScheme()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(FontOf(WaveFont::View));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    prompts_ = DefaultPrompts(this);
}

// Each family list is tried in order when a font is missing. Ruler text is 9 points, Small is 8,
// and every other font is 9.
QFont WaveformView::FontOf(WaveFont font) {
    QFont result;
    if (font == WaveFont::Ruler) {
        result.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
        result.setPointSize(9);
    } else {
        result.setFamilies(
            {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
        result.setPointSize(font == WaveFont::Small ? 8 : 9);
    }
    return result;
}

void WaveformView::Rebuild() {
    model_.Rebuild(width(), height());
    Redraw();
}

void WaveformView::SetTitle(const QString& title) {
    model_.Title = title;
    Redraw();
}

void WaveformView::Redraw() {
    // A view with no size has nothing to draw, and QImage cannot hold a zero-sized picture.
    if (width() == 0 || height() == 0)
        return;
    // The image is recreated and cleared to black only when the size changes; otherwise the new
    // picture is painted over the previous one.
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        buffer_.fill(Qt::black);
    }
    const WavePicture picture = DrawWave(model_, width(), height(), FontTextMetrics());
    QPainter painter(&buffer_);
    PaintWavePicture(painter, picture, scheme_);
    painter.end();
    // update only schedules paintEvent, which copies the finished image.
    update();
}

void WaveformView::SetZoom(int index) {
    // The same bounds as WaveScrollBar uses, so a view and its bar accept the same indexes.
    if (index == model_.Viewport.Zoom || index < 0 || index > MaxWaveZoom)
        return;
    model_.Viewport.Zoom = index;
    Redraw();
}

void WaveformView::ZoomAt(int index, int x) {
    // Nothing is redrawn here; ZoomTo redraws after the linked views are updated.
    model_.Viewport.ZoomAt(index, x, model_.TotalTime());
}

void WaveformView::SetPosition(int position) {
    if (position == model_.Viewport.Position)
        return;
    model_.Viewport.Position = position;
    Redraw();
}

void WaveformView::SetShowLineAB(bool show) {
    if (show == model_.ShowLineAB)
        return;
    model_.ShowLineAB = show;
    Redraw();
}

void WaveformView::ReloadColorScheme() {
    scheme_ = GetCurrentColorScheme();
    Redraw();
}

// The buffer is null until the first Redraw at a nonzero size, so the widget is filled black until
// then.
void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (buffer_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, buffer_);
}

void WaveformView::resizeEvent(QResizeEvent*) {
    // A resize regenerates the levels for the new size, not only the image.
    Rebuild();
}

// The bar also records the view, so its scrolling and zooming reach this view.
void WaveformView::SetScrollBar(WaveScrollBar* scrollBar) {
    scrollBar_ = scrollBar;
    if (scrollBar != nullptr)
        scrollBar->AddView(this);
}

void WaveformView::SetDragMoveData(bool allow) {
    dragMoveData_ = allow;
    // Drops are accepted only while the flag is set, so a view without it gets no drag events at
    // all.
    setAcceptDrops(allow);
}

void WaveformView::Beep() const {
    if (prompts_.Beep)
        prompts_.Beep();
}

void WaveformView::ReportEditError() const {
    if (prompts_.ShowError)
        prompts_.ShowError(QStringLiteral("输入数据错误！"));
}

// This view zooms first around the last mouse x, which shifts its Position. The bar then gives
// that position and zoom to every linked view without firing its own signal. This view is redrawn
// last because ZoomAt itself does not redraw. Without a bar, only this view changes.
void WaveformView::ZoomTo(int index) {
    ZoomAt(index, gesture_.LastMouseX());
    if (scrollBar_)
        scrollBar_->SetZoomKeepPos(index, model_.Viewport.Position);
    Redraw();
}

bool WaveformView::StepZoomBy(int delta) {
    // The current index is read from the bar. StepZoom returns nothing when the step would go past
    // either end of the zoom table, and that case beeps.
    const std::optional<int> zoom = StepZoom(scrollBar_->ZoomIndex(), delta);
    if (!zoom) {
        Beep();
        return false;
    }
    ZoomTo(*zoom);
    return true;
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
    // The scroll state is passed only when a bar is linked; KeyCommand decides what the keys do
    // without it.
    std::optional<WaveScrollState> scroll;
    if (scrollBar_)
        scroll = WaveScrollState{scrollBar_->ZoomIndex(), scrollBar_->value()};
    const WaveKeyCommand command = KeyCommand(event->key(), model_, width(), scroll);
    using Kind = WaveKeyCommand::Kind;
    switch (command.Action) {
    case Kind::NotHandled:
        // Unhandled keys go to QWidget, so the parent widgets still see them, and the event is not
        // accepted here.
        QWidget::keyPressEvent(event);
        return;
    case Kind::Beep:
        Beep();
        break;
    case Kind::ClearData:
        model_.Clear();
        Redraw();
        break;
    case Kind::Zoom:
        ZoomTo(command.Value);
        break;
    case Kind::ScrollTo:
        // The bar's valueChanged then moves every linked view, this one included.
        scrollBar_->setValue(command.Value);
        break;
    case Kind::Nothing:
        break;
    }
    // Every handled kind, Nothing included, accepts the key.
    event->accept();
}

void WaveformView::wheelEvent(QWheelEvent* event) {
    // A positive y turn is away from the user and zooms in one step; a negative one zooms out.
    const int turn = event->angleDelta().y();
    if (!scrollBar_ || turn == 0) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    // Turning the wheel towards the user zooms out.
    if (StepZoomBy(turn < 0 ? 1 : -1))
        event->accept();
    else
        event->ignore();
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    // Focus is set explicitly, so key presses that follow a click come to this view.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    // The gesture records every press, but only a left press changes what is drawn.
    gesture_.Press(model_, at.x(), at.y(), left);
    if (left)
        Redraw();
}

void WaveformView::ApplyDragStep(const WaveDragStep& step) {
    using Kind = WaveDragStep::Kind;
    switch (step.Action) {
    case Kind::ScrollTo:
        setCursor(Qt::PointingHandCursor);
        if (scrollBar_)
            scrollBar_->setValue(step.Value);
        break;
    case Kind::StartDataDrag:
        StartDataDrag();
        break;
    case Kind::MoveCursors:
        setCursor(Qt::SplitHCursor);
        // Copies this view's cursor times to every linked view, this one included.
        if (scrollBar_)
            scrollBar_->SetCursorsAB(model_.CursorA, model_.CursorB);
        break;
    case Kind::Nothing:
        break;
    }
}

void WaveformView::StartDataDrag() {
    // The drag is parented to the view, and exec runs until the drop ends. The MIME data is only a
    // marker; DropFrom moves the model data directly.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(WaveDataMimeType, QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    // The drag took the button's release.
    gesture_.Release();
    setCursor(Qt::ArrowCursor);
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        ApplyDragStep(gesture_.DragTo(model_, at.x(), at.y(), height(),
                                      event->modifiers() & Qt::ControlModifier, dragMoveData_));
    } else {
        const WaveHover hover = gesture_.HoverAt(model_, at.x(), at.y());
        setCursor(CursorShapeOf(hover.Pointer));
        // Without a hint, the previous tooltip stays set.
        if (hover.Hint)
            setToolTip(*hover.Hint);
    }
    // Every mouse move, with or without a button, updates the hovered level and redraws.
    TrackHoveredLevel(model_, at.x(), at.y(), height());
    Redraw();
}

void WaveformView::mouseReleaseEvent(QMouseEvent*) {
    setCursor(Qt::ArrowCursor);
    gesture_.Release();
    Redraw();
}

void WaveformView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click counts as a press as well.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        EditPart(gesture_.PressX(), gesture_.PressY());
    emit DoubleClicked();
}

void WaveformView::EditPart(int x, int y) {
    // Null when no label lies under the point, and nothing is edited.
    FormatPart* part = PartUnderLabel(model_, x, y);
    if (part == nullptr)
        return;
    switch (PartActionOf(*part)) {
    case WavePartAction::EditValue: {
        if (!prompts_.AskText)
            return;
        const std::optional<QString> text = prompts_.AskText(
            QStringLiteral("请输入16进制数据"), platform::FromCp936(part->Name()), FieldValueText(*part));
        if (!text)
            return;
        // Text that does not parse leaves the part unchanged and shows the error.
        const std::optional<std::int64_t> value = ParseFieldValue(*text);
        if (!value) {
            ReportEditError();
            return;
        }
        part->SetValue(*value);
        // The value is already set when Rebuild runs. If Rebuild throws, the value stays set, the
        // error is shown and ParamsChanged is not emitted.
        try {
            Rebuild();
            emit ParamsChanged();
        } catch (const std::exception&) {
            ReportEditError();
        }
        break;
    }
    case WavePartAction::NextAlternative:
        // Choosing the next alternative emits no ParamsChanged.
        NextAlternative(model_, *part);
        Rebuild();
        break;
    case WavePartAction::None:
        break;
    }
}

bool WaveformView::AcceptsDropFrom(const WaveformView& source) const {
    // Only this view's flag is checked here; AcceptsDrop compares the two models and tags.
    return dragMoveData_ && AcceptsDrop(model_, tag_, source.model_, source.tag_);
}

bool WaveformView::DropFrom(WaveformView& source) {
    if (!AcceptsDropFrom(source))
        return false;
    // Both views are redrawn, because moving the data can change the source as well.
    MoveData(model_, source.model_);
    Redraw();
    source.Redraw();
    return true;
}

namespace {

// Both the marker format and a source that is a WaveformView are needed; a drag from outside the
// program has no source object and gives null.
WaveformView* DraggedView(const QDropEvent* event) {
    return event->mimeData()->hasFormat(WaveDataMimeType) ? qobject_cast<WaveformView*>(event->source())
                                                          : nullptr;
}

} // namespace

void WaveformView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering runs the same test as moving, so a refused drag shows as not droppable from the
    // start.
    dragMoveEvent(event);
}

void WaveformView::dragMoveEvent(QDragMoveEvent* event) {
    const WaveformView* source = DraggedView(event);
    if (source != nullptr && AcceptsDropFrom(*source))
        event->acceptProposedAction();
    else
        event->ignore();
}

void WaveformView::dropEvent(QDropEvent* event) {
    WaveformView* source = DraggedView(event);
    if (source != nullptr && DropFrom(*source))
        event->acceptProposedAction();
    else
        event->ignore();
}
