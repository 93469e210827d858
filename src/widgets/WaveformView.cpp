#include "widgets/WaveformView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

class FontTextMetrics : public WaveTextMetrics {
public:
    int TextWidth(const QString& text, WaveFont font) const override {
        return QFontMetrics(WaveformView::FontOf(font)).horizontalAdvance(text);
    }
};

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

} // namespace

QColor SchemeColor(const ColorScheme& scheme, ColorRole role) {
    const std::uint32_t c = scheme[role];
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

void PaintWavePicture(QPainter& painter, const WavePicture& picture, const ColorScheme& scheme) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const WaveShape& shape : picture.Shapes) {
        if (const auto* line = std::get_if<WaveLine>(&shape)) {
            painter.setPen(
                QPen(SchemeColor(scheme, line->Color), 0, line->Dotted ? Qt::DotLine : Qt::SolidLine));
            painter.drawLine(line->X1, line->Y1, line->X2, line->Y2);
        } else if (const auto* box = std::get_if<WaveBox>(&shape)) {
            const QRect rect(QPoint(box->Left, box->Top), QPoint(box->Right, box->Bottom));
            if (box->Kind == WaveBox::Style::Filled) {
                painter.fillRect(rect.normalized(), SchemeColor(scheme, box->Color));
            } else {
                // A one-pixel outline through both corners.
                painter.setPen(QPen(SchemeColor(scheme, box->Color), 0,
                                    box->Kind == WaveBox::Style::Dotted ? Qt::DotLine : Qt::SolidLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect.normalized().adjusted(0, 0, -1, -1));
            }
        } else if (const auto* text = std::get_if<WaveText>(&shape)) {
            const QFont font = WaveformView::FontOf(text->Font);
            const QFontMetrics metrics(font);
            painter.setFont(font);
            if (text->Opaque)
                painter.fillRect(
                    QRect(text->X, text->Y, metrics.horizontalAdvance(text->Text), metrics.height()),
                    SchemeColor(scheme, ColorRole::Background));
            painter.setPen(SchemeColor(scheme, text->Color));
            painter.drawText(text->X, text->Y + metrics.ascent(), text->Text);
        } else if (const auto* icon = std::get_if<WaveLockIcon>(&shape)) {
            PaintLockIcon(painter, icon->Locked);
        }
    }
}

WaveformView::WaveformView(QWidget* parent) : QWidget(parent), scheme_(GetCurrentColorScheme()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(FontOf(WaveFont::View));
}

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

void WaveformView::Redraw() {
    if (width() == 0 || height() == 0)
        return;
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        buffer_.fill(Qt::black);
    }
    const WavePicture picture = DrawWave(model_, width(), height(), FontTextMetrics());
    QPainter painter(&buffer_);
    PaintWavePicture(painter, picture, scheme_);
    painter.end();
    update();
}

void WaveformView::SetZoom(int index) {
    if (index == model_.Viewport.Zoom || index < 0 || index > MaxWaveZoom)
        return;
    model_.Viewport.Zoom = index;
    Redraw();
}

void WaveformView::ZoomAt(int index, int x) {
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

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (buffer_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, buffer_);
}

void WaveformView::resizeEvent(QResizeEvent*) {
    Rebuild();
}
