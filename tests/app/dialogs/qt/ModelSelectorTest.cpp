// The model selector's view over the default models, never shown: rows follow
// the mode, a click on a row shows its details, a double click and Ok close
// with the model, Escape without one, and an empty list does not close.
#include "app/dialogs/ModelSelector.h"

#include "platform/Jpeg.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// QtTest runs each private slot as a test. closing_data fills the row table that closing is then
// run once for, each run reading its row with QFETCH.
class ModelSelectorTest : public QObject {
    Q_OBJECT
private slots:
    void controlsShowTheCurrentModel();
    void closing_data();
    void closing();
};

namespace {

// Builds a model with one POWER key on a single page named TV. When picture is set, it carries a
// 20 by 30 JPEG made from 1800 equal bytes (20 * 30 * 3, three per pixel), and the encode result
// is dereferenced as if always present.
RemoteModel Model(const char* name, int id, bool usb, bool picture) {
    RemoteModel m;
    m.Name = name;
    m.ModelId = id;
    m.IsUsb = usb;
    m.Keys = {{"POWER", 0, 1, false, 0}};
    m.PageNames = {"TV"};
    if (picture)
        m.Picture = *platform::EncodeJpeg({20, 30, platform::Bytes(20 * 30 * 3, 0x40)});
    return m;
}

} // namespace

void ModelSelectorTest::controlsShowTheCurrentModel() {
    app::RunOptions options;
    app::AppContext context;
    context.options = &options;
    app::ModelSelector window(
        context, {Model("A", 1, false, true), Model("B", 2, false, false), Model("U", 3, true, true)});
    auto* models = window.findChild<QTableView*>(QStringLiteral("tsGrid1"));
    auto* keys = window.findChild<QTableView*>(QStringLiteral("tsGrid2"));
    auto* pages = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    auto* count = window.findChild<QLabel*>(QStringLiteral("labPageCounts"));
    auto* picture = window.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(models && keys && pages && count && picture &&
            window.findChild<QWidget*>(QStringLiteral("pnlMail")));
    // Three models give two rows: U, the IsUsb one, is left out. The first row starts current, the
    // page count reads 1 from the single page name, and A's picture is shown.
    QCOMPARE(models->model()->rowCount(), 2);
    QVERIFY(models->isColumnHidden(1) && models->isColumnHidden(2));
    QCOMPARE(models->currentIndex().row(), 0);
    QCOMPARE(count->text(), QStringLiteral("1"));
    QVERIFY(!picture->pixmap().isNull());

    // Choosing through the logic moves the view's current row. The reverse follows below: moving
    // the view's row changes the logic's current model and its picture.
    window.logic().SelectModelById(2);
    QCOMPARE(models->currentIndex().row(), 1);
    QVERIFY(picture->pixmap().isNull()); // a model without a picture shows none

    models->setCurrentIndex(models->model()->index(0, 0)); // the user moves to the first row
    QCOMPARE(window.logic().currentModel()->ModelId, 1);
    QVERIFY(!picture->pixmap().isNull());
}

void ModelSelectorTest::closing_data() {
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("double click") << false << "double click" << int(QDialog::Accepted);
    QTest::newRow("Ok") << false << "Ok" << int(QDialog::Accepted);
    QTest::newRow("Escape") << false << "Escape" << int(QDialog::Rejected);
    QTest::newRow("Cancel") << false << "Cancel" << int(QDialog::Rejected);
    // With UsbMode on, the only model is not a USB one, so the grid has no rows and neither a
    // double click nor Ok may close the window.
    QTest::newRow("double click, no rows") << true << "double click" << -1;
    QTest::newRow("Ok, no rows") << true << "Ok" << -1;
}

void ModelSelectorTest::closing() {
    QFETCH(bool, usb);
    QFETCH(QString, action);
    QFETCH(int, result);
    app::RunOptions options;
    options.UsbMode = usb;
    app::AppContext context;
    context.options = &options;
    app::ModelSelector window(context, {Model("A", 1, false, false)});
    // QDialog starts with result 0, the value of Rejected, so -1 is set first. A row that expects
    // -1 then proves the window did not close at all.
    window.setResult(-1);
    auto* models = window.findChild<QTableView*>(QStringLiteral("tsGrid1"));
    if (action == "double click") {
        // The signal is emitted directly because the window is never shown. In the rows without
        // models, index(0, 0) is an invalid index, and the handler must not close on it.
        emit models->doubleClicked(models->model()->index(0, 0));
    } else if (action == "Ok") {
        window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    } else if (action == "Cancel") {
        window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    } else {
        // Any other action, here only Escape, sends the key to the window itself.
        QTest::keyClick(&window, Qt::Key_Escape);
    }
    QCOMPARE(window.result(), result);
}

QTEST_MAIN(ModelSelectorTest)
#include "ModelSelectorTest.moc"
