// Draws the pictures of the learning search into the data folder:
//   usblearning.jpg  the original handset pointed at a USB remote on its cable
//   irlearning.jpg   the original handset pointed at the infrared learning device
//   gen_learning_pictures <output folder>

#include "RgbPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <iostream>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

// A handset lying across the picture, its infrared window at `window` facing right.
void DrawHandset(QPainter& p, QPointF window, const QColor& body) {
    const QRectF shape(window.x() - 92, window.y() - 17, 92, 34);
    QLinearGradient face(shape.topLeft(), shape.bottomLeft());
    face.setColorAt(0, body.lighter(140));
    face.setColorAt(1, body);
    p.setPen(QPen(body.darker(160), 1.5));
    p.setBrush(face);
    p.drawRoundedRect(shape, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 2; ++row)
            p.drawEllipse(QPointF(shape.left() + 16 + column * 17, shape.top() + 11 + row * 12), 4, 4);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(window.x() - 6, window.y() - 8, 6, 16), 2, 2);
}

// Arcs of the infrared light from `from` towards the right.
void DrawLight(QPainter& p, QPointF from) {
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28, 255 - 50 * i), 2.5, Qt::SolidLine, Qt::RoundCap));
        const double r = 9.0 * i;
        p.drawArc(QRectF(from.x() - r, from.y() - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
}

// A cable from `from` down to a USB plug at the bottom of the picture.
void DrawCable(QPainter& p, QPointF from) {
    QPainterPath cable(from);
    cable.cubicTo(from + QPointF(0, 30), QPointF(from.x() - 40, kHeight - 40),
                  QPointF(from.x() - 40, kHeight - 20));
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1));
    p.setBrush(QColor(0x90, 0xA4, 0xAE));
    p.drawRect(QRectF(from.x() - 47, kHeight - 20, 14, 16));
}

// The handset at the height of the receiver's window, its light, the
// receiver's body in its colours and its cable; `details` adds what tells the
// receivers apart.
QImage DrawScene(const QRectF& receiver, const QLinearGradient& face, const QColor& edge, double windowY,
                 const std::function<void(QPainter&)>& details) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawHandset(p, QPointF(100, windowY), QColor(0x42, 0x42, 0x42));
    DrawLight(p, QPointF(104, windowY));
    p.setPen(QPen(edge, 1.5));
    p.setBrush(face);
    p.drawRoundedRect(receiver, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(receiver.left(), windowY - 8, 6, 16), 2, 2);
    details(p);
    DrawCable(p, QPointF(receiver.center().x(), receiver.bottom()));
    return image;
}

// The USB remote stands on its end, its window facing the handset.
QImage DrawUsbLearning() {
    const QRectF remote(140, 18, 34, 92);
    QLinearGradient face(remote.topLeft(), remote.topRight());
    face.setColorAt(0, QColor(0x90, 0xA4, 0xAE));
    face.setColorAt(1, QColor(0x45, 0x5A, 0x64));
    return DrawScene(remote, face, QColor(0x26, 0x32, 0x38), 45, [&](QPainter& p) {
        p.setBrush(QColor(0xEC, 0xEF, 0xF1));
        for (int row = 0; row < 4; ++row)
            p.drawEllipse(QPointF(remote.center().x() + 3, 62 + row * 11), 4, 4);
    });
}

// The learning device: a small box with its receiver window and a lamp.
QImage DrawIrLearning() {
    const QRectF box(138, 38, 48, 44);
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, QColor(0xEC, 0xEF, 0xF1));
    face.setColorAt(1, QColor(0xB0, 0xBE, 0xC5));
    return DrawScene(box, face, QColor(0x45, 0x5A, 0x64), 60, [&](QPainter& p) {
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        p.drawEllipse(QPointF(box.right() - 10, box.top() + 10), 3.5, 3.5);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_learning_pictures <output folder>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::cerr << argv[1] << ": cannot be made\n";
        return 1;
    }
    const bool written =
        tools::WriteJpegPicture(DrawUsbLearning(), out.filePath(QStringLiteral("usblearning.jpg"))) &&
        tools::WriteJpegPicture(DrawIrLearning(), out.filePath(QStringLiteral("irlearning.jpg")));
    return written ? 0 : 1;
}
