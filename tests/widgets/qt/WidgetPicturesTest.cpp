/*
 * Builds each widget in a typical state and hands it to KeepPicture, which paints it and may save
 * it. The device strips contain a Chinese title, the text strips a Chinese tab, and the wait box a
 * Chinese message. initTestCase needs a font that can draw Chinese, and stops the run without one.
 */
#include "widgets/ClassicColors.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/TextTabStrip.h"
#include "widgets/WaitBox.h"

#include "support/WidgetPictures.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

// Paints every widget of this folder in a typical state, with a Chinese caption
// among the texts. With QUZ_SCREENSHOT_DIR set, the pictures are written there
// (docs/images holds the ones the developer notes show).
class WidgetPicturesTest : public QObject {
    Q_OBJECT

    void keep(QWidget& widget, const QString& name) { QVERIFY(testsupport::KeepPicture(widget, name)); }

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
    }

    void deviceTabStrips() {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        const QStringList titles{"TV", "DVD", "空调", "AUX"};
        const QStringList codes{"10123", "20045", "", "M12"};
        const QStringList brands{"Code.10123", "Code.20045", "", "My remote"};
        // One editable strip and one read-only strip, otherwise filled alike.
        for (bool readOnly : {false, true}) {
            auto* strip = new DeviceTabStrip(&panel);
            strip->setReadOnly(readOnly);
            strip->setTabCount(static_cast<int>(titles.size()));
            strip->setTabActive(1);
            for (int i = 0; i < titles.size(); ++i) {
                strip->setTitle(i, titles[i]);
                // The third tab has empty code and brand texts; only the fourth gets the extra
                // "RC-5" text, and its code is drawn red.
                strip->setTabTexts(codes[i], brands[i], i == 3 ? "RC-5" : "", i);
            }
            strip->setCodeColor(3, classic::Red());
            // Pinning the minimum to sizeHint keeps the layout from shrinking the strip.
            strip->setMinimumSize(strip->sizeHint());
            layout->addWidget(strip);
        }
        panel.resize(panel.sizeHint());
        keep(panel, "device-tab-strip.png");
    }

    void textTabStrips() {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        // At 427 pixels the first tab is active; at 200 the second tab is active.
        for (int width : {427, 200}) {
            auto* strip = new TextTabStrip(&panel);
            strip->setTabs({"Factory Database", "My Database", "共享数据库"});
            strip->setActiveColor(classic::Aqua());
            strip->setTabIndex(width == 427 ? 0 : 1);
            strip->setFixedSize(width, 23);
            layout->addWidget(strip);
            if (width < 427) // scrolled one tab on, so that the active tab shows
                QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rightButtonRect().center());
        }
        panel.resize(panel.sizeHint());
        keep(panel, "text-tab-strip.png");
    }

    void waitBox() {
        WaitBox box;
        // The box is pictured while showing the message, then hidden.
        box.showMessage("正在搜索编码库，请稍候……");
        keep(box, "wait-box.png");
        box.hideMessage();
    }
};

QTEST_MAIN(WidgetPicturesTest)
#include "WidgetPicturesTest.moc"
