/*
 * Exercises TextTabStrip with four captions: the scroll buttons shown on overflow, the tab width
 * sum, the changed signal, and which presses reach the parent widget. The helper captionWidth
 * repeats the strip's width rule for one tab, text advance plus 12, so the tests can size the
 * strip and predict tabsWidth.
 */
#include "widgets/TextTabStrip.h"
#include "widgets/ClassicColors.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the presses that the strip passes on to its parent.
struct PressCounter : QObject {
    int presses = 0;
    // Counts presses that arrive at the parent and returns false, so each event still goes on to
    // be handled.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

const QStringList kCaptions{"Factory", "My Database", "Share", "History"};

} // namespace

class TextTabStripTest : public QObject {
    Q_OBJECT

    static int captionWidth(const TextTabStrip& strip, const QString& caption) {
        return strip.fontMetrics().horizontalAdvance(caption) + 12;
    }

    static QPoint centre(const QRect& r) { return r.center(); }

private slots:
    void scrollButtonsAppearOnOverflowAndStopAtBothEnds() {
        TextTabStrip strip;
        strip.setTabs(kCaptions);
        // Room for one tab and 60 pixels more is too little for all four, so the scroll buttons
        // appear.
        strip.resize(captionWidth(strip, "Factory") + 60, 23);
        QVERIFY(strip.isScrolling());
        QSignalSpy changes(&strip, &TextTabStrip::changed);

        // Scrolling left at the first tab stays at 0.
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.leftButtonRect()));
        QCOMPARE(strip.firstShownTab(), 0);
        // Five right clicks stop at the last tab, index 3. Scrolling never changes the chosen tab
        // and never emits changed.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.rightButtonRect()));
        QCOMPARE(strip.firstShownTab(), 3);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.leftButtonRect()));
        QCOMPARE(strip.firstShownTab(), 2);
        QCOMPARE(strip.tabIndex(), 0);
        QCOMPARE(changes.count(), 0);

        strip.resize(1000, 23); // everything fits: no buttons, first tab first
        QVERIFY(!strip.isScrolling());
        QCOMPARE(strip.firstShownTab(), 0);
    }

    void tabsWidthCountsFromTheFirstShownTab() {
        TextTabStrip strip;
        strip.setTabs(kCaptions);
        strip.resize(150, 23);
        // The sum starts from 3 pixels that tabsWidth adds beyond the captions, which is also its
        // whole value with no tabs.
        int all = 3;
        for (const QString& caption : kCaptions)
            all += captionWidth(strip, caption);
        QCOMPARE(strip.tabsWidth(), all);

        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.rightButtonRect()));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.rightButtonRect()));
        // After two right clicks the first shown tab is 2, so only "Share" and "History" count.
        QCOMPARE(strip.tabsWidth(), captionWidth(strip, "Share") + captionWidth(strip, "History") + 3);

        strip.setTabs({});
        QCOMPARE(strip.tabsWidth(), 3);
    }

    void tabIndexChangesOnlyToNewValues() {
        TextTabStrip strip;
        strip.setTabs(kCaptions);
        strip.resize(427, 23);
        QSignalSpy changes(&strip, &TextTabStrip::changed);

        // Setting the index it already has emits nothing; clicking the chosen tab again doesn't
        // either.
        strip.setTabIndex(0);
        QCOMPARE(changes.count(), 0);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.tabRect(2)));
        QCOMPARE(strip.tabIndex(), 2);
        QCOMPARE(changes.count(), 1);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centre(strip.tabRect(2)));
        QCOMPARE(changes.count(), 1);
    }

    void clickBeyondTheTabsReachesTheParentOnly() {
        QWidget parent;
        TextTabStrip* strip = new TextTabStrip(&parent);
        strip->setTabs(kCaptions);
        strip->setGeometry(0, 0, 427, 23);
        PressCounter counter;
        parent.installEventFilter(&counter);
        QSignalSpy changes(strip, &TextTabStrip::changed);

        // x = 420 is past the last tab: the press changes nothing on the strip and reaches the
        // parent's filter.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(420, 12));
        QCOMPARE(strip->tabIndex(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(counter.presses, 1);

        // Scroll buttons keep their presses.
        strip->resize(120, 23);
        // A press on a scroll button is handled by the strip and never reaches the parent.
        QTest::mouseClick(strip, Qt::LeftButton, {}, centre(strip->rightButtonRect()));
        QCOMPARE(counter.presses, 1);
    }

    void activeTabIsFilledWithTheActiveColour() {
        TextTabStrip strip;
        strip.setTabs(kCaptions);
        strip.resize(427, 23);
        strip.setActiveColor(classic::Aqua());
        strip.setTabIndex(1);
        const QImage image = strip.grab().toImage();
        const QRect active = strip.tabRect(1);
        const QRect other = strip.tabRect(2);
        // Row 8, one pixel inside each tab, shows its fill; the tab's left edge itself is a gray
        // line.
        QCOMPARE(image.pixelColor(active.left() + 1, 8), classic::Aqua());
        QCOMPARE(image.pixelColor(other.left() + 1, 8), QColor(0xC6, 0xC2, 0xBB));
        QCOMPARE(image.pixelColor(other.left(), 8), classic::Gray());
    }
};

QTEST_MAIN(TextTabStripTest)
#include "TextTabStripTest.moc"
