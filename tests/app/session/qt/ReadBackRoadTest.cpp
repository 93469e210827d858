// The road a user takes to copy a factory code into a remote and see it come
// back, in the program's own windows on a copy of the generated data set and a
// family-1 remote on the emulated bus: choose the model, type the code on page
// 0, program (the download history shows the recording), clear the page, read
// the remote back, change the settings, end.
// The program folder stays as it was; the user's files are in the user's
// folder and outlive a new program folder. With QUZ_SCREENSHOT_DIR set, the
// main window before and after the read is saved there as
// main-window-before-read.png and main-window-after-read.png.
#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "app/shared/Settings.h"
#include "app/shared/TextPort.h"
#include "app/support/ModalHandler.h"
#include "app/support/PageKeyCodes.h"
#include "app/support/ProgramFolder.h"
#include "app/support/QuickSession.h"
#include "app/transfer/TransferDialog.h"
#include "data/CodeSet.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/OffscreenScreen.h"
#include "support/WidgetPictures.h"
#include "widgets/DeviceTabStrip.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

using namespace std::chrono_literals;

// The screen of a small laptop, as the pictures show the window.
const testsupport::OffscreenScreen screen(1366, 768);

} // namespace

class ReadBackRoadTest : public QObject {
    Q_OBJECT

private slots:
    void typedCodeProgrammedClearedAndReadBack();
};

void ReadBackRoadTest::typedCodeProgrammedClearedAndReadBack() {
    QVERIFY(testsupport::UseScreenshotFont());
    testsupport::HangGuard guard(120s, "the road from a typed code to the remote and back");
    apptest::ProgramFolder folder;
    QVERIFY(folder.ok());
    const QStringList programFiles = folder.listing();
    platform::ScopedHidBus bus;
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    testsupport::FakeMessageService messages;
    auto session = apptest::StartQuickSession(folder.path(), true);
    QVERIFY(session);
    app::MainWindow& window = session->mainWindow();
    app::TransferDialog& dialog = session->transferDialog();
    const auto cancel = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(cancel);

    // The remote is there at the start and read at once; it holds nothing yet,
    // so the user cancels that read.
    bool cancelled = false;
    apptest::WithModalHandler(
        [&](QWidget& modal) {
            if (&modal == &dialog && !cancelled) {
                cancelled = true;
                cancel->click();
            }
        },
        [&] {
            session->ShowFirst();
            QVERIFY(testsupport::ServeEventsUntil([&] { return cancelled && !dialog.isVisible(); }, 10s));
        });
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The model selector: the family-1 default model.
    auto* choose = window.findChild<QAction*>(QStringLiteral("menuSetDesModel"));
    QVERIFY(choose);
    bool chosen = false;
    apptest::WithModalHandler(
        [&](QWidget& modal) {
            auto* grid = modal.findChild<QTableView*>(QStringLiteral("tsGrid1"));
            auto* ok = modal.findChild<QPushButton*>(QStringLiteral("Button1"));
            if (modal.objectName() != QStringLiteral("frmModelEdit") || !grid || !ok)
                return;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 0).data().toString().contains(QStringLiteral("URC-6"))) {
                    grid->selectRow(row);
                    grid->setCurrentIndex(grid->model()->index(row, 0));
                    chosen = true;
                    ok->click();
                    return;
                }
        },
        [&] { choose->trigger(); });
    QVERIFY(chosen);
    QCOMPARE(CurrentCodeSet.ModelId, 0x0A0B);
    QVERIFY(CurrentCodeSet.IsUsb);

    // A factory code typed into page 0.
    auto* tabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab1"));
    auto* readTabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab2"));
    QVERIFY(tabs && readTabs);
    tabs->setTabActive(0);
    const QString code = apptest::FactoryCodeText(0);
    QTest::keyClicks(tabs->codeEdit(0), code);
    QVERIFY(PageProgrammedKeyCount(CurrentCodeSet, 0) > 0);
    const auto typed = apptest::PageKeyCodes(CurrentCodeSet, 0);

    // Programmed: the dialog closes by itself after the write.
    auto* program = window.findChild<QAction*>(QStringLiteral("actWrite"));
    auto* read = window.findChild<QAction*>(QStringLiteral("actRead"));
    QVERIFY(program && read);
    program->trigger();
    QVERIFY(testsupport::ServeEventsUntil([&] { return !dialog.isVisible(); }, 20s));
    QCOMPARE(remote->completedWrites(), 1);
    QCOMPARE(readTabs->infoText(0), "Code." + code);
    // The recording shows in the download history without a restart.
    auto* historyList = window.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(historyList);
    QVERIFY(testsupport::ServeEventsUntil([&] { return historyList->count() == 1; }, 10s));

    // Cleared: the page holds nothing.
    tabs->codeEdit(0)->clear();
    QCOMPARE(PageProgrammedKeyCount(CurrentCodeSet, 0), 0);
    QVERIFY(testsupport::KeepPicture(window, QStringLiteral("main-window-before-read.png")));

    // Read back: the same codes on page 0, in the code set and on its tab.
    read->trigger();
    QVERIFY(testsupport::ServeEventsUntil([&] { return !dialog.isVisible(); }, 20s));
    QCOMPARE(CurrentCodeSet.ModelId, 0x0A0B);
    QVERIFY(apptest::PageKeyCodes(CurrentCodeSet, 0) == typed);
    QCOMPARE(tabs->codeEdit(0)->text(), code);
    QCOMPARE(readTabs->infoText(0), "Code." + code);
    QVERIFY2(messages.shown.empty(), messages.shown.empty() ? "" : qPrintable(messages.shown[0].text));
    QVERIFY(testsupport::KeepPicture(window, QStringLiteral("main-window-after-read.png")));

    // The settings, changed and taken with Ok.
    app::LanguageFileTexts texts;
    {
        app::SettingsDialog settings({texts, messages});
        auto* company = settings.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        auto* ok = settings.findChild<QPushButton*>(QStringLiteral("Button1"));
        QVERIFY(company && ok);
        company->setText(QStringLiteral("Remote Service"));
        ok->click();
    }
    QVERIFY(messages.shown.empty());
    session.reset();

    // The program folder is as it was; the user's files are in the user's folder.
    QCOMPARE(folder.listing(), programFiles);
    const QString history = folder.userFile(QStringLiteral("data/HistoryEx1.dat"));
    for (const QString& file : {folder.userFile(QStringLiteral("config.ini")),
                                folder.userFile(QStringLiteral("data/print.ini")), history})
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));

    // A new program folder, as a removed and rebuilt build folder gives: the
    // user's files are still there and in use.
    const qint64 historySize = QFileInfo(history).size();
    QVERIFY(folder.rebuild());
    session = apptest::StartQuickSession(folder.path(), true);
    QVERIFY(session);
    QCOMPARE(app::PrintSettings().title().company, QStringLiteral("Remote Service"));
    QCOMPARE(QFileInfo(history).size(), historySize);
    session.reset();
    QCOMPARE(folder.listing().size(), programFiles.size());
}

QTEST_MAIN(ReadBackRoadTest)
#include "ReadBackRoadTest.moc"
