// The macro key editor's view over a small code set: opening shows the pages
// and their keys, a double click puts a key into the current step, a pause is
// typed into the table, Ok stores the steps and Escape stores nothing; the
// served request opens the editor only for a macro key.
#include "app/dialogs/MacroKeyEditor.h"

#include "data/RemoteModels.h"
#include "support/CodeSets.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

class MacroKeyEditorTest : public QObject {
    Q_OBJECT
private slots:
    void doubleClickAndOkStoreTheSteps();
    void escapeStoresNothing();
    void closingWhileAPauseIsEdited();
    void requestOpensOnlyForMacroKeys();
};

namespace {

constexpr int kMacro = 2;

// Three keys, the last a macro key; pages "TV" and "DVD", each with one coded key.
CodeSet TwoPages() {
    CodeSet codes = testsupport::CodeSetWithKeys(3, false);
    codes.KeyList[kMacro].Name = "M1";
    codes.KeyList[kMacro].PageAssign = kPageAssignMacro;
    codes.PageCount = 2;
    codes.PageNames[0] = "TV";
    codes.PageNames[1] = "DVD";
    for (std::size_t p = 0; p < 2; ++p) {
        codes.Keys[p].resize(3);
        codes.Keys[p][p].FormatIndex = 4 + int(p);
        codes.Keys[p][p].Caption = p == 0 ? "power" : "play";
    }
    return codes;
}

// A double click as the mouse makes it: the press the view remembers, then the double click.
void DoubleClickRow(QListWidget& list, int row) {
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

void MacroKeyEditorTest::doubleClickAndOkStoreTheSteps() {
    CodeSet codes = TwoPages();
    app::MacroKeyEditor editor(codes, kMacro);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    auto* tabs = editor.findChild<QTabBar*>("TabControl1Tabs");
    auto* keys = editor.findChild<QListWidget*>("ListBox2");
    auto* steps = editor.findChild<QTableWidget*>("tsGrid1");
    auto* put = editor.findChild<QWidget*>("SpeedButton1");
    QVERIFY(tabs && keys && steps && put);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("DVD"));
    QCOMPARE(keys->count(), 1);
    QCOMPARE(keys->item(0)->text(), QStringLiteral("K0"));
    QCOMPARE(steps->rowCount(), 6);
    QCOMPARE(steps->horizontalHeaderItem(2)->text(), QStringLiteral("Timer(ms)"));
    QCOMPARE(steps->item(0, 1)->text(), QString());
    QVERIFY(!put->isEnabled()); // no key chosen yet

    // The second page's key into step 1, then the first page's into step 2.
    tabs->setCurrentIndex(1);
    QCOMPARE(keys->item(0)->text(), QStringLiteral("K1"));
    DoubleClickRow(*keys, 0);
    QCOMPARE(steps->item(0, 1)->text(), QStringLiteral("DVD\\play"));
    QCOMPARE(steps->currentRow(), 1);
    tabs->setCurrentIndex(0);
    keys->setCurrentRow(0);
    QVERIFY(put->isEnabled());
    QTest::mouseClick(put, Qt::LeftButton);
    QCOMPARE(steps->item(1, 1)->text(), QStringLiteral("TV\\power"));

    // A typed pause is kept; a text that is no number goes back.
    steps->setCurrentCell(1, 2);
    steps->editItem(steps->item(1, 2));
    auto* spin = steps->findChild<QSpinBox*>();
    QVERIFY(spin);
    spin->setValue(750);
    QTest::keyClick(spin, Qt::Key_Return);
    QTRY_COMPARE(steps->item(1, 2)->text(), QStringLiteral("750")); // the delegate commits queued
    steps->item(0, 2)->setText(QStringLiteral("slow"));
    QCOMPARE(steps->item(0, 2)->text(), QStringLiteral("500"));

    QTest::mouseClick(editor.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(codes.Keys[0][kMacro].FormatIndex, 5);
    QCOMPARE(codes.Keys[0][kMacro].Caption, std::string("DVD\\play"));
    QCOMPARE(codes.Keys[1][kMacro].FormatIndex, 4);
    QCOMPARE(int(codes.Keys[1][kMacro].Delay), 750);
}

void MacroKeyEditorTest::escapeStoresNothing() {
    CodeSet codes = TwoPages();
    app::MacroKeyEditor editor(codes, kMacro);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* keys = editor.findChild<QListWidget*>("ListBox2");
    DoubleClickRow(*keys, 0);
    QCOMPARE(editor.findChild<QTableWidget*>("tsGrid1")->item(0, 1)->text(), QStringLiteral("TV\\power"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QCOMPARE(codes.Keys[0][kMacro].FormatIndex, -1);
    QVERIFY(codes.Keys[0][kMacro].Caption.empty());
}

void MacroKeyEditorTest::closingWhileAPauseIsEdited() {
    CodeSet codes = TwoPages();
    {
        app::MacroKeyEditor editor(codes, kMacro);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* steps = editor.findChild<QTableWidget*>("tsGrid1");
        steps->setCurrentCell(0, 2);
        steps->editItem(steps->item(0, 2));
        auto* spin = steps->findChild<QSpinBox*>();
        QVERIFY(spin);
        spin->setValue(900);
    } // the open editor commits while the dialog goes
    QCOMPARE(codes.Keys[0][kMacro].FormatIndex, -1);
}

void MacroKeyEditorTest::requestOpensOnlyForMacroKeys() {
    CodeSet codes = TwoPages();
    for (const int key : {kMacro, 0, -1, 7}) {
        bool shown = false;
        // Closes the editor with Ok once it is up; the steps it opened with stay.
        QTimer::singleShot(0, this, [&] {
            if (auto* editor = dynamic_cast<app::MacroKeyEditor*>(QApplication::activeModalWidget())) {
                shown = true;
                QTest::mouseClick(editor->findChild<QPushButton*>("Button3"), Qt::LeftButton);
            }
        });
        app::EditMacroKeyRequest request;
        request.key = key;
        QCOMPARE(app::RunMacroKeyEditor(request, nullptr, codes), key == kMacro);
        QCOMPARE(shown, key == kMacro);
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(MacroKeyEditorTest)
#include "MacroKeyEditorTest.moc"
