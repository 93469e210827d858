/*
 * Exercises DeviceTabStrip, a row of page columns 136 pixels wide, each with a title and a code
 * edit box, through its setters, signals and real mouse and key events. Setters write silently,
 * while typing in an edit box emits codeChanged with the whole text and the page. A change of
 * active page emits pageChanged once. Edit boxes are replaced on each setTabCount and deleted
 * later, which the cases observe through QPointer and the deferred-delete queue.
 */
#include "widgets/DeviceTabStrip.h"
#include "widgets/ClassicColors.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class DeviceTabStripTest : public QObject {
    Q_OBJECT

    static void makePages(DeviceTabStrip& strip, int count, int active = 0) {
        // The count is set before the active page because setTabActive clamps to the current
        // count.
        strip.setTabCount(count);
        strip.setTabActive(active);
        strip.resize(strip.sizeHint());
    }

    static QColor editBackground(const DeviceTabStrip& strip, int page) {
        // The Base role of the edit's palette carries the colour that marks the active page.
        return strip.codeEdit(page)->palette().color(QPalette::Base);
    }

private slots:
    void setCodeIsSilentWhileTypingReportsTheActivePage() {
        DeviceTabStrip strip;
        makePages(strip, 3, 1);
        QSignalSpy changes(&strip, &DeviceTabStrip::codeChanged);

        // Neither setCode nor setTabTexts emits; the latter writes the code of page 2.
        strip.setCode(1, "123");
        strip.setTabTexts("456", "Brand", "Model", 2);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(strip.code(1), QString("123"));
        QCOMPARE(strip.code(2), QString("456"));

        // Each keystroke emits once with the whole text: typing 4 and then 5 after 123 ends at
        // 12345 on page 1.
        QTest::keyClicks(strip.codeEdit(1), "45");
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().at(0).toString(), QString("12345"));
        QCOMPARE(changes.last().at(1).toInt(), 1);
    }

    void activePageIsClampedAndReportedOnce() {
        DeviceTabStrip strip;
        makePages(strip, 3);
        QSignalSpy pages(&strip, &DeviceTabStrip::pageChanged);

        // 9 is past the last of three pages and is clamped to 2; choosing 2 again doesn't emit.
        strip.setTabActive(9);
        QCOMPARE(strip.tabActive(), 2);
        QCOMPARE(pages.count(), 1);
        strip.setTabActive(2);
        QCOMPARE(pages.count(), 1);
        // Only the active page's edit box is yellow; the others keep the button face colour.
        QCOMPARE(editBackground(strip, 2), classic::Yellow());
        QCOMPARE(editBackground(strip, 0), classic::ButtonFace());
    }

    void pressOnTheStripChoosesTheColumnUnderIt() {
        DeviceTabStrip strip;
        makePages(strip, 3);
        QSignalSpy pages(&strip, &DeviceTabStrip::pageChanged);

        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(300, 10)); // (300 - 4) div 136 = 2
        QCOMPARE(strip.tabActive(), 2);
        // (140 - 4) div 136 = 1.
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(140, 10));
        QCOMPARE(strip.tabActive(), 1);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(3, 10)); // left of the first column
        QCOMPARE(strip.tabActive(), 1);
        // Only the two clicks that changed the page emitted.
        QCOMPARE(pages.count(), 2);
    }

    void singlePageIsChosenOnlyThroughItsEditBox() {
        DeviceTabStrip strip;
        // With one page, an active index of -1 is kept as given rather than clamped to 0.
        makePages(strip, 1, -1);
        QCOMPARE(strip.tabActive(), -1);
        QSignalSpy clicks(&strip, &DeviceTabStrip::clicked);

        // With a single page, a press on the strip itself neither activates the page nor emits
        // clicked.
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(strip.tabActive(), -1);
        QCOMPARE(clicks.count(), 0);

        // A press on the edit box is enough to activate its page and emit clicked.
        QTest::mousePress(strip.codeEdit(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(strip.tabActive(), 0);
    }

    void editBoxesActivateTheirPageAndForwardClicks() {
        DeviceTabStrip strip;
        makePages(strip, 3);
        QSignalSpy clicks(&strip, &DeviceTabStrip::clicked);
        QSignalSpy doubleClicks(&strip, &DeviceTabStrip::doubleClicked);

        QLineEdit* edit = strip.codeEdit(2);
        // The edit box of page n lies at x n * 136 + 2, y 27, and is 134 by 15.
        QCOMPARE(edit->geometry(), QRect(2 * 136 + 2, 27, 134, 15));
        QTest::mouseClick(strip.codeEdit(1), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(strip.tabActive(), 1);
        QCOMPARE(clicks.count(), 1);
        // A double click on another page's edit box both activates that page and emits
        // doubleClicked.
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(strip.tabActive(), 2);
        QCOMPARE(doubleClicks.count(), 1);

        // Disabling the strip disables its edit boxes, and enabling restores them.
        strip.setEnabled(false);
        QVERIFY(!strip.codeEdit(0)->isEnabled());
        strip.setEnabled(true);
        QVERIFY(strip.codeEdit(0)->isEnabled());
    }

    void newPageCountReplacesEditBoxesAndClearsTexts() {
        DeviceTabStrip strip;
        makePages(strip, 3, 2);
        strip.setTitle(0, "TV");
        strip.setCode(0, "1");
        QPointer<QLineEdit> old = strip.codeEdit(0);

        // Shrinking to two pages clears titles and codes and replaces the edit boxes.
        strip.setTabCount(2);
        QVERIFY(!old.isNull() && !old->isVisible()); // gone from the strip, deleted from the event loop
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        QCOMPARE(strip.tabCount(), 2);
        QCOMPARE(strip.tabActive(), 2); // left alone; the owner activates a page next
        QCOMPARE(strip.title(0), QString());
        QCOMPARE(strip.code(0), QString());
        // Page 2 no longer exists, so codeEdit returns nullptr for it even though tabActive still
        // reports 2.
        QVERIFY(strip.codeEdit(2) == nullptr);

        // Other indexes are ignored.
        strip.setTitle(5, "x");
        strip.setCode(-1, "x");
        strip.setCodeColor(7, Qt::red);
        QCOMPARE(strip.title(5), QString());
    }

    void keystrokeThatMakesNewPagesLeavesItsEditBoxAliveUntilItReturned() {
        DeviceTabStrip strip;
        makePages(strip, 3, 1);
        QPointer<QLineEdit> typedInto = strip.codeEdit(1);
        QSignalSpy changes(&strip, &DeviceTabStrip::codeChanged);
        // The owner reloads its pages inside the edit box's change notification.
        connect(&strip, &DeviceTabStrip::codeChanged, &strip, [&] { strip.setTabCount(2); });
        // The edit box that emitted is replaced while its own signal is running, so it must
        // outlive the call; deferred deletion keeps it alive until the event loop runs.
        QTest::keyClick(typedInto.data(), Qt::Key_5);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!typedInto.isNull());
        // setTabCount made a new box for page 1.
        QVERIFY(strip.codeEdit(1) != typedInto);
        // The old box no longer speaks for the strip.
        typedInto->setText(QStringLiteral("9"));
        QCOMPARE(changes.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(typedInto.isNull());
    }

    void readOnlyStripPaintsCodesAndHasNoActivePage() {
        DeviceTabStrip strip;
        // Read-only is set before the pages are made, so no edit boxes are created and codes are
        // painted instead.
        strip.setReadOnly(true);
        makePages(strip, 2, 0);
        QVERIFY(strip.codeEdit(0) == nullptr);
        QSignalSpy pages(&strip, &DeviceTabStrip::pageChanged);
        // A read-only strip keeps page 0 whatever is asked and emits nothing.
        strip.setTabActive(1);
        QCOMPARE(strip.tabActive(), 0);
        QCOMPARE(pages.count(), 0);

        const QImage empty = strip.grab().toImage();
        // With no edit box the code still lands in code(1), and the grab shows it painted.
        strip.setTabTexts("10123", "", "", 1);
        QCOMPARE(strip.code(1), QString("10123"));
        QVERIFY(strip.grab().toImage() != empty);
    }

    void blankTitleDrawsNothingButTheHeader() {
        DeviceTabStrip strip;
        makePages(strip, 2, 0);
        const QImage untitled = strip.grab().toImage();
        // A whitespace-only title paints exactly like no title.
        strip.setTitle(1, "   ");
        QCOMPARE(strip.grab().toImage(), untitled);
        strip.setTitle(1, "DVD");
        QVERIFY(strip.grab().toImage() != untitled);

        // The inactive header's rounded frame stands at y 6, the active one's at y 2, in yellow.
        QCOMPARE(untitled.pixelColor(136 + 60, 6), classic::Gray());
        QCOMPARE(untitled.pixelColor(60, 2), classic::Gray());
        QCOMPARE(untitled.pixelColor(60, 4), classic::Yellow());
        QCOMPARE(untitled.pixelColor(136 + 60, 4), classic::ButtonFace());
    }
};

QTEST_MAIN(DeviceTabStripTest)
#include "DeviceTabStripTest.moc"
