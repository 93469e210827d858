// The windows' wait-box port shows and hides the program's one wait box.
#include "app/shared/SharedWaitBox.h"

#include "widgets/WaitBox.h"

#include <QtTest>

class SharedWaitBoxTest : public QObject {
    Q_OBJECT
private slots:
    void showsAndHidesTheProgramsWaitBox();
};

void SharedWaitBoxTest::showsAndHidesTheProgramsWaitBox() {
    app::SharedWaitBox port;
    port.show(QStringLiteral("before start-up")); // no box yet: nothing happens
    port.hide();

    WaitBox box;
    SetProgramWaitBox(&box);
    port.show(QStringLiteral("Please wait..."));
    QVERIFY(box.isVisible());
    QCOMPARE(box.text(), QStringLiteral("Please wait..."));
    port.show(QStringLiteral("Still working"));
    QCOMPARE(box.text(), QStringLiteral("Still working"));
    port.hide();
    QVERIFY(!box.isVisible());
    SetProgramWaitBox(nullptr);
}

QTEST_MAIN(SharedWaitBoxTest)
#include "SharedWaitBoxTest.moc"
