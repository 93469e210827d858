// Draws the program's small images from icons.txt into PNG files, which the
// program builds in as resources.
//   gen_icons <icons.txt> <output folder>

#include "SourceLines.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <iostream>
#include <map>

namespace {

// All drawing coordinates below assume this 32 by 32 pixel canvas.
constexpr int kSize = 32;

// The plug picture also serves for "unplugged", where a red diagonal is drawn over the finished
// plug.
void Plug(QPainter& p, const QColor& c, bool crossed) {
    // darker(130) divides the colour's brightness by 1.3 for the outline.
    p.setPen(QPen(c.darker(130), 1.5));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(9, 12, 14, 14), 2, 2); // body
    p.setBrush(QColor(0xB0, 0xB0, 0xB0));
    p.drawRect(QRectF(11.5, 4, 9, 8)); // metal head
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13.5, 6, 2, 2));
    p.drawRect(QRectF(16.5, 6, 2, 2));
    p.setPen(QPen(c.darker(130), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 26), QPointF(16, 30)); // cable
    if (crossed) {
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(27, 27));
    }
}

// The paper-out sheet is drawn after the body, so it covers the body's lower part; the two lines
// on it stand for print.
void Printer(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper in
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10)); // paper out
    p.setPen(QPen(c, 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
}

// A rounded body, one red round button at the top, and a 3-by-2 grid of 3-pixel keys at a 5-pixel
// pitch.
void Remote(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(9, 2, 14, 28), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x39, 0x35));
    p.drawEllipse(QPointF(16, 7), 2.5, 2.5);
    p.setBrush(QColor(0xEC, 0xEF, 0xF1));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(12 + col * 5, 13 + row * 5, 3, 3));
}

// The outline has 16 points, one every pi/8 radians, alternating between radius 14 (even i, tooth
// tips) and 10.5 (odd i, gaps), around the centre (16,16).
void Gear(QPainter& p, const QColor& c) {
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        const double r = i % 2 == 0 ? 14.0 : 10.5;
        const QPointF point(16 + r * std::cos(a), 16 + r * std::sin(a));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(16, 16), 4.5, 4.5);
    // With odd-even filling, the ellipse added to the same path becomes a hole in the gear.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPath(gear);
}

void Refresh(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree. This arc starts at 60 degrees and spans 280,
    // leaving an 80-degree gap near the top right, where the arrowhead polygon sits.
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF head[] = {{21, 2}, {27, 9}, {18, 11}};
    p.drawPolygon(head, 3);
}

// A filled circle with the glyph in bold white, centred in the same square; it is used for "?",
// "i" and every "sign-" drawing.
void Sign(QPainter& p, const QColor& c, const QString& glyph) {
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, glyph);
}

void Door(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(c);
    p.drawRect(QRectF(5, 3, 14, 26));
    p.setBrush(QColor(0xFB, 0xC0, 0x2D));
    p.drawEllipse(QPointF(16, 17), 1.5, 1.5);
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(20, 16), QPointF(29, 16));
    p.drawLine(QPointF(25, 12), QPointF(29, 16));
    p.drawLine(QPointF(25, 20), QPointF(29, 16));
}

// Returns false for an unknown drawing name, so main can report the line. "sign-" followed by
// exactly one character draws that character, so "sign-!" draws "!".
bool Draw(QPainter& p, const std::string& drawing, const QColor& c) {
    if (drawing == "plug" || drawing == "unplugged")
        Plug(p, c, drawing == "unplugged");
    else if (drawing == "printer")
        Printer(p, c);
    else if (drawing == "remote")
        Remote(p, c);
    else if (drawing == "gear")
        Gear(p, c);
    else if (drawing == "refresh")
        Refresh(p, c);
    else if (drawing == "question")
        Sign(p, c, QStringLiteral("?"));
    else if (drawing == "info")
        Sign(p, c, QStringLiteral("i"));
    else if (drawing == "door")
        Door(p, c);
    else if (drawing.size() == 6 && drawing.starts_with("sign-"))
        Sign(p, c, QString(QLatin1Char(drawing.back())));
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_icons <icons.txt> <output folder>\n";
        return 2;
    }
    // The offscreen platform lets the generator run without a display; a platform the caller has
    // chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before QPainter draws text with fonts.
    QGuiApplication app(argc, argv);
    const auto lines = tools::ReadSourceLines(argv[1]);
    if (!lines) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // The result of mkpath is not checked; a folder that cannot be made shows up as a failed save.
    QDir().mkpath(out.path());
    for (const tools::SourceLine& line : *lines) {
        const auto words = tools::SplitWords(line.Text);
        // A colour is made only when the line has exactly three words, so words[1] is read only on
        // such lines; "#" plus RRGGBB is parsed by QColor, and anything else leaves the colour
        // invalid.
        const QColor colour = words.size() == 3 ? QColor(QString::fromStdString("#" + words[2])) : QColor();
        // The picture starts fully transparent, so everything outside the drawn shapes stays clear
        // in the PNG.
        QImage image(kSize, kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!colour.isValid() || !Draw(painter, words[1], colour)) {
            std::cerr << argv[1] << ":" << line.Number << ": not \"<file> <drawing> <RRGGBB>\"\n";
            return 1;
        }
        // Painting is ended before the save, so the image is complete when it is written.
        painter.end();
        const QString file = out.filePath(QString::fromStdString(words[0]));
        if (!image.save(file, "PNG")) {
            std::cerr << file.toStdString() << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
