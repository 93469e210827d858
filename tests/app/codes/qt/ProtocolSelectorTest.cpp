// The protocol selector's view over the default protocol library: the grid and
// the preview follow the search and the current row, Enter, a double click and
// Ok close with a format only when the list has rows, Escape and Cancel close
// without one. With QUZ_SCREENSHOT_DIR set, its picture is written there.
#include "app/codes/ProtocolSelector.h"

#include "data/ProtocolLibrary.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"
#include "widgets/WaveformView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Tests the ProtocolSelector dialog over sys02.lib from the built program. In the grid, column 0
// holds each row's table index and is hidden, and column 1 holds the pid. The first test checks
// that the preview's tag, pid and picture follow the current row and the search. closing runs one
// row of closing_data per way of closing, with and without rows. picture saves an image of a
// filtered list. Each test builds its own window.
class ProtocolSelectorTest : public QObject {
    Q_OBJECT

    testsupport::ScopedAppPath app_{testsupport::BuiltAppDir()};
    testsupport::ScopedProtocolTable table_{testsupport::BuiltAppDir() + QStringLiteral("data/sys02.lib")};

private slots:
    void initTestCase() { QVERIFY(table_.Loaded()); }

    void previewFollowsTheCurrentRow() {
        app::ProtocolSelector window;
        window.show();
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tsGrid1"));
        auto* preview = window.findChild<WaveformView*>(QStringLiteral("WaveShow1"));
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"));
        QVERIFY(grid && preview && search);
        // Column 0 is hidden but still holds the table index, read below with toInt.
        QVERIFY(grid->isColumnHidden(0));
        QVERIFY(grid->model()->rowCount() >= 2);
        // On show, row 0 is current and previewed.
        QCOMPARE(grid->currentIndex().row(), 0);
        const int first = grid->model()->index(0, 0).data().toInt();
        QCOMPARE(preview->Tag(), first);
        QVERIFY(!preview->Model().Levels().empty());
        QCOMPARE(QString::fromStdString(preview->Model().ProtocolIdText),
                 grid->model()->index(0, 1).data().toString());
        // Copy of the painted preview, compared after the row changes.
        const QImage before = preview->Buffer();

        const int last = grid->model()->rowCount() - 1;
        // Moving the current row to the last one moves the preview with it.
        grid->setCurrentIndex(grid->model()->index(last, 1));
        QCOMPARE(preview->Tag(), grid->model()->index(last, 0).data().toInt());
        QCOMPARE(QString::fromStdString(preview->Model().ProtocolIdText),
                 grid->model()->index(last, 1).data().toString());
        // A different format paints a different picture.
        QVERIFY(preview->Buffer() != before);

        search->setText(QStringLiteral("no protocol has this"));
        QCOMPARE(grid->model()->rowCount(), 0);
        // With no rows, the preview takes tag -1 and has no levels to draw.
        QCOMPARE(preview->Tag(), -1);
        QVERIFY(preview->Model().Levels().empty());
    }

    void closing_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("action");
        // -1 means the dialog never closed: closing() sets the result to -1 before acting.
        QTest::addColumn<int>("result");
        QTest::newRow("double click") << ""
                                      << "double click" << int(QDialog::Accepted);
        QTest::newRow("Enter in the grid") << ""
                                           << "grid Enter" << int(QDialog::Accepted);
        QTest::newRow("Enter in the search") << ""
                                             << "search Enter" << int(QDialog::Accepted);
        QTest::newRow("Ok") << ""
                            << "Ok" << int(QDialog::Accepted);
        QTest::newRow("Escape") << ""
                                << "Escape" << int(QDialog::Rejected);
        QTest::newRow("Cancel") << ""
                                << "Cancel" << int(QDialog::Rejected);
        // "zzz" empties the list, so the accepting actions leave the result at -1.
        QTest::newRow("double click, no rows") << "zzz"
                                               << "double click" << -1;
        QTest::newRow("Enter in the grid, no rows") << "zzz"
                                                    << "grid Enter" << -1;
        QTest::newRow("Enter in the search, no rows") << "zzz"
                                                      << "search Enter" << -1;
        QTest::newRow("Ok, no rows") << "zzz"
                                     << "Ok" << -1;
        // Escape rejects even when the list is empty.
        QTest::newRow("Escape, no rows") << "zzz"
                                         << "Escape" << int(QDialog::Rejected);
    }

    void closing() {
        QFETCH(QString, search);
        QFETCH(QString, action);
        QFETCH(int, result);
        app::ProtocolSelector window;
        window.show();
        // -1 matches neither Accepted nor Rejected, so an unchanged result proves the window
        // stayed open.
        window.setResult(-1);
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tsGrid1"));
        auto* edit = window.findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"));
        // An empty search lists every selectable format.
        edit->setText(search);
        if (action == "double click")
            emit grid->doubleClicked(grid->model()->index(0, 1));
        else if (action == "grid Enter")
            QTest::keyClick(grid, Qt::Key_Return);
        else if (action == "search Enter")
            QTest::keyClick(edit, Qt::Key_Enter);
        else if (action == "Ok")
            window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        else if (action == "Cancel")
            window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        else
            QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(window.result(), result);
        if (result == QDialog::Accepted)
            QCOMPARE(window.logic().selectedIndex(), grid->model()->index(0, 0).data().toInt());
        else
            QCOMPARE(window.logic().selectedIndex(), -1);
    }

    void picture() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        app::ProtocolSelector window;
        // The search is set before show, so the picture shows the filtered list.
        window.findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"))->setText(QStringLiteral("nec"));
        window.show();
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("protocol-selector.png")));
    }
};

QTEST_MAIN(ProtocolSelectorTest)
#include "ProtocolSelectorTest.moc"
