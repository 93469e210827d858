/*
 * Paints a row of text tabs inside a sunken panel and turns presses into a tab selection or a
 * scroll step. Every query, press and paint first calls measure(), which hands the caption widths
 * in the current font and the current width to layout_. layout_ keeps the first shown tab between
 * calls, so measuring again does not undo scrolling while the tabs still overflow. Painting runs
 * in layers: frame, background and base line, tab outlines, the selected tab's fill, captions, and
 * then the scroll buttons when the strip scrolls. The pressed flags only change how the buttons
 * look between press and release.
 */
#include "widgets/TextTabStrip.h"

#include "widgets/ClassicColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

const QColor kPanelFill(0xB8, 0xB4, 0xAD);
const QColor kBaseStrip(0xEF, 0xEE, 0xEB);
const QColor kTabFill(0xC6, 0xC2, 0xBB);

// One bevel of width 1 along the inside of `r`, which then narrows by one pixel.
void drawBevel(QPainter& painter, QRect& r, bool raised) {
    const QColor topLeft = raised ? classic::ButtonHighlight() : classic::ButtonShadow();
    const QColor bottomRight = raised ? classic::ButtonShadow() : classic::ButtonHighlight();
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    // Narrowing by one pixel lets a second call draw its bevel just inside this one.
    r.adjust(1, 1, -1, -1);
}

} // namespace

TextTabStrip::TextTabStrip(QWidget* parent) : QWidget(parent), activeColor_(classic::Yellow()) {}

void TextTabStrip::setTabs(const QStringList& tabs) {
    tabs_ = tabs;
    measure();
    update();
}

void TextTabStrip::setTabIndex(int index) {
    if (index == tabIndex_)
        return;
    tabIndex_ = index;
    update();
    // Only a new value reaches this line, so pressing the tab that is already selected emits
    // nothing.
    emit changed();
}

void TextTabStrip::setActiveColor(const QColor& color) {
    activeColor_ = color;
    update();
}

void TextTabStrip::measure() {
    const QFontMetrics metrics = fontMetrics();
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(tabs_.size()));
    for (const QString& caption : tabs_)
        widths.push_back(metrics.horizontalAdvance(caption) + TabStripLayout::kCaptionPadding);
    layout_.Measure(std::move(widths), width());
}

int TextTabStrip::tabsWidth() {
    measure();
    return layout_.TabsWidth();
}

const TabStripLayout& TextTabStrip::measured() {
    measure();
    return layout_;
}

QRect TextTabStrip::tabRect(int index) {
    measure();
    for (const TabStripLayout::ShownTab& tab : layout_.ShownTabs())
        if (tab.Index == index)
            return QRect(tab.Left, TabStripLayout::kTabTop, tab.Width, tabBottom() - TabStripLayout::kTabTop);
    return {};
}

int TextTabStrip::tabBottom() const {
    // Example: a control 30 pixels high gives 28, the same value paintEvent gets as frame.bottom()
    // + 1 after its two bevels narrow the frame's bottom from 29 to 27.
    return height() - 2;
}

void TextTabStrip::resizeEvent(QResizeEvent* event) {
    measure();
    QWidget::resizeEvent(event);
}

void TextTabStrip::mousePressEvent(QMouseEvent* event) {
    measure();
    const QPoint point = event->position().toPoint();
    // PressAt reports a button only while the strip scrolls; otherwise a press in that corner is
    // tested against the tabs.
    const TabStripLayout::Press press = layout_.PressAt(point);
    if (press != TabStripLayout::Press::None) {
        // A scroll button takes the press for itself.
        const bool left = press == TabStripLayout::Press::LeftButton;
        (left ? leftPressed_ : rightPressed_) = true;
        // The scroll step happens on press, and the flag keeps the button drawn sunken until
        // release.
        left ? layout_.ScrollLeft() : layout_.ScrollRight();
        update();
        event->accept();
        return;
    }
    const int tab = layout_.TabAt(point, tabBottom());
    if (tab >= 0)
        setTabIndex(tab);
    // Tab presses still reach the base handler; scroll-button presses are accepted and stop above.
    QWidget::mousePressEvent(event);
}

