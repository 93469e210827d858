// The code editor's view over the default protocol library: the advanced
// button, the grid and its columns, a typed cell, the shortcuts, the close
// question on Escape, and a picture of a filled remote (written to
// QUZ_SCREENSHOT_DIR when set).
#include "app/codes/CodeEditorWindow.h"

#include "app/support/FakePorts.h"
#include "data/CodeLibrary.h"
#include "data/ProtocolLibrary.h"
#include "platform/TextCodec.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "support/TypedText.h"
#include "support/WidgetPictures.h"
#include "userdata/UserDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Qt tests of CodeEditorWindow over the sys02.lib protocol library of the built program, with fake
// prompt, text, dialog and device ports. Members are built in declaration order: the temporary
// user folder, then the app path that sends user data into it, then the protocol table. As a
// result, actMySave writes into the temporary folder, and each test that saves removes the file
// afterwards. Remote builds the ten-key request most tests start from. Each test makes its own
// window and finds its controls by object name; titles and prompts are compared in the form the
// fake texts give them.
class CodeEditorWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir user_;
    // user_ is declared first so that its path exists when the app path is built from it.
    testsupport::ScopedAppPath app_{testsupport::BuiltAppDir(), user_.path()};
    // initTestCase stops the run if this library did not load or lacks PID0045.
    testsupport::ScopedProtocolTable table_{testsupport::BuiltAppDir() + QStringLiteral("data/sys02.lib")};
    testsupport::FakeMessageService prompts_;
    apptest::FakeTexts texts_;
    apptest::FakeDialogs dialogs_;
    apptest::FakeDevice device_;
    // A real decoder object, unlike the fake ports above.
    app::ProgramLearnedDecoder decoder_;

    // A TV remote with a few coded keys of format PID0045.
    app::CodeEditRequest Remote() {
        app::CodeEditRequest request;
        request.device = QStringLiteral("TV");
        request.brand = QStringLiteral("Acme");
        request.model = QStringLiteral("RC-1");
        request.entryIndex = 0;
        request.entryId = QStringLiteral("3");
        // FindFormatByPid gives -1 when the pid is missing; the nec >= 0 test below then leaves
        // every slot uncoded.
        const int nec = FindFormatByPid("PID0045");
        const char* names[] = {"POWER", "MUTE", "VOL+", "VOL-", "CH+", "CH-", "1", "2", "3", "MENU"};
        for (int i = 0; i < 10; ++i) {
            ColumnCode slot;
            // Key numbers 1 to 10 and key codes 10 to 19.
            slot.KeyNumber = i + 1;
            slot.KeyCode = std::uint8_t(10 + i);
            slot.Caption = names[i];
            // Slot 5 ("CH-") gets no code, so the grid has one row without a format; the
            // advanced-mode test selects it.
            if (i != 5 && nec >= 0) {
                const FormatRoot& root = *ProtocolTable[std::size_t(nec)].Tree->RootRecord();
                slot.FormatIndex = nec;
                slot.Pid = root.ProtocolId();
                slot.ProtocolName = root.Name();
                slot.Params[0] = 0x04;
                // The second value differs per key, 0x08 to 0x11, so the rows can be told apart.
                slot.Params[1] = 0x08 + i;
            }
            request.keySlots.push_back(slot);
        }
        return request;
    }

