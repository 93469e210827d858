/*
 * Runs the whole batch programmer on an emulated bus under Qt Test. The test controller supplies
 * the image, a BatchWindow built on a BatchDeviceManager starts slot threads through FastThread,
 * and the tests read each slot's outcome from its labStatus label. One test checks that family-1
 * remotes are written once per plug-in and that remotes left plugged in are not rewritten. The
 * other checks that closing the window quickly ends eight running family-0 threads.
 */
#include "batch/BatchDeviceManager.h"
#include "batch/BatchTexts.h"
#include "batch/BatchWindow.h"
#include "batch/SlotTransferThread.h"
#include "batch/support/TestController.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferFixtures.h"
#include "platform/EmulatedHidBus.h"
#include "platform/WindowMessages.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

using namespace batch;
using transfertest::Bytes;

// The whole batch programmer on the emulated bus: the test controller hands the
// image over, the slot threads write the emulated remotes.
class BatchProgrammingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void family1RemotesAreWrittenOncePerPlugIn();
    void closingStopsEightFamily0Threads();

private:
    // The thread factory handed to BatchWindow; the short poll, retry and next-remote times keep
    // the tests fast.
    static std::unique_ptr<platform::WorkerThread> FastThread(BatchDeviceManager& devices, SlotJob job) {
        SlotTimings timings;
        timings.transfer = transfertest::FastTimings();
        timings.devicePollMs = 5;
        timings.headRetryMs = 5;
        timings.nextRemoteMs = 50;
        return std::make_unique<SlotTransferThread>(devices, std::move(job), timings);
    }
    static QString StatusOf(BatchWindow& window, int slot) {
        return window.findChild<QLabel*>(QStringLiteral("labStatus%1").arg(slot))->text();
    }
    // The label's WindowText colour; a finished slot shows QColor(0, 128, 0).
    static QColor ColorOf(BatchWindow& window, int slot) {
        return window.findChild<QLabel*>(QStringLiteral("labStatus%1").arg(slot))
            ->palette()
            .color(QPalette::WindowText);
    }
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
};

// Qt Test calls init before each test function, so every test gets a fresh app path and the
// previous one is destroyed on reassignment.
void BatchProgrammingTest::init() {
    appPath_ = std::make_unique<testsupport::ScopedAppPath>(testsupport::BuiltAppDir());
}

void BatchProgrammingTest::family1RemotesAreWrittenOncePerPlugIn() {
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices(bus);
    std::vector<std::shared_ptr<EmulatedFamily1Remote>> remotes;
    std::vector<platform::EmulatedHidDevice*> plugged;
    for (int product : {3, 5, 8}) {
        remotes.push_back(std::make_shared<EmulatedFamily1Remote>(product));
        plugged.push_back(
            &bus.addDevice(QStringLiteral("USB Kal%1").arg(product), 0x04D9, 0xE002, remotes.back()));
    }
    // Added without a program. A family-1 image leaves the family-0 product disabled, so slot 3
    // shows text 67.
    bus.addDevice(QStringLiteral("USB Kal0")); // a family-0 programmer: not enabled
    batchtest::TestController controller;
    const Bytes image = transfertest::Family1Image(true);
    // The flag is true with the family-1 image here and false with the family-0 image below.
    controller.answerWith(true,
                          QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    BatchWindow window(devices, {FastThread, controller.address()});
    window.show();

    const QString done = LangText(72);
    QTRY_VERIFY_WITH_TIMEOUT(
        StatusOf(window, 0) == done && StatusOf(window, 1) == done && StatusOf(window, 2) == done, 10000);
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(ColorOf(window, slot), QColor(0, 128, 0));
        QCOMPARE(remotes[std::size_t(slot)]->completedWrites(), 1);
    }
    QCOMPARE(StatusOf(window, 3), LangText(67)); // the family-0 programmer has no slot

    // Another slot changes: the remotes that stay are not written again.
    bus.unplug(*plugged[2]);
    // Slot 2 returns to text 67 once its device is gone; the 200 ms wait then gives any unwanted
    // rewrite of the other remotes time to show.
    QTRY_COMPARE_WITH_TIMEOUT(StatusOf(window, 2), LangText(67), 2000);
    QTest::qWait(200);
    QCOMPARE(remotes[0]->completedWrites(), 1);
    QCOMPARE(remotes[1]->completedWrites(), 1);
    // Plugged in again, the remote is written again.
    bus.plug(*plugged[2]);
    // Plugging it back writes remote 2 a second time, while remote 0 stays at one write.
    QTRY_COMPARE_WITH_TIMEOUT(remotes[2]->completedWrites(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(StatusOf(window, 2), done, 2000);
    QCOMPARE(remotes[0]->completedWrites(), 1);
}

void BatchProgrammingTest::closingStopsEightFamily0Threads() {
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices(bus);
    for (int i = 0; i < 8; ++i)
        bus.addDevice(QStringLiteral("USB Kal%1").arg(i % 2 ? 1 : 7), 0x04D9, 0xE002,
                      std::make_shared<EmulatedFamily0Remote>());
    batchtest::TestController controller;
    const Bytes image = transfertest::Family0Image(true);
    controller.answerWith(false,
                          QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    BatchWindow window(devices, {FastThread, controller.address()});
    window.show();
    // Once the window's timer is no longer active, every slot must already have a thread.
    QTRY_VERIFY_WITH_TIMEOUT(!window.logic().timerActive(), 3000);
    for (int slot = 0; slot < kSlotCount; ++slot)
        QVERIFY(window.logic().hasThread(slot));
    QTest::qWait(100); // the threads are in the middle of their writes
    QElapsedTimer clock;
    clock.start();
    // Family-0 threads run until stopped, so closing the window must stop all of them within 2 s
    // and leave no slot with a thread.
    window.close();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    for (int slot = 0; slot < kSlotCount; ++slot)
        QVERIFY(!window.logic().hasThread(slot));
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(BatchProgrammingTest)
#include "BatchProgrammingTest.moc"
