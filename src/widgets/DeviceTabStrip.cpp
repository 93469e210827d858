/*
 * Paints the device pages as columns, 136 pixels wide, each with a header, a code row and two
 * information rows. DeviceTabModel holds the texts, the active page and the read-only flag. An
 * editable strip also holds one QLineEdit per page over the code row, and the strip filters its
 * events, so a press, double click or focus on an edit box activates that page. setTabCount
 * rebuilds the edit boxes, and setReadOnly takes effect only through it. The updating_ flag marks
 * text written by code, so editTextChanged raises codeChanged only for the user's typing.
 */
#include "widgets/DeviceTabStrip.h"

#include "widgets/ClassicColors.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Edit box geometry: y = 27 is one pixel below the editable header bottom of 26, so the box sits
// inside the code row.
constexpr int kEditTop = 27;
constexpr int kEditWidth = 134;
constexpr int kEditHeight = 15;

// Row and header measures of one paint.
struct StripMetrics {
    // rowHeight is six pixels more than textHeight, which leaves a margin of three pixels above
    // and below each text row.
    int rowHeight = 0;    // text height of "W" + 6
    int textHeight = 0;   // text height of "W"
    int headerBottom = 0; // 21 read-only, 26 editable
    QColor textColour;
};

void setEditBackground(QLineEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

void drawRowText(QPainter& painter, int x, int rowTop, const StripMetrics& m, const QString& text) {
    // A blank or whitespace-only text paints nothing.
    if (text.trimmed().isEmpty())
        return;
    // Centred vertically: (rowHeight - textHeight) / 2 is always 3. For example, with rowTop = 26
    // and textHeight = 13 the text starts at y = 29.
    const QRect row(x + 1, rowTop + (m.rowHeight - m.textHeight) / 2, kDeviceColumnWidth - 1, m.textHeight);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs, text);
}

// The rounded header of one page, its lower corners squared off.
void drawHeaderShape(QPainter& painter, int x, int top, int bottom, const QColor& fill) {
    painter.setBrush(fill);
    painter.drawRoundedRect(QRect(x, top, kDeviceColumnWidth, bottom - top - 1), 5, 5);
    // The fill starts 10 pixels below the top, below the radius 5 of the upper corners. It paints
    // over the rounded lower part, so only the upper corners stay round.
    painter.fillRect(QRect(x, top + 10, kDeviceColumnWidth, bottom - top - 11), fill);
}

enum class PageLook { Active, Inactive, ReadOnly };

// One column: its header with the title, its left line, and its text rows.
void paintPage(QPainter& painter, const DevicePageTexts& page, int x, PageLook look, const StripMetrics& m) {
    const bool active = look == PageLook::Active;
    const int t = m.headerBottom;
    const int h = m.rowHeight;
    // An active header starts at y = 2 and an inactive one at 6, so the active header stands 4
    // pixels higher. A read-only header starts at 1.
    const int top = active ? 2 : (look == PageLook::Inactive ? 6 : 1);
    const QFont font = painter.font();

    painter.setPen(classic::Gray());
    drawHeaderShape(painter, x, top, t, classic::ButtonFace());
    // The ButtonFace shape is drawn first and the yellow shape goes over it, so an active header
    // ends up yellow with the grey outline.
    if (active)
        drawHeaderShape(painter, x, top, t, classic::Yellow());
    if (!page.Title.trimmed().isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(active ? classic::Red() : m.textColour);
        painter.drawText(QRect(x, top, kDeviceColumnWidth, t - top),
                         Qt::AlignCenter | Qt::TextSingleLine | Qt::TextExpandTabs, page.Title);
        painter.setFont(font);
    }
    painter.setPen(classic::Gray());
    // The column's left line runs from y = 12 down to the bottom line of the third row, at 3 * h +
    // t - 1.
    painter.drawLine(x, 12, x, 3 * h + t - 1);
    if (active) {
        // PageLook::Active occurs only on an editable strip, where headerBottom is 26, so h + 26
        // is t + h. This fills both information rows yellow.
        painter.fillRect(QRect(x + 1, h + 26, kDeviceColumnWidth - 1, h), classic::Yellow());
        painter.fillRect(QRect(x + 1, 2 * h + 26, kDeviceColumnWidth - 1, h), classic::Yellow());
    }
    painter.setPen(m.textColour);
    drawRowText(painter, x, t + h, m, page.Info1);
    drawRowText(painter, x, t + 2 * h, m, page.Info2);
    // Only a read-only strip paints the code as text. An editable strip shows it in the edit box
    // that lies over this row.
    if (look == PageLook::ReadOnly)
        drawRowText(painter, x, t, m, page.Code);
}

} // namespace

