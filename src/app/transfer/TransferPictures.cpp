/*
 * Paints the dialog's pictures with QPainter into transparent antialiased ARGB images of fixed
 * pixel size. DrawTransferPicture always draws the same upright remote and a USB plug, moves the
 * plug against the remote for every state except DeviceAbsent, and adds one mark for the state.
 * DrawAdapterPicture reuses DrawRemote turned on its side over a drawn adapter.
 */
#include "app/transfer/TransferPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// Shared colours: kAbsent is used for both the cross and the warning sign, and kPresent for both
// the check and the adapter lamp.
const QColor kCase(70, 74, 82);
const QColor kButton(200, 204, 210);
const QColor kCable(40, 40, 40);
const QColor kAbsent(200, 30, 30);
const QColor kPresent(30, 150, 60);
const QColor kSignal(30, 100, 200);

// A remote standing upright with rows of buttons, its top left at `x`, `y`.
void DrawRemote(QPainter& p, qreal x, qreal y, qreal width, qreal height) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kCase);
    p.drawRoundedRect(QRectF(x, y, width, height), width / 4, width / 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 60));
    p.drawEllipse(QPointF(x + width / 2, y + width / 2), width / 8, width / 8);
    p.setBrush(kButton);
    const qreal step = width / 3;
    // Rows begin one width below the top and stop before a button would reach the bottom rounding.
    // For 20 x 56 at y 4, the step is about 6.7 and rows fall at 24, 30.7, 37.3, 44 and 50.7,
    // giving five rows of two buttons.
    for (qreal row = y + width; row + step / 2 < y + height - width / 4; row += step)
        for (int column = 0; column < 2; ++column)
            p.drawEllipse(QPointF(x + step * (column + 1), row), step / 4, step / 4);
}

// A USB plug pointing left with its cable leaving to the right.
void DrawPlug(QPainter& p, QPointF tip) {
    p.setPen(QPen(kCable, 3, Qt::SolidLine, Qt::RoundCap));
    // The cable starts at the plug body's right end, 14 pixels right of the tip, and runs down to
    // the right.
    p.drawLine(tip + QPointF(14, 0), tip + QPointF(26, 8));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(160, 164, 170));
    // A 6-pixel metal tip, followed by the 8 x 8 plug body.
    p.drawRect(QRectF(tip.x(), tip.y() - 3, 6, 6));
    p.setBrush(kCable);
    p.drawRect(QRectF(tip.x() + 6, tip.y() - 4, 8, 8));
}

void DrawCross(QPainter& p, QPointF centre, qreal size) {
    p.setPen(QPen(kAbsent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-size, -size), centre + QPointF(size, size));
    p.drawLine(centre + QPointF(-size, size), centre + QPointF(size, -size));
}

// A red warning sign: a triangle with an exclamation mark.
void DrawWarning(QPainter& p, QPointF centre, qreal size) {
    QPainterPath triangle;
    triangle.moveTo(centre + QPointF(0, -size));
    triangle.lineTo(centre + QPointF(size, size * 3 / 4));
    triangle.lineTo(centre + QPointF(-size, size * 3 / 4));
    triangle.closeSubpath();
    p.setPen(QPen(kAbsent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 230, 230));
    p.drawPath(triangle);
    p.setPen(QPen(kAbsent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(0, -size / 2), centre + QPointF(0, size / 5));
    p.drawPoint(centre + QPointF(0, size / 2));
}

void DrawCheck(QPainter& p, QPointF centre, qreal size) {
    p.setPen(QPen(kPresent, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-size, 0));
    tick.lineTo(centre + QPointF(-size / 3, size * 2 / 3));
    tick.lineTo(centre + QPointF(size, -size * 2 / 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// Arcs of a signal going out from `origin` to the right; `shift` moves them out.
void DrawSignal(QPainter& p, QPointF origin, int shift) {
    p.setPen(QPen(kSignal, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal r = 5 + 5 * i + shift;
        // Qt angles are in sixteenths of a degree, so each arc runs from -40 to +40 degrees and
        // opens to the right. The radii are 5, 10 and 15 plus shift; Running's shift of 6 gives
        // 11, 16 and 21, so alternating with DevicePresent makes the waves seem to move outward.
        p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
}

} // namespace

QImage DrawTransferPicture(TransferPicture picture) {
    QImage image(73, 65, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The remote's right edge lies at x 26.
    DrawRemote(p, 6, 4, 20, 56);
    const bool plugged = picture != TransferPicture::DeviceAbsent;
    // A plugged tip at 26 touches the remote; an absent one at 40 leaves a 14-pixel gap.
    DrawPlug(p, plugged ? QPointF(26, 48) : QPointF(40, 48));
    switch (picture) {
    case TransferPicture::DeviceAbsent:
        DrawCross(p, QPointF(56, 20), 8);
        break;
    case TransferPicture::DevicePresent:
        DrawSignal(p, QPointF(30, 20), 0);
        break;
    case TransferPicture::Running:
        DrawSignal(p, QPointF(30, 20), 6);
        break;
    case TransferPicture::Finished:
        DrawCheck(p, QPointF(52, 20), 10);
        break;
    case TransferPicture::Failed:
        DrawWarning(p, QPointF(52, 20), 12);
        break;
    }
    return image;
}

QImage DrawAdapterPicture() {
    QImage image(210, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The adapter: a flat box with a cradle the remote lies in.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(225, 228, 232));
    p.drawRoundedRect(QRectF(10, 70, 150, 44), 8, 8);
    p.setBrush(QColor(180, 184, 190));
    p.drawRoundedRect(QRectF(22, 62, 126, 16), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kPresent);
    p.drawEllipse(QPointF(140, 98), 4, 4);
    // The remote, lying over the cradle.
    p.save();
    p.translate(30, 66);
    // After the translate, rotate(-90) maps local (x, y) to (30 + y, 66 - x). The 22 x 110 remote
    // therefore spans x 30 to 140 and y 44 to 66, lamp end on the left, with its lower edge inside
    // the cradle at 62 to 78.
    p.rotate(-90);
    DrawRemote(p, 0, 0, 22, 110);
    // Restored so that the cable and signal are drawn unrotated.
    p.restore();
    // The cable to the computer.
    p.setPen(QPen(kCable, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(160, 92);
    // The cable leaves the adapter's right side at x 160 and curves up toward the top right
    // corner.
    cable.cubicTo(185, 92, 180, 30, 200, 24);
    p.drawPath(cable);
    DrawSignal(p, QPointF(148, 50), 0);
    return image;
}

} // namespace app
