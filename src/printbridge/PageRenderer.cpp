/*
 * Paints prepared report pages with a QPainter at a scale of device pixels per page unit.
 * RenderPage saves the painter, turns on antialiasing, draws each memo (fill, then picture or
 * fitted text, then frame) and then each line. Each drawing routine undoes its own state changes
 * with save and restore or by switching clipping off. Page-unit boxes become device rectangles
 * through DeviceRect, which rounds both edges half to even, and RenderPageImage paints onto a
 * white image of capped size.
 */
#include "printbridge/PageRenderer.h"

#include "platform/Numeric.h"

#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPen>

namespace {

// Space between a memo view's edges and its text, in page units.
constexpr double kTextGap = 2;

// Rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
int ToDevice(double units, double scale) {
    return static_cast<int>(platform::RoundHalfEvenToInt64(units * scale));
}

// The font at `scale`: point sizes count 72 to the inch of the page, whatever
// resolution the device reports.
QFont DeviceFont(const TextFont& font, const QPaintDevice* device, double scale) {
    QFont out(font.Family);
    // A device without a positive logical dpi is taken as 96.
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    // Point size times units per inch times scale over the device's dpi: at scale 1 on a device
    // whose dpi equals kUnitsPerInch the size stays as it is.
    out.setPointSizeF(font.PointSize * kUnitsPerInch * scale / dpi);
    out.setBold(font.Bold);
    out.setItalic(font.Italic);
    out.setUnderline(font.Underline);
    return out;
}

int TextFlags(const MemoView& memo) {
    // Indexed by HorizontalAlign and VerticalAlign.
    constexpr int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    constexpr int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return Qt::TextWordWrap | horizontal[static_cast<int>(memo.HAlign)] |
           vertical[static_cast<int>(memo.VAlign)];
}

bool Fits(QPainter& painter, const QRect& box, int flags, const QString& text) {
    const QRectF needed = painter.boundingRect(QRectF(box), flags, text);
    // Half a pixel of slack absorbs rounding between the fractional bounding box and the integer
    // box.
    return needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5;
}

// Sets the largest font, from the memo's own down to a quarter of it, at which
// the text fits `box`; the flags to draw it with.
int FitText(QPainter& painter, const QFont& font, const QRect& box, int flags, const QString& text) {
    // Factors run 1, 0.9, 0.81 and so on to 0.9^13 (about 0.254); the next, about 0.229, is below
    // a quarter, so at most 14 sizes are tried.
    constexpr double kStep = 0.9;
    constexpr double kSmallest = 0.25;
    QFont sized = font;
    double factor = 1;
    for (;;) {
        // Each size comes from the memo's own font times the factor; the painter keeps the last
        // size tried, which DrawText then draws with, the smallest one included when nothing fits.
        sized.setPointSizeF(font.pointSizeF() * factor);
        painter.setFont(sized);
        if (Fits(painter, box, flags, text))
            return flags;
        if (factor * kStep < kSmallest)
            break;
        factor *= kStep;
    }
    // A word too long for the box even so is broken where it must.
    return (flags & ~Qt::TextWordWrap) | Qt::TextWrapAnywhere;
}

void DrawText(QPainter& painter, const MemoView& memo, const QRect& view, double scale) {
    // The gap is scaled, then taken off all four sides; a view narrower or lower than twice the
    // gap gives an empty box and no text.
    const int gap = ToDevice(kTextGap, scale);
    const QRect box = view.adjusted(gap, gap, -gap, -gap);
    const QString text = memo.Lines.join(u'\n');
    if (text.isEmpty() || box.isEmpty())
        return;
    // Clipped to the view rather than the inner box, so glyphs may run into the gap but not past
    // the view's edges.
    painter.setClipRect(view);
    const int flags =
        FitText(painter, DeviceFont(memo.Font, painter.device(), scale), box, TextFlags(memo), text);
    painter.setPen(memo.Font.Color);
    painter.drawText(box, flags, text);
    painter.setClipping(false);
}

QPen LinePen(const QColor& color, double width, double scale) {
    QPen pen(color, width * scale);
    // Square caps extend each line by half the pen width past its ends, so frame sides meet at the
    // corners without notches.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void DrawFrame(QPainter& painter, const MemoFrame& frame, const QRect& view, double scale) {
    // Sides is a bit mask; no sides or a width of zero or less draws nothing.
    if (frame.Sides == 0 || frame.Width <= 0)
        return;
    painter.setPen(LinePen(frame.Color, frame.Width, scale));
    // Sides run along x + width and y + height for right and bottom, so the pen straddles the
    // view's outer edges.
    const double left = view.x(), top = view.y();
    const double right = left + view.width(), bottom = top + view.height();
    if (frame.Sides & kFrameLeft)
        painter.drawLine(QLineF(left, top, left, bottom));
    if (frame.Sides & kFrameTop)
        painter.drawLine(QLineF(left, top, right, top));
    if (frame.Sides & kFrameRight)
        painter.drawLine(QLineF(right, top, right, bottom));
    if (frame.Sides & kFrameBottom)
        painter.drawLine(QLineF(left, bottom, right, bottom));
}

} // namespace

