// A row of device pages in a scroll area that scrolls sideways only, as the
// main window holds it: as high as the row where the window has room, higher
// by the scroll bar where it is too narrow, so the bar never covers a row of
// the pages, and following the row's height when its font changes; a picture
// that scrolls up and down keeps its width the same way.
#include "platform/screen/OneWayScrollArea.h"
#include "widgets/DeviceTabStrip.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window holding `area` over a stretch, `width` pixels wide.
struct Window {
    explicit Window(QWidget* area, int width) {
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        layout->addStretch();
        widget.resize(width, 400);
        widget.show();
    }
    QWidget widget;
};

bool Settled(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    return true;
}

} // namespace

class OneWayScrollAreaTest : public QObject {
    Q_OBJECT

private slots:
    void pagesKeepTheirHeightWithTheBarBelowThem_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("room for every page") << 1200 << false;
        QTest::newRow("room for three pages") << 420 << true;
    }

    void pagesKeepTheirHeightWithTheBarBelowThem() {
        QFETCH(int, windowWidth);
        QFETCH(bool, scrolls);
        auto* strip = new DeviceTabStrip;
        strip->setTabCount(8);
        auto* area = new platform::OneWayScrollArea(strip, Qt::Horizontal);
        Window window(area, windowWidth);
        QVERIFY(Settled(window.widget));

        const QScrollBar* bar = area->horizontalScrollBar();
        QCOMPARE(bar->isVisible(), scrolls);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(area->viewport()->height(), strip->sizeHint().height());
        QCOMPARE(strip->height(), strip->sizeHint().height());
        QVERIFY(strip->width() >= strip->sizeHint().width());
        QCOMPARE(area->height(), strip->sizeHint().height() + (scrolls ? bar->height() : 0));

        // A larger font makes the rows higher: the area follows.
        const int before = strip->sizeHint().height();
        QFont font = strip->font();
        font.setPointSize(font.pointSize() * 2);
        strip->setFont(font);
        QVERIFY(Settled(window.widget));
        QVERIFY(strip->sizeHint().height() > before);
        QTRY_COMPARE(area->viewport()->height(), strip->sizeHint().height());
    }

    void pictureKeepsItsWidthWithTheBarBesideIt() {
        auto* picture = new QLabel;
        picture->setFixedSize(200, 600);
        auto* panel = new QWidget;
        (new QVBoxLayout(panel))->addWidget(picture);
        auto* area = new platform::OneWayScrollArea(panel, Qt::Vertical);
        QWidget window;
        (new QHBoxLayout(&window))->addWidget(area);
        window.resize(400, 300);
        window.show();
        QVERIFY(Settled(window));

        const QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QCOMPARE(area->viewport()->width(), panel->sizeHint().width());
        QCOMPARE(area->width(), panel->sizeHint().width() + bar->width());

        // Another picture, as for another model: the area takes its width.
        picture->setFixedSize(260, 600);
        QTRY_COMPARE(area->viewport()->width(), panel->sizeHint().width());
    }
};

QTEST_MAIN(OneWayScrollAreaTest)
#include "OneWayScrollAreaTest.moc"