private slots:
    void initTestCase() {
        QVERIFY(table_.Loaded());
        QVERIFY(FindFormatByPid("PID0045") >= 0);
    }

    void advancedModeShowsTheValueColumnsOfTheCurrentRow() {
        app::CodeEditRequest request = Remote();
        // The last argument is the advanced switch: true makes tbnAdvanced visible, false hides
        // it.
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        window.show();
        auto* grid = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
        auto* advanced = window.findChild<QAction*>(QStringLiteral("tbnAdvanced"));
        QVERIFY(grid && advanced);
        QVERIFY(advanced->isVisible());
        QCOMPARE(grid->model()->rowCount(), 10);
        // Value columns stay hidden until advanced mode is turned on.
        QVERIFY(grid->isColumnHidden(app::CodeSlotGridModel::FirstValueColumn));
        // The title joins the brand and the model, then "M" and the entry id, inside the window's
        // text.
        QCOMPARE(window.windowTitle(), QStringLiteral("text 63[Acme RC-1 M3]"));

        advanced->trigger();
        const int params = ProtocolTable[std::size_t(FindFormatByPid("PID0045"))].Tree->ParamCount();
        for (int k = 0; k < app::CodeSlotGridModel::kValueColumns; ++k)
            QCOMPARE(grid->isColumnHidden(app::CodeSlotGridModel::FirstValueColumn + k), k >= params);
        // Row 5 has no format, so every value column hides and actMoveDel is disabled.
        grid->setCurrentIndex(grid->model()->index(5, 1)); // the slot without a code
        QVERIFY(grid->isColumnHidden(app::CodeSlotGridModel::FirstValueColumn));
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("actMoveDel"))->isEnabled());
    }

    void theAdvancedButtonFollowsTheSwitch() {
        app::CodeEditRequest request = Remote();
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, false);
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("tbnAdvanced"))->isVisible());
    }

    void ctrlSSavesIntoTheDatabaseOnly() {
        app::CodeEditRequest request = Remote();
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        int withCtrlS = 0;
        for (QAction* action : window.findChildren<QAction*>())
            withCtrlS += action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S);
        // Exactly one action owns Ctrl+S, and it is the database save, so no other action can take
        // the shortcut.
        QCOMPARE(withCtrlS, 1);
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("actMySave"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_S));
    }

    void escapeAsksAboutChanges() {
        app::CodeEditRequest request = Remote();
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        window.show();
        // Editing the model field counts as a change, so Escape must ask before closing.
        window.findChild<QLineEdit*>(QStringLiteral("edtEdtModel"))->setText(QStringLiteral("RC-2"));
        // prompts_ is shared by every test, so old prompts are cleared before counting.
        prompts_.shown.clear();
        // Cancel keeps the window open.
        prompts_.answers = {platform::MessageAnswer::Cancel};
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(prompts_.shown.size(), std::size_t(1));
        QCOMPARE(prompts_.shown[0].text, QStringLiteral("text 61"));
        // No closes the window without saving.
        prompts_.answers = {platform::MessageAnswer::No};
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // The device types of the code list hold up to eight characters; an entry
    // of such a type keeps it whole through the editor, also when the user
    // types one.
    void deviceTypesOfTheCodeListKeepAllEightCharacters() {
        CodeCatalogue library;
        library.DeviceTypes = {"TV", "PROJECTR", "CLIMATE"};
        app::AppContext context;
        // remoteDb gives the device combo its types from the code catalogue.
        context.remoteDb = &library;
        app::CodeEditRequest request = Remote();
        request.device = QStringLiteral("PROJECTR");
        // entryIndex -1 makes the save add a new entry, so the file holds exactly one.
        request.entryIndex = -1;
        app::CodeEditorWindow window(context, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        window.show();
        auto* type = window.findChild<QComboBox*>(QStringLiteral("cmbEditDev"));
        QVERIFY(type);
        QCOMPARE(type->currentText(), QStringLiteral("PROJECTR"));
        window.findChild<QLineEdit*>(QStringLiteral("edtEdtModel"))->setText(QStringLiteral("RC-2"));
        // Saves, then reads the file back; a failed load or any count other than one returns "(not
        // one entry)", which fails the comparison.
        const auto savedDevice = [&]() -> std::string {
            window.findChild<QAction*>(QStringLiteral("actMySave"))->trigger();
            MyDatabaseItems items;
            if (LoadMyDatabase(MyDatabasePath(), items) != 0 || items.size() != 1)
                return "(not one entry)";
            return items[0].Device;
        };
        QCOMPARE(savedDevice(), std::string("PROJECTR"));

        type->lineEdit()->clear();
        QTest::keyClicks(type, QStringLiteral("AIRCONDITIONER"));
        // Typing is cut at eight characters: "AIRCONDITIONER" becomes "AIRCONDI".
        QCOMPARE(type->currentText(), QStringLiteral("AIRCONDI"));
        QCOMPARE(savedDevice(), std::string("AIRCONDI"));
        // Removed so the next test that saves starts from no database.
        QVERIFY(QFile::remove(MyDatabasePath()));
    }

    // Chinese names take two bytes a character: the brand, the model and a
    // key's name take what the user database entry keeps of them (32, 32 and
    // 12 bytes), and the saved entry holds them as the editor showed them.
    void namesTakeWhatTheEntryKeeps() {
        app::CodeEditRequest request = Remote();
        request.entryIndex = -1;
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* brand = window.findChild<QLineEdit*>(QStringLiteral("edtEdtBrand"));
        auto* model = window.findChild<QLineEdit*>(QStringLiteral("edtEdtModel"));
        auto* type = window.findChild<QComboBox*>(QStringLiteral("cmbEditDev"));
        // Eight characters take 16 bytes, so two copies fill the 32-byte brand, and the extra "X"
        // is refused.
        const QString company = QStringLiteral("长虹电器有限公司");
        brand->clear();
        testsupport::TypeText(brand, company + company + QStringLiteral("X"));
        QCOMPARE(brand->text(), company + company);
        model->clear();
        // 4 + 8 + 5 characters need 34 bytes; 32 bytes keep 16 characters, so the fifth of the
        // last group is dropped.
        testsupport::TypeText(model, QStringLiteral("液晶电视") + company + QStringLiteral("一二三四五"));
        QCOMPARE(model->text(), QStringLiteral("液晶电视") + company + QStringLiteral("一二三四"));
        type->lineEdit()->clear();
        // Five characters need 10 bytes; the type keeps four, 8 bytes.
        testsupport::TypeText(type->lineEdit(), QStringLiteral("电视机顶盒"));
        QCOMPARE(type->currentText(), QStringLiteral("电视机顶"));

        auto* grid = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
        const QModelIndex name = grid->model()->index(0, app::CodeSlotGridModel::NameColumn);
        grid->setCurrentIndex(name);
        grid->edit(name);
        auto* cell = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(cell);
        cell->clear();
        // Eight characters need 16 bytes; the 12-byte key name keeps six.
        testsupport::TypeText(cell, QStringLiteral("音量加大音量加大"));
        QCOMPARE(cell->text(), QStringLiteral("音量加大音量"));
        // Return commits the cell editor; QTRY_COMPARE waits until the model holds the new name.
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE(name.data().toString(), QStringLiteral("音量加大音量"));

        window.findChild<QAction*>(QStringLiteral("actMySave"))->trigger();
        MyDatabaseItems items;
        QCOMPARE(LoadMyDatabase(MyDatabasePath(), items), kMyDbLoaded);
        QCOMPARE(items.size(), std::size_t(1));
        // Saved fields are CP936 bytes, converted back so they compare with what the controls
        // showed.
        QCOMPARE(platform::FromCp936(items[0].Device), type->currentText());
        QCOMPARE(platform::FromCp936(items[0].Brand), brand->text());
        QCOMPARE(platform::FromCp936(items[0].Model), model->text());
        QCOMPARE(platform::FromCp936(items[0].Keys.at(0).Name), QStringLiteral("音量加大音量"));
        QVERIFY(QFile::remove(MyDatabasePath()));
    }

    void picture() {
        // Fails, with a hint, when no font for the Chinese texts can be set up.
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        app::CodeEditRequest request = Remote();
        app::CodeEditorWindow window({}, {prompts_, texts_, dialogs_, device_, decoder_}, request, true);
        // Advanced mode is turned on before showing, so the picture includes the value columns.
        window.findChild<QAction*>(QStringLiteral("tbnAdvanced"))->trigger();
        window.show();
        QVERIFY(testsupport::KeepPicture(window, QStringLiteral("code-editor.png")));
    }
};

QTEST_MAIN(CodeEditorWindowTest)
#include "CodeEditorWindowTest.moc"