DeviceTabStrip::DeviceTabStrip(QWidget* parent) : QWidget(parent) {}

void DeviceTabStrip::removeEdits() {
    // An edit box may be the one whose keystroke led here, still inside its own
    // handler: it leaves the strip at once and is deleted from the event loop.
    for (QLineEdit* edit : edits_) {
        // Disconnecting first means the hidden box can no longer send textChanged into
        // editTextChanged, and removing the filter means its events can no longer activate a page
        // while deletion is pending.
        disconnect(edit, nullptr, this, nullptr);
        edit->removeEventFilter(this);
        edit->hide();
        edit->deleteLater();
    }
    edits_.clear();
}

QLineEdit* DeviceTabStrip::createEdit(int index) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("codeEdit%1").arg(index));
    edit->setGeometry(kDeviceColumnWidth * index + 2, kEditTop, kEditWidth, kEditHeight);
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(11);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, classic::Green());
    edit->setPalette(palette);
    // Through the filter, a press, double click or focus on the box reaches eventFilter, which
    // maps it to the box's page.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &DeviceTabStrip::editTextChanged);
    edit->show();
    return edit;
}

void DeviceTabStrip::setTabCount(int count) {
    // The old boxes go before the page count changes, so edits_ never holds boxes for pages that
    // no longer exist.
    removeEdits();
    model_.SetPageCount(count);
    if (!model_.ReadOnly()) {
        for (int i = 0; i < model_.PageCount(); ++i)
            edits_.push_back(createEdit(i)); // created in page order, which is the tab order
        // The active page kept from before gets the yellow box only if it is still within the new
        // count.
        colourEdits();
    }
    updateGeometry();
    update();
}

void DeviceTabStrip::colourEdits() {
    for (std::size_t i = 0; i < edits_.size(); ++i)
        setEditBackground(edits_[i],
                          static_cast<int>(i) == model_.Active() ? classic::Yellow() : classic::ButtonFace());
}

void DeviceTabStrip::setTabActive(int value) {
    if (!model_.SetActive(value))
        return;
    update();
    colourEdits();
    // Focusing the active page's box sends it a FocusIn, which eventFilter turns into setTabActive
    // again. That nested call returns at once, because the page is already active.
    if (QLineEdit* edit = codeEdit(model_.Active())) {
        // The flag is saved and restored, not cleared afterwards, so an outer caller that has set
        // it keeps it set.
        const bool wasUpdating = updating_;
        updating_ = true;
        edit->setFocus(Qt::OtherFocusReason);
        updating_ = wasUpdating;
    }
    emit pageChanged();
}

void DeviceTabStrip::setTitle(int index, const QString& text) {
    if (model_.SetTitle(index, text))
        update();
}

void DeviceTabStrip::setInfoText(int index, const QString& text) {
    if (model_.SetInfo1(index, text))
        update();
}

void DeviceTabStrip::setInfoText2(int index, const QString& text) {
    if (model_.SetInfo2(index, text))
        update();
}

void DeviceTabStrip::setInfoTexts(const QString& info1, const QString& info2, int index) {
    // The current code, from the edit box or from the model, is passed back unchanged, so only the
    // two information texts are set.
    setTabTexts(code(index), info1, info2, index);
}

void DeviceTabStrip::setCode(int index, const QString& code) {
    if (!model_.HasPage(index))
        return;
    if (model_.ReadOnly()) {
        if (model_.SetCode(index, code))
            update();
        return;
    }
    QLineEdit* edit = codeEdit(index);
    // An unchanged text is not written again, so the edit box keeps its cursor and selection.
    if (edit == nullptr || edit->text() == code)
        return;
    const bool wasUpdating = updating_;
    updating_ = true;
    edit->setText(code);
    updating_ = wasUpdating;
}

void DeviceTabStrip::setTabTexts(const QString& code, const QString& info1, const QString& info2, int index) {
    if (!model_.HasPage(index))
        return;
    bool changed = false;
    if (model_.ReadOnly())
        changed = model_.SetCode(index, code);
    else
        setCode(index, code);
    // The setter comes before || so that it always runs. With changed first, a true value would
    // skip the call.
    changed = model_.SetInfo1(index, info1) || changed;
    changed = model_.SetInfo2(index, info2) || changed;
    if (changed)
        update();
}

void DeviceTabStrip::setCodeColor(int index, const QColor& color) {
    if (QLineEdit* edit = codeEdit(index)) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, color);
        edit->setPalette(palette);
    }
}

