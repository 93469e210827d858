/*
 * Draws a remote's picture with Qt at a fixed width of 180 pixels, with a height that grows with
 * the layout rows. LayOutButtons turns the rows into button faces. DrawRemote uses it to paint the
 * buttons over the body and captions, and the same faces serve as the hot-map areas. HeightOf,
 * LayOutButtons and DrawRemote each step y the same way, 28 pixels per button row and 18 per
 * caption, so the captions, buttons and picture size all agree.
 */
#include "RemotePicture.h"

#include "RgbPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tools {

namespace {

constexpr int kWidth = 180;
constexpr int kBodyMargin = 10;
constexpr int kButtonAreaLeft = 24;
// 180 minus 2 × 24 leaves 132 pixels for the buttons.
constexpr int kButtonAreaWidth = kWidth - 2 * kButtonAreaLeft;
constexpr int kTopHeight = 64;
constexpr int kBottomHeight = 26;
constexpr int kRowHeight = 28;
constexpr int kButtonHeight = 21;
constexpr int kCaptionHeight = 18;

struct ButtonLook {
    QColor face;
    QColor text;
    bool round;
};

// Fixed labels come first, so POWER or OK is round even if it is not a key. Any other button that
// is not a key is round and orange, M1 to M9 are purple, and the rest are grey. The round flag
// also decides between a circle and a rectangle in LayOutButtons.
ButtonLook LookOf(const PictureButton& button) {
    const std::string& n = button.label;
    if (n == "POWER")
        return {QColor(0xC6, 0x28, 0x28), Qt::white, true};
    if (n == "RED")
        return {QColor(0xD3, 0x2F, 0x2F), Qt::white, false};
    if (n == "GREEN")
        return {QColor(0x38, 0x8E, 0x3C), Qt::white, false};
    if (n == "YELLOW")
        return {QColor(0xFB, 0xC0, 0x2D), Qt::black, false};
    if (n == "BLUE")
        return {QColor(0x19, 0x76, 0xD2), Qt::white, false};
    if (n == "OK")
        return {QColor(0xEC, 0xEF, 0xF1), Qt::black, true};
    if (!button.isKey)
        return {QColor(0xF5, 0x7C, 0x00), Qt::black, true};
    if (n.size() == 2 && n[0] == 'M' && n[1] >= '1' && n[1] <= '9')
        return {QColor(0x7B, 0x1F, 0xA2), Qt::white, false};
    return {QColor(0x59, 0x5F, 0x69), Qt::white, false};
}

// Example: two button rows and one caption give 64 + 26 + 2 × 28 + 18 = 164.
int HeightOf(const ModelSource& model) {
    int height = kTopHeight + kBottomHeight;
    for (const PictureRow& row : model.rows)
        height += row.caption.empty() ? kRowHeight : kCaptionHeight;
    return height;
}

QFont LabelFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// The label in the largest of a few sizes that fits the button.
void DrawLabel(QPainter& painter, const QRect& box, const QString& text, const QColor& colour) {
    int size = 10;
    // Shrinks from 10 pixels down to 5 until the text fits with 2 pixels to spare on each side. At
    // 5 it stops, even if the text is still too wide.
    while (size > 5 && QFontMetrics(LabelFont(size)).horizontalAdvance(text) > box.width() - 4)
        --size;
    painter.setFont(LabelFont(size));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

void DrawButton(QPainter& painter, const PlacedButton& placed) {
    const ButtonLook look = LookOf(placed.button);
    painter.setPen(QPen(look.face.darker(150), 1));
    painter.setBrush(look.face);
    if (placed.round)
        painter.drawEllipse(placed.face);
    else
        painter.drawRoundedRect(placed.face, 6, 6);
    // The text box reaches 2 pixels past the face on each side, which leaves more room in a narrow
    // circle.
    DrawLabel(painter, placed.face.adjusted(-2, 0, 2, 0), QString::fromStdString(placed.button.label),
              look.text);
}

void DrawBody(QPainter& painter, const ModelSource& model, int height) {
    painter.fillRect(QRect(0, 0, kWidth, height), QColor(0xF4, 0xF4, 0xF4));
    const QRectF body(kBodyMargin, 4, kWidth - 2 * kBodyMargin, height - 8);
    painter.setPen(QPen(QColor(0x10, 0x12, 0x16), 2));
    painter.setBrush(QColor(0x2B, 0x2F, 0x36));
    painter.drawRoundedRect(body, 26, 26);
    // The infrared window and the name plate.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5A, 0x10, 0x18));
    painter.drawRoundedRect(QRectF(kWidth / 2.0 - 18, 10, 36, 10), 5, 5);
    painter.setFont(LabelFont(11));
    painter.setPen(QColor(0xE0, 0xE4, 0xEA));
    painter.drawText(QRect(kBodyMargin, 26, kWidth - 2 * kBodyMargin, 18), Qt::AlignCenter,
                     QString::fromStdString(model.record.Name));
    painter.setPen(QPen(QColor(0x44, 0x4A, 0x54), 1));
    painter.drawLine(kButtonAreaLeft, kTopHeight - 12, kWidth - kButtonAreaLeft, kTopHeight - 12);
}

} // namespace

std::vector<PlacedButton> LayOutButtons(const ModelSource& model) {
    std::vector<PlacedButton> placed;
    int y = kTopHeight;
    for (const PictureRow& row : model.rows) {
        if (!row.caption.empty()) {
            y += kCaptionHeight;
            continue;
        }
        // Integer division splits the row evenly: with 4 buttons a cell is 132 / 4 = 33, and each
        // box is 27 wide starting at 24 + 33i + 3.
        const int cell = kButtonAreaWidth / static_cast<int>(row.buttons.size());
        for (std::size_t i = 0; i < row.buttons.size(); ++i) {
            if (row.buttons[i].label.empty())
                continue;
            const QRect box(kButtonAreaLeft + static_cast<int>(i) * cell + 3,
                            y + (kRowHeight - kButtonHeight) / 2, cell - 6, kButtonHeight);
            const bool round = LookOf(row.buttons[i]).round;
            QRect face = box;
            if (round) {
                // A round button becomes a square of the smaller side, so a 27×21 box gives a
                // 21-pixel circle centred across the box and aligned to its top.
                const int d = std::min(box.width(), box.height());
                face = QRect(box.center().x() - d / 2, box.top(), d, d);
            }
            placed.push_back({row.buttons[i], face, round});
        }
        y += kRowHeight;
    }
    return placed;
}

QSize PictureSize(const ModelSource& model) {
    return {kWidth, HeightOf(model)};
}

platform::RgbImage DrawRemote(const ModelSource& model) {
    const int height = HeightOf(model);
    QImage image(kWidth, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawBody(painter, model, height);

    // Captions are drawn here, stepping y as LayOutButtons does. The buttons are then drawn over
    // everything.
    int y = kTopHeight;
    for (const PictureRow& row : model.rows) {
        if (!row.caption.empty())
            DrawLabel(painter, QRect(kButtonAreaLeft, y, kButtonAreaWidth, kCaptionHeight),
                      QString::fromStdString(row.caption), QColor(0xB0, 0xB8, 0xC4));
        y += row.caption.empty() ? kRowHeight : kCaptionHeight;
    }
    for (const PlacedButton& placed : LayOutButtons(model))
        DrawButton(painter, placed);
    // Ends painting before the image is converted.
    painter.end();
    return RgbPicture(image);
}

} // namespace tools