QRect DeviceRect(int left, int top, int width, int height, double scale) {
    // Both edges are rounded rather than the width, so boxes sharing an edge in page units share
    // it on the device: left 1, width 1 at scale 1.5 gives x 2 (1.5 rounds to 2) and right 3,
    // width 1.
    const int x = ToDevice(left, scale), y = ToDevice(top, scale);
    return QRect(x, y, ToDevice(double(left) + width, scale) - x, ToDevice(double(top) + height, scale) - y);
}

QRect PlacePicture(const QRect& view, QSize picture, bool centre) {
    if (picture.isEmpty())
        return {};
    // The factors that would make the picture exactly as wide, or as high, as the view; the
    // smaller one decides so it fits both ways.
    const double kx = double(view.width()) / picture.width();
    const double ky = double(view.height()) / picture.height();
    QRect target = view;
    // A 200×100 picture in a 100×100 view has kx 0.5 and ky 1, so the width stays 100 and the
    // height becomes 100 × 0.5 = 50.
    if (kx >= ky)
        target.setWidth(static_cast<int>(platform::RoundHalfEvenToInt64(picture.width() * ky)));
    else
        target.setHeight(static_cast<int>(platform::RoundHalfEvenToInt64(picture.height() * kx)));
    if (centre)
        target.translate((view.width() - target.width()) / 2, (view.height() - target.height()) / 2);
    return target;
}

QRect PictureTarget(const QRect& view, QSize picture, double scale, bool centre) {
    // A picture pixel counts as a page unit, so its own device size is its pixel size times scale.
    const QSize own(ToDevice(picture.width(), scale), ToDevice(picture.height(), scale));
    // An own size that rounds to nothing is also handed to PlacePicture.
    if (own.isEmpty() || own.width() > view.width() || own.height() > view.height())
        return PlacePicture(view, picture, centre);
    QRect target(view.topLeft(), own);
    if (centre)
        target.translate((view.width() - own.width()) / 2, (view.height() - own.height()) / 2);
    return target;
}

void DrawPicture(QPainter& painter, const MemoView& memo, const QRect& view, double scale) {
    const QImage& image = memo.Picture.Image;
    if (image.isNull() || view.isEmpty())
        return;
    // The centring flag is a bit of Flags; any set bit of the mask gives true.
    const QRect target = PictureTarget(view, image.size(), scale, memo.Flags & kMemoCentrePicture);
    // Scaled in premultiplied form, so that transparent pixels lend their
    // colour to no edge.
    if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied)
        painter.drawImage(target, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    else
        painter.drawImage(target, image);
}

void DrawMemo(QPainter& painter, const MemoView& memo, double scale) {
    const QRect view = DeviceRect(memo.Left, memo.Top, memo.Width, memo.Height, scale);
    painter.save();
    // Fill is optional; without it whatever lies below shows through.
    if (memo.Fill)
        painter.fillRect(view, *memo.Fill);
    // A picture of kind None or without bytes counts as empty, so the view shows its text; a
    // metafile with bytes takes the picture branch and, its image being null, draws nothing.
    if (memo.Picture.IsEmpty())
        DrawText(painter, memo, view, scale);
    else
        DrawPicture(painter, memo, view, scale);
    // The frame comes last so it lies over fill, picture and text.
    DrawFrame(painter, memo.Frame, view, scale);
    painter.restore();
}

void DrawLineShape(QPainter& painter, const LineShape& line, double scale) {
    if (line.Width <= 0)
        return;
    painter.save();
    painter.setPen(LinePen(line.Color, line.Width, scale));
    // Line ends are scaled without rounding, unlike memo boxes.
    painter.drawLine(QLineF(line.X1 * scale, line.Y1 * scale, line.X2 * scale, line.Y2 * scale));
    painter.restore();
}

void RenderPage(QPainter& painter, const ReportPage& page, double scale) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Memos first, so every line lies on top of all memo contents.
    for (const MemoView& memo : page.Memos)
        DrawMemo(painter, memo, scale);
    for (const LineShape& line : page.Lines)
        DrawLineShape(painter, line, scale);
    painter.restore();
}

QImage RenderPageImage(const ReportPage& page, double scale) {
    const QRect paper = DeviceRect(0, 0, page.Width, page.Height, scale);
    // The cap is 2^26 = 67,108,864 pixels; the product is taken in 64 bits so large pages cannot
    // overflow int.
    if (paper.isEmpty() || qint64(paper.width()) * paper.height() > (qint64(1) << 26))
        return {};
    QImage image(paper.size(), QImage::Format_RGB32);
    // Allocation can still fail, and the null image is then returned unpainted.
    if (image.isNull())
        return image;
    // RGB32 has no alpha, so the white fill is the paper under every memo.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, page, scale);
    return image;
}
