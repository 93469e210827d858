/*
 * Paints the splash and about-box pictures on light, opaque canvases, each with a blue gradient
 * band, a bold white title, a smaller version line and a drawn remote sending signal arcs. The
 * splash covers its whole canvas with the band. The about picture fills only a top band and draws
 * an orange rule under it. Both share the font, band, title and emblem helpers and the three
 * colours, drawing in order on one painter so later shapes cover earlier ones.
 */
#include "StartPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tools {
namespace {

constexpr QSize kSplashSize(646, 303);
constexpr QSize kAboutSize(644, 220);
// The band of the about picture that holds the title; the box's texts start below it.
constexpr int kAboutBandHeight = 96;

const QColor kDeepBlue(0x0D, 0x2A, 0x4A);
const QColor kLightBlue(0x1F, 0x62, 0x98);
const QColor kSignal(0xFF, 0x9E, 0x2C);

QFont TitleFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void FillBand(QPainter& painter, const QRect& band) {
    // The gradient runs diagonally between opposite corners, so the blue lightens both across and
    // down the band.
    QLinearGradient gradient(band.topLeft(), band.bottomRight());
    gradient.setColorAt(0, kDeepBlue);
    gradient.setColorAt(1, kLightBlue);
    painter.fillRect(band, gradient);
}

// A remote seen from the front, `height` pixels tall with its top at `top`,
// sending: arcs of a signal leave its infrared window.
void DrawRemoteEmblem(QPainter& painter, QPointF top, qreal height) {
    // The body is 0.36 of the height, so a 200-pixel emblem is 72 wide with corners rounded by 24.
    const qreal width = height * 0.36;
    const QRectF body(top.x() - width / 2, top.y(), width, height);
    painter.setPen(QPen(QColor(0x08, 0x10, 0x1C), 2));
    painter.setBrush(QColor(0x2B, 0x2F, 0x36));
    painter.drawRoundedRect(body, width / 3, width / 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC6, 0x28, 0x28));
    painter.drawEllipse(QPointF(top.x(), top.y() + height * 0.12), width * 0.11, width * 0.11);
    painter.setBrush(QColor(0x8A, 0x93, 0xA0));
    // Keys are laid out as five rows of three. Column centres sit 0.27 of the width left of, on,
    // and right of the middle, and each key is 0.2 wide. Rows start at 28% of the height and step
    // by 12%, so the last ends at 82%.
    for (int row = 0; row < 5; ++row)
        for (int column = -1; column <= 1; ++column)
            painter.drawRoundedRect(QRectF(top.x() + column * width * 0.27 - width * 0.1,
                                           top.y() + height * (0.28 + row * 0.12), width * 0.2,
                                           height * 0.06),
                                    2, 2);
    painter.setBrush(Qt::NoBrush);
    for (int arc = 1; arc <= 3; ++arc) {
        painter.setPen(QPen(kSignal, 3, Qt::SolidLine, Qt::RoundCap));
        // Radii grow by 0.09 of the height: 18, 36 and 54 pixels for height 200.
        const qreal r = arc * height * 0.09;
        // Each circle is centred 4 pixels above the top. Qt angles are in sixteenths of a degree,
        // counterclockwise from three o'clock, so this draws the upward quarter from 45° to 135°.
        painter.drawArc(QRectF(top.x() - r, top.y() - r - 4, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
}

void DrawTitle(QPainter& painter, const QRect& area, const QString& title, int pixelSize) {
    painter.setFont(TitleFont(pixelSize, true));
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, title);
}

QImage Canvas(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF6, 0xF8));
    return image;
}

} // namespace

QImage DrawSplashPicture(const QString& title, const QString& version) {
    QImage image = Canvas(kSplashSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Filling the whole rect hides the canvas colour on the splash.
    FillBand(painter, image.rect());
    DrawRemoteEmblem(painter, QPointF(540, 76), 200);
    DrawTitle(painter, QRect(40, 70, 420, 70), title, 52);
    painter.setFont(TitleFont(18, false));
    painter.setPen(QColor(0xD6, 0xE4, 0xF0));
    painter.drawText(QRect(42, 140, 420, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Universal remote control setup"));
    painter.setPen(QPen(kSignal, 3));
    painter.drawLine(42, 182, 300, 182);
    painter.setFont(TitleFont(14, false));
    painter.setPen(Qt::white);
    painter.drawText(QRect(42, 250, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + version);
    return image;
}

QImage DrawAboutPicture(const QString& title, const QString& version) {
    QImage image = Canvas(kAboutSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect band(0, 0, kAboutSize.width(), kAboutBandHeight);
    FillBand(painter, band);
    // The three-pixel rule spans rows 96 to 98, directly under the band.
    painter.fillRect(QRect(0, kAboutBandHeight, kAboutSize.width(), 3), kSignal);
    DrawTitle(painter, QRect(24, 14, 400, 50), title, 36);
    painter.setFont(TitleFont(13, false));
    painter.setPen(QColor(0xD6, 0xE4, 0xF0));
    painter.drawText(QRect(26, 62, 400, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + version);
    // Top 54 plus height 140 ends at 194, so the emblem crosses from the band into the light area.
    DrawRemoteEmblem(painter, QPointF(570, 54), 140);
    return image;
}

} // namespace tools
