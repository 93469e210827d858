/*
 * Exercises the global ShowWaitMsg and HideWaitMsg calls, which act on the box registered with
 * SetProgramWaitBox and do nothing while none is registered. The tests also check the box's
 * placement, its fixed label size and its texts read from a Language.sil file.
 */
#include "widgets/WaitBox.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class WaitBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Clears the registered pointer after each test, so no later call reaches a box that has gone
    // out of scope.
    void cleanup() { SetProgramWaitBox(nullptr); }

    void hidingWithoutShowingDoesNothing() {
        // With no box registered, both calls must simply do nothing.
        HideWaitMsg(); // no wait box yet
        ShowWaitMsg("ignored");

        WaitBox box;
        SetProgramWaitBox(&box);
        HideWaitMsg();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.text(), QString("Please wait..."));
    }

    void showsTheCallersTextOverTheMainWindow() {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 100, 800, 600);
        mainWindow.show();
        WaitBox box(&mainWindow);
        SetProgramWaitBox(&box);

        ShowWaitMsg("请稍候……");
        QVERIFY(box.isVisible());
        QVERIFY(!box.isModal());
        QCOMPARE(box.text(), QString("请稍候……"));
        const QPoint centre = box.frameGeometry().center();
        // Shown over the main window, the box's centre falls within 2 pixels of the window's
        // centre.
        QVERIFY(qAbs(centre.x() - mainWindow.frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(centre.y() - mainWindow.frameGeometry().center().y()) <= 2);

        // A second call while shown changes the text only.
        box.move(box.pos() + QPoint(30, 0));
        const QPoint moved = box.pos();
        ShowWaitMsg("Searching...");
        QCOMPARE(box.text(), QString("Searching..."));
        QCOMPARE(box.pos(), moved);

        HideWaitMsg();
        QVERIFY(!box.isVisible());
    }

    void longTextWrapsInsideTheFixedLabel() {
        WaitBox box;
        const QString text =
            "Connecting to the share server and reading the list of shared codes, please wait";
        box.showMessage(text);
        // The label keeps its fixed 217 by 27 size and the box its 233 by 38, however long the
        // text.
        QCOMPARE(box.label()->size(), QSize(217, 27));
        QCOMPARE(box.size(), QSize(233, 38));
        QVERIFY(box.label()->wordWrap());
        QVERIFY(box.label()->heightForWidth(217) > 27); // wraps to more than the label shows
        box.hideMessage();
    }

    void formTranslationFindsTheBoxAndItsLabel() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("Data"));
        QFile sil(dir.filePath("Data/Language.sil"));
        QVERIFY(sil.open(QIODevice::WriteOnly));
        // A UTF-8 file with a BOM and CRLF lines, holding a section for the box with its caption
        // and its label's text.
        sil.write("\xEF\xBB\xBF[1_frmmsg]\r\nCaption=提示\r\nLabel1.Caption=请稍候……\r\n");
        sil.close();
        const QString savedAppPath = AppPath;
        AppPath = dir.path() + "/";
        CurLanguage = 2;

        WaitBox box;
        LocalizeForm(&box);
        QCOMPARE(box.windowTitle(), QString("提示"));
        QCOMPARE(box.text(), QString("请稍候……"));

        // Shown in the language chosen since, with the caller's text.
        box.setWindowTitle("Infomation");
        box.showMessage("Searching...");
        QCOMPARE(box.windowTitle(), QString("提示"));
        QCOMPARE(box.text(), QString("Searching..."));
        box.hideMessage();
        // The globals are restored so the other tests see the program's defaults.
        CurLanguage = 1;
        AppPath = savedAppPath;
    }
};

QTEST_MAIN(WaitBoxTest)
#include "WaitBoxTest.moc"
