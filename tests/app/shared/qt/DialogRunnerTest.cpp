// Modal sub-dialogs through the dialog runner, and the UI state the windows
// ask while one is open.
#include "app/shared/DialogRunner.h"
#include "app/shared/WidgetUiState.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Carries a name in and the chosen name out; the runner picks the handler by the request's type.
struct NameRequest : app::DialogRequest {
    QString given;
    QString chosen;
};
// A request type that no handler is registered for.
struct OtherRequest : app::DialogRequest {};

} // namespace

class DialogRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void servedRequestShowsItsDialogModally();
    void unservedRequestShowsNothing();
};

void DialogRunnerTest::servedRequestShowsItsDialogModally() {
    QWidget main;
    main.setObjectName(QStringLiteral("frmCat"));
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    app::WidgetUiState ui(&main);
    QVERIFY(ui.mainWindowActive());
    QVERIFY(!ui.modalDialogOpen());

    app::DialogRunner runner(&main);
    bool modalWhileOpen = false;
    bool mainActiveWhileOpen = true;
    QWidget* parentSeen = nullptr;
    // The handler gets the runner's parent widget, runs its own dialog and returns whether it was
    // accepted.
    runner.serve<NameRequest>([&](NameRequest& request, QWidget* parent) {
        parentSeen = parent;
        QDialog dialog(parent);
        auto* edit = new QLineEdit(request.given, &dialog);
        edit->setObjectName(QStringLiteral("edtName"));
        // Runs only once exec's event loop is going, so the UI state is read while the dialog is
        // modal; then it types and accepts.
        QTimer::singleShot(0, &dialog, [&] {
            modalWhileOpen = ui.modalDialogOpen();
            mainActiveWhileOpen = ui.mainWindowActive();
            dialog.findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("typed"));
            dialog.accept();
        });
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request.chosen = edit->text();
        return true;
    });

    NameRequest request;
    request.given = QStringLiteral("old");
    // The runner returns the handler's result, and chosen is set only on accept.
    QVERIFY(runner.run(request));
    QCOMPARE(request.chosen, QStringLiteral("typed"));
    QCOMPARE(parentSeen, &main);
    QVERIFY(modalWhileOpen);
    QVERIFY(!mainActiveWhileOpen);
    QVERIFY(!ui.modalDialogOpen());
}

void DialogRunnerTest::unservedRequestShowsNothing() {
    app::DialogRunner runner;
    int shown = 0;
    // The comma expression counts the call and still returns true, so a zero count proves the
    // handler never ran.
    runner.serve<NameRequest>([&](NameRequest&, QWidget*) { return ++shown, true; });
    OtherRequest other;
    QVERIFY(!runner.run(other));
    QCOMPARE(shown, 0);

    // With no main window, the state reports no active main window.
    app::WidgetUiState noWindow(nullptr);
    QVERIFY(!noWindow.mainWindowActive());
}

QTEST_MAIN(DialogRunnerTest)
#include "DialogRunnerTest.moc"
