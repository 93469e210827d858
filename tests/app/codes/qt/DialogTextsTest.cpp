// Every text of the transfer dialog, the model selector, the macro key editor,
// the protocol selector and the code editor translated in each default
// language of the default data set: each window is made in every language and
// whatever still reads as in the first language is listed.
#include "app/codes/CodeEditorWindow.h"
#include "app/codes/ProtocolSelector.h"
#include "app/dialogs/MacroKeyEditor.h"
#include "app/dialogs/ModelSelector.h"
#include "app/transfer/TransferDialog.h"

#include "app/support/FakePorts.h"
#include "app/support/FakeTransfers.h"
#include "app/support/ProgramFolder.h"
#include "app/support/WindowTexts.h"

#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "support/CodeSets.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "widgets/WaveformView.h"

#include <QAction>
#include <QtTest>

// Checks that every text of five windows changes from the first language to each other language.
// UntranslatedTexts is given a factory, so each window is built anew under every language; the
// texts still equal to the first language's are returned, and check fails with them, one per line.
// initTestCase builds a program folder, points the app path at it and loads its sys02.lib.
// cleanupTestCase sets language 1 back and releases these in reverse order.
class DialogTextsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apptest::ProgramFolder> folder_;
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
    std::unique_ptr<testsupport::ScopedProtocolTable> table_;
    app::LanguageFileTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;

    void check(const QStringList& untranslated) {
        // An empty list passes; otherwise the failure message lists each untranslated text on its
        // own line.
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }

private slots:
    void initTestCase() {
        folder_ = std::make_unique<apptest::ProgramFolder>();
        QVERIFY(folder_->ok());
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(folder_->path(), folder_->userFolder());
        table_ = std::make_unique<testsupport::ScopedProtocolTable>(
            folder_->dataFile(QStringLiteral("sys02.lib")));
        QVERIFY(table_->Loaded());
        // At least two languages are needed, or there is nothing to compare.
        QVERIFY(texts_.languageCount() >= 2);
    }

    void cleanupTestCase() {
        // Language 1 is restored first; then the table, the app path and the folder are released
        // in the reverse of their creation.
        texts_.setCurrentLanguage(1);
        table_.reset();
        appPath_.reset();
        folder_.reset();
    }

    void transferDialog() {
        // The code set and the fakes stay in scope for every factory call UntranslatedTexts makes.
        CodeSet codes = testsupport::CodeSetWithKeys(4, false);
        app::AppContext context;
        context.codeSet = &codes;
        apptest::FakeTransfers transfers;
        apptest::FakeHistory history;
        apptest::FakeReadBackReceiver readBack;
        check(apptest::UntranslatedTexts(texts_, [&] {
            return std::make_unique<app::TransferDialog>(
                context,
                app::TransferDialogLogic::Ports{texts_, prompts_, device_, transfers, history, readBack});
        }));
    }

    void modelSelector() {
        app::RunOptions options;
        app::AppContext context;
        context.options = &options;
        check(apptest::UntranslatedTexts(texts_,
                                         [&] { return std::make_unique<app::ModelSelector>(context); }));
    }

    void macroKeyEditor() {
        CodeSet codes = testsupport::CodeSetWithKeys(2, false);
        // Key 1 is made a macro key so the editor opens on it.
        codes.KeyList[1].PageAssign = kPageAssignMacro;
        check(apptest::UntranslatedTexts(texts_,
                                         [&] { return std::make_unique<app::MacroKeyEditor>(codes, 1); }));
    }

    // The preview's title is painted, not shown by a control.
    void protocolSelector() {
        // Collects the control texts first; the painted preview title is checked separately and
        // added to this list.
        QStringList untranslated =
            apptest::UntranslatedTexts(texts_, [] { return std::make_unique<app::ProtocolSelector>(); });
        const auto title = [] {
            // Each call builds a fresh selector, so the title is read in the current language.
            return app::ProtocolSelector().findChild<WaveformView*>(QStringLiteral("WaveShow1"))->Title();
        };
        texts_.setCurrentLanguage(1);
        const QString first = title();
        for (int language = 2; language <= texts_.languageCount(); ++language) {
            texts_.setCurrentLanguage(language);
            // A title equal to language 1's under any later language is reported with its form and
            // control name.
            if (title() == first)
                untranslated << QStringLiteral("frmGeShiSelect.WaveShow1.Title \"%1\"").arg(first);
        }
        // Set back to the first language before the verdict, so a failure does not leave another
        // language current.
        texts_.setCurrentLanguage(1);
        check(untranslated);
    }

    // In advanced mode, with a coded first key, so that the value columns show.
    void codeEditor() {
        app::CodeEditRequest request;
        request.entryIndex = -1;
        ColumnCode slot;
        // Needs PID0045 from the loaded table.
        slot.FormatIndex = FindFormatByPid("PID0045");
        QVERIFY(slot.FormatIndex >= 0);
        slot.Pid = ProtocolTable[std::size_t(slot.FormatIndex)].Tree->RootRecord()->ProtocolId();
        slot.Caption = "POWER";
        // The second slot is a default ColumnCode, so it has no code.
        request.keySlots = {slot, ColumnCode{}};
        apptest::FakeDialogs dialogs;
        app::ProgramLearnedDecoder decoder;
        check(apptest::UntranslatedTexts(texts_, [&] {
            auto window = std::make_unique<app::CodeEditorWindow>(
                app::AppContext{}, app::CodeEditorPorts{prompts_, texts_, dialogs, device_, decoder}, request,
                true);
            // Advanced mode is turned on inside the factory, so the value columns' texts are built
            // and compared too.
            window->findChild<QAction*>(QStringLiteral("tbnAdvanced"))->trigger();
            return window;
        }));
    }
};

QTEST_MAIN(DialogTextsTest)
#include "DialogTextsTest.moc"
