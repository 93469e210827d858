// The sample window's view, never shown: its controls are found by name, and
// what the user does with them reaches the logic and through it the ports.
#include "app/support/SampleWindow.h"
#include "app/support/FakePorts.h"

#include "support/CodeSets.h"
#include "support/FakeMessageService.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

class SampleWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsForwardToTheLogic();
};

void SampleWindowTest::controlsForwardToTheLogic() {
    // Two pages named TV and DVD, each cut to three keys, with only the first key's caption set on
    // each page.
    CodeSet codes = testsupport::CodeSetWithKeys(3, false);
    codes.PageCount = 2;
    codes.PageNames[0] = "TV";
    codes.PageNames[1] = "DVD";
    for (int page = 0; page < 2; ++page) {
        codes.Keys[std::size_t(page)].resize(3);
        codes.Keys[std::size_t(page)][0].Caption = page == 0 ? "Power" : "Play";
    }
    app::AppContext context;
    context.codeSet = &codes;
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDevice device;
    apptest::FakeWaitBox waitBox;

    // The ports are passed in order: texts, prompts, device and wait box. The window is never
    // shown.
    apptest::SampleWindow window(context, {texts, prompts, device, waitBox}, 60000);
    QVERIFY(!window.isVisible());
    auto* tabs = window.findChild<QTabBar*>(QStringLiteral("tabPages"));
    auto* grid = window.findChild<QTableView*>(QStringLiteral("tsGrid1"));
    auto* clear = window.findChild<QPushButton*>(QStringLiteral("btnClear"));
    auto* state = window.findChild<QLabel*>(QStringLiteral("labDevice"));
    QVERIFY(tabs && grid && clear && state);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("DVD"));
    // Row 0, column 2 shows the caption of the current page's first key.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("Power"));

    // Switching the tab moves the logic to page 1 and refills the grid with that page's captions.
    tabs->setCurrentIndex(1);
    QCOMPARE(window.logic().page(), 1);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("Play"));

    // The one queued Yes answers the clear prompt. Only the current DVD page's key loses its
    // caption, while TV keeps Power.
    prompts.answers = {platform::MessageAnswer::Yes};
    clear->click();
    QCOMPARE(prompts.shown.size(), std::size_t(1));
    QCOMPARE(codes.Keys[1][0].Caption, std::string());
    QCOMPARE(codes.Keys[0][0].Caption, std::string("Power"));

    // FormShow sets the device label from text id 6, which the fake answers with its default text.
    window.logic().FormShow();
    QCOMPARE(state->text(), apptest::FakeTexts::DefaultText(6));
    window.reject(); // closing gives the device handler back
    QVERIFY(!device.hasChangeHandler());
}

QTEST_MAIN(SampleWindowTest)
#include "SampleWindowTest.moc"