void TextTabStrip::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A release anywhere, even outside the button, raises a sunken scroll button again.
    if (leftPressed_ || rightPressed_) {
        leftPressed_ = rightPressed_ = false;
        update();
    }
}

void TextTabStrip::paintEvent(QPaintEvent*) {
    measure();
    QPainter painter(this);
    QRect frame = rect();
    drawBevel(painter, frame, false);
    // A sunken and then a raised bevel narrow the frame by two pixels on each side.
    drawBevel(painter, frame, true);
    const int bottom = frame.bottom() + 1;

    const std::vector<TabStripLayout::ShownTab> shown = layout_.ShownTabs();
    // The base line starts again after the last shown tab; with no tab shown it starts at
    // kTabsLeft and crosses the whole strip.
    const int tabsEnd = shown.empty() ? TabStripLayout::kTabsLeft : shown.back().Left + shown.back().Width;
    paintBackground(painter, bottom, tabsEnd);
    paintTabs(painter, bottom);
    if (layout_.Scrolling())
        paintScrollButtons(painter);
}

// The panel fill and the base line the tabs stand on: from the left edge to the
// first tab, and from the end of the shown tabs to the right edge.
void TextTabStrip::paintBackground(QPainter& painter, int bottom, int tabsEnd) {
    painter.fillRect(QRect(0, 0, width(), bottom), kPanelFill);
    painter.setPen(QPen(classic::Gray(), 1));
    // The base line lies on row bottom - 3, the row where the tab outlines end, and it is not
    // drawn under the tabs.
    painter.drawLine(0, bottom - 3, TabStripLayout::kTabsLeft - 1, bottom - 3);
    painter.drawLine(tabsEnd, bottom - 3, width() - 1, bottom - 3);
    painter.fillRect(QRect(0, bottom - 2, width(), 2), kBaseStrip);
}

void TextTabStrip::paintTabs(QPainter& painter, int bottom) {
    const std::vector<TabStripLayout::ShownTab> shown = layout_.ShownTabs();
    const int top = TabStripLayout::kTabTop;
    painter.setPen(QPen(classic::Gray(), 1));
    painter.setBrush(kTabFill);
    for (const TabStripLayout::ShownTab& tab : shown)
        painter.drawRect(QRect(tab.Left, top, tab.Width - 1, bottom - 2 - top - 1));
    painter.setBrush(Qt::NoBrush);
    for (const TabStripLayout::ShownTab& tab : shown)
        if (tab.Index == tabIndex_)
            painter.fillRect(QRect(tab.Left + 1, top + 1, tab.Width - 2, bottom - 1 - (top + 1)),
                             activeColor_);

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int textHeight = fontMetrics().height();
    // Centres the text in the band from 6 to bottom - 2; example: bottom 28 and text height 14
    // give 10 + 6 - 7 = 9.
    const int y = (bottom - 8) / 2 + 6 - textHeight / 2;
    for (const TabStripLayout::ShownTab& tab : shown)
        painter.drawText(QRect(tab.Left + 3, y, tab.Width, textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tabs_.at(tab.Index));
}

void TextTabStrip::paintScrollButtons(QPainter& painter) {
    QRect right = layout_.RightButton();
    // A pressed button is drawn sunken by passing raised as false.
    drawBevel(painter, right, !rightPressed_);
    QRect left = layout_.LeftButton();
    drawBevel(painter, left, !leftPressed_);

    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    // Corners as the inside rectangle (l, t, r, b) gives them, right and bottom excluded.
    const int rl = right.left(), rt = right.top(), rr = right.right() + 1, rb = right.bottom() + 1;
    // Example: a control 200 wide puts the right button at (180, 6)-(195, 24), its inside at left
    // 181, top 7, exclusive right 195, bottom 24, so the triangle is (183, 9), (193, 16), (183,
    // 22), pointing right.
    painter.drawPolygon(QPolygon({QPoint(rl + 2, rt + 2), QPoint(rr - 2, rt + 9), QPoint(rl + 2, rb - 2)}));
    const int ll = left.left(), lt = left.top(), lr = left.right() + 1, lb = left.bottom() + 1;
    painter.drawPolygon(QPolygon({QPoint(ll + 2, lt + 9), QPoint(lr - 2, lt + 2), QPoint(lr - 2, lb - 2)}));
    painter.setBrush(Qt::NoBrush);
}