QString DeviceTabStrip::title(int index) const {
    return model_.HasPage(index) ? model_.Page(index).Title : QString();
}

QString DeviceTabStrip::code(int index) const {
    // An edit box's text takes precedence over the model. In an editable strip setCode never
    // writes the model's Code, so that stays empty.
    if (const QLineEdit* edit = codeEdit(index))
        return edit->text();
    return model_.HasPage(index) ? model_.Page(index).Code : QString();
}

QString DeviceTabStrip::infoText(int index) const {
    return model_.HasPage(index) ? model_.Page(index).Info1 : QString();
}

QString DeviceTabStrip::infoText2(int index) const {
    return model_.HasPage(index) ? model_.Page(index).Info2 : QString();
}

QLineEdit* DeviceTabStrip::codeEdit(int index) const {
    if (index < 0 || index >= static_cast<int>(edits_.size()))
        return nullptr;
    return edits_[static_cast<std::size_t>(index)];
}

int DeviceTabStrip::editIndex(QObject* object) const {
    for (std::size_t i = 0; i < edits_.size(); ++i)
        if (edits_[i] == object)
            return static_cast<int>(i);
    return -1;
}

void DeviceTabStrip::editTextChanged() {
    if (updating_)
        return;
    // The signal carries the active page's text, not necessarily the text of the box that changed.
    // A press or focus on a box makes its page active first.
    const QLineEdit* active = codeEdit(model_.Active());
    emit codeChanged(active != nullptr ? active->text() : QString(), model_.Active());
}

bool DeviceTabStrip::eventFilter(QObject* watched, QEvent* event) {
    const int index = editIndex(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // clicked goes out before the page changes, so its receivers still see the previous active
        // page.
        emit clicked();
        setTabActive(index);
        break;
    case QEvent::MouseButtonDblClick: // the second press of a double click
        emit clicked();
        setTabActive(index);
        emit doubleClicked();
        break;
    case QEvent::FocusIn:
        setTabActive(index);
        break;
    default:
        break;
    }
    // Returning false lets the edit box handle the event itself as well: it still takes the
    // cursor, the selection and the focus.
    return false;
}

void DeviceTabStrip::mousePressEvent(QMouseEvent* event) {
    const int page = model_.PageAtX(event->position().toPoint().x());
    if (page >= 0)
        setTabActive(page);
    // Accepted even when PageAtX finds no page, so the press never reaches the parent widget.
    event->accept();
}

QRect DeviceTabStrip::pageRect(int index) const {
    if (!model_.HasPage(index))
        return {};
    // Columns start at x = 1, as in paintEvent, and take the full height of the strip.
    return {1 + index * kDeviceColumnWidth, 0, kDeviceColumnWidth, height()};
}

QSize DeviceTabStrip::sizeHint() const {
    const int rowHeight = fontMetrics().height() + 6;
    const int headerBottom = model_.ReadOnly() ? 21 : 26;
    // For example, with a text height of 13 the rows are 19 high. Two editable pages then ask for
    // 2 * 136 + 3 = 275 by 3 * 19 + 26 + 1 = 84, which leaves room for the last horizontal line at
    // 25 + 57 = 82.
    return {model_.PageCount() * kDeviceColumnWidth + 3, 3 * rowHeight + headerBottom + 1};
}

void DeviceTabStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool editable = !model_.ReadOnly();
    StripMetrics m;
    m.textHeight = fontMetrics().height();
    m.rowHeight = m.textHeight + 6;
    m.headerBottom = editable ? 26 : 21;
    m.textColour = palette().color(QPalette::WindowText);

    painter.fillRect(rect(), classic::ButtonFace());
    int x = 1;
    // x advances by one column per page, so after the loop it lies on the right edge of the last
    // column, where the closing line is drawn.
    for (int i = 0; i < model_.PageCount(); ++i, x += kDeviceColumnWidth) {
        const PageLook look =
            !editable ? PageLook::ReadOnly : (i == model_.Active() ? PageLook::Active : PageLook::Inactive);
        paintPage(painter, model_.Page(i), x, look, m);
    }

    const int t = m.headerBottom;
    const int h = m.rowHeight;
    painter.setPen(classic::Gray());
    painter.drawLine(x, 16, x, 3 * h + t - 1);
    const int right = model_.PageCount() * kDeviceColumnWidth + 1;
    // Four horizontal lines: the header bottom and the bottom of each of the three rows, at t - 1
    // + k * h.
    for (int k = 0; k <= 3; ++k)
        painter.drawLine(1, t - 1 + k * h, right - 1, t - 1 + k * h);
}
