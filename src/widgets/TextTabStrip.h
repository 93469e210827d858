#pragma once

#include "widgets/TabStripLayout.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

// A one-row strip of text tabs that the control paints itself, in a sunken panel,
// with two small scroll buttons at its right end when the tabs do not fit. The
// captions come from the owner.
class TextTabStrip : public QWidget {
    Q_OBJECT

public:
    explicit TextTabStrip(QWidget* parent = nullptr);

    const QStringList& tabs() const { return tabs_; }
    void setTabs(const QStringList& tabs);

    int tabIndex() const { return tabIndex_; }
    // A new value is stored and raises changed(); the current value changes nothing.
    void setTabIndex(int index);

    QColor activeColor() const { return activeColor_; }
    void setActiveColor(const QColor& color);

    // The width the tabs from the first shown one on need, plus 3 (3 without tabs);
    // measured anew in the control's font.
    int tabsWidth();

    // The scroll state and the places of the scroll buttons and of a shown tab (empty
    // when the tab is not shown), measured anew.
    bool isScrolling() { return measured().Scrolling(); }
    int firstShownTab() { return measured().FirstShown(); }
    QRect leftButtonRect() { return measured().LeftButton(); }
    QRect rightButtonRect() { return measured().RightButton(); }
    QRect tabRect(int index);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    const TabStripLayout& measured();
    int tabBottom() const; // the bottom of the panel inside its two bevels
    void paintBackground(QPainter& painter, int bottom, int tabsEnd);
    void paintTabs(QPainter& painter, int bottom);
    void paintScrollButtons(QPainter& painter);

    QStringList tabs_;
    int tabIndex_ = 0;
    QColor activeColor_;
    TabStripLayout layout_;
    bool leftPressed_ = false;
    bool rightPressed_ = false;
};
