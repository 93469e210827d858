// The transmitting search's window: its controls while stepping runs, and
// stepping ended by closing the window that holds it or by replacing the
// search, also from inside a step. With QUZ_SCREENSHOT_DIR set, its picture is
// written there (docs/images holds the one the developer notes show).
#include "app/search/TransmittingSearch.h"
#include "app/search/SearchKeyTable.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

using namespace std::chrono_literals;

// Answers every query with no transfer open.
class NoTransfer : public app::TransferStatePort {
public:
    bool transferOpen() const override { return false; }
};

// Codes 10 to 14, each with every search key in the NEC format.
KeyDatabaseContent FiveCodes() {
    // One group holds five slots, named "10" to "14". Each slot gives every entry of
    // SearchKeyTable a parameter set whose third value differs per key number.
    KeyDatabaseContent content;
    content.Groups.resize(1);
    for (int code = 10; code <= 14; ++code) {
        std::vector<LibraryKey> items;
        for (const app::SearchKeyEntry& key : app::SearchKeyTable) {
            LibraryKey item;
            item.Pid = "PID0295";
            item.KeyNumber = key.KeyNumber;
            item.Params = {0, 0xBF, 0x10 + key.KeyNumber, 0};
            items.push_back(item);
        }
        content.Groups[0].Slots.push_back(StoredKeyBlock{std::to_string(code), items});
    }
    return content;
}

// One candidate per slot of FiveCodes, in the order stepping visits them. Starting makes row 0
// current, and the first step moves to row 1.
std::vector<app::SearchCandidate> Candidates() {
    return {{1, 10, true}, {1, 11, true}, {1, 12, true}, {1, 13, true}, {1, 14, true}};
}

} // namespace

class TransmittingSearchTest : public QObject {
    Q_OBJECT

    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeSearchRecords records_{FiveCodes(), {}};
    apptest::FakeDevice device_;
    apptest::FakeImageBuilders builders_;
    NoTransfer transfers_;
    // The clock that the search reads through makeSearch's lambda. Tests advance it by hand so
    // that the next step falls due without real waiting.
    std::uint32_t now_ = 0;

    // The device is reopened and its sent packets cleared on each call, so packet counts start at
    // zero for every search. With no parent, the caller owns the returned search.
    app::TransmittingSearch* makeSearch(QWidget* parent = nullptr) {
        device_.open = true;
        device_.sent.clear();
        auto* search = new app::TransmittingSearch(
            {texts_, prompts_, waitBox_, records_, device_, builders_, transfers_}, [this] { return now_; },
            parent);
        search->setCandidates(app::CandidateSource::Factory, Candidates());
        return search;
    }
    // A missing control stops the whole run with qFatal instead of returning null for the test to
    // dereference.
    template <class T> static T* child(QWidget& search, const char* name) {
        auto* found = search.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Starts stepping with POWER active, as the user does.
    static void startStepping(app::TransmittingSearch& search) {
        // Making key 0 active and pressing it sends one packet. The Button4 click then starts
        // stepping and sends the first step at once, which is why the row is 1 right after this
        // call.
        search.picture().SetActiveKey(0);
        search.rushLogic().KeyPressed(0);
        QTest::mouseClick(child<QPushButton>(search, "Button4"), Qt::LeftButton);
    }

private slots:
    // The fixture library must be loaded before each test function runs.
    void init() { QVERIFY(library_.Loaded()); }

    void theControlsRestWhileSteppingRuns() {
        std::unique_ptr<app::TransmittingSearch> search(makeSearch());
        auto* spin = child<QSpinBox>(*search, "SpinEdit1");
        // Stepping starts at 4, the spin box's minimum, with a range of 4 to 9.
        QCOMPARE(spin->value(), 4);
        QCOMPARE(spin->minimum(), 4);
        QCOMPARE(spin->maximum(), 9);
        QCOMPARE(child<QLabel>(*search, "labCurrCodeNo")->text(),
                 QString::fromStdString(DisplayedCode(1, 10)));
        QVERIFY(!child<QCheckBox>(*search, "CheckBox1")->isEnabled()); // no key active yet
        QVERIFY(!child<QPushButton>(*search, "Button1")->isEnabled()); // the first is current
        QVERIFY(!child<QPushButton>(*search, "Button3")->isEnabled());

        startStepping(*search);
        QVERIFY(search->rushLogic().autoRunning());
        QCOMPARE(search->resultList().currentIndex().row(), 1);
        QVERIFY(search->picture().IsFlashing());
        // While stepping runs, every listed control is disabled and only Button3 stays usable to
        // stop it.
        for (const char* name :
             {"Button1", "Button2", "Button4", "CheckBox1", "SpinEdit1", "ListBox1", "IrFlashPicture1"})
            QVERIFY2(!child<QWidget>(*search, name)->isEnabled(), name);
        // Stopping restores the listed controls, and Button3 is disabled again until the next
        // start.
        QTest::mouseClick(child<QPushButton>(*search, "Button3"), Qt::LeftButton);
        QVERIFY(!search->rushLogic().autoRunning());
        for (const char* name :
             {"Button1", "Button2", "Button4", "CheckBox1", "SpinEdit1", "ListBox1", "IrFlashPicture1"})
            QVERIFY2(child<QWidget>(*search, name)->isEnabled(), name);
        QVERIFY(!child<QPushButton>(*search, "Button3")->isEnabled());
    }

    void closingTheWindowThatHoldsTheSearchStopsStepping() {
        QDialog browser;
        auto* layout = new QVBoxLayout(&browser);
        app::TransmittingSearch* search = makeSearch(&browser);
        layout->addWidget(search);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        startStepping(*search);
        QVERIFY(search->rushLogic().autoRunning());
        // Closed from inside the next step's send: that packet still goes out.
        device_.duringSend = [&] { browser.reject(); };
        // Moving the clock on by 4000 makes the next poll send a step, which calls duringSend and
        // closes the dialog while that send is still in progress.
        now_ += 4000;
        QVERIFY(testsupport::ServeEventsUntil([&] { return !browser.isVisible(); }, 5s));
        QVERIFY(!search->rushLogic().autoRunning());
        const std::size_t sent = device_.sent.size();
        // A large clock jump plus two poll periods of real waiting gives any live stepper at least
        // one chance to send. An unchanged count shows that stepping stopped.
        now_ += 60000;
        QTest::qWait(2 * app::AutoStepper::kPollMs);
        QCOMPARE(device_.sent.size(), sent);
    }

    void replacingTheSearchDuringAStepWaitsUntilTheStepReturned() {
        QObject panel;
        QPointer<app::TransmittingSearch> search = makeSearch();
        search->show();
        startStepping(*search);
        QVERIFY(search->rushLogic().autoRunning());
        // The search tab changes while the next step sends: the panel deletes
        // the search, which goes once its step returned.
        bool busyInside = false;
        device_.duringSend = [&] {
            // Records that the search reports itself busy while its own send runs.
            busyInside = search->busy();
            // Inside the step, DeleteSearchWhenIdle only hides the search and stops stepping. The
            // object survives even after processing events, and it is deleted once the send
            // returns.
            app::DeleteSearchWhenIdle(search, &panel);
            QVERIFY(search);
            QVERIFY(!search->isVisible());
            QVERIFY(!search->rushLogic().autoRunning());
            QCoreApplication::processEvents();
            QVERIFY(search);
        };
        now_ += 4000;
        // The QPointer turns null only when the search has really been deleted.
        QVERIFY(testsupport::ServeEventsUntil([&] { return search.isNull(); }, 5s));
        QVERIFY(busyInside);
        const std::size_t sent = device_.sent.size();
        QCOMPARE(sent, std::size_t{3}); // the key press and two steps
        now_ += 60000;
        QTest::qWait(2 * app::AutoStepper::kPollMs);
        QCOMPARE(device_.sent.size(), sent);

        // Deleted between two polls: at once, as an idle search is.
        search = makeSearch();
        startStepping(*search);
        app::DeleteSearchWhenIdle(search, &panel);
        QVERIFY(search.isNull());
        now_ += 60000;
        QTest::qWait(2 * app::AutoStepper::kPollMs);
        // Two packets are the key press and the first step sent by the Button4 click; no poll sent
        // anything after the deletion.
        QCOMPARE(device_.sent.size(), std::size_t{2});
    }

    void pictureOfTheTransmittingSearch() {
        QVERIFY(testsupport::UseScreenshotFont());
        std::unique_ptr<app::TransmittingSearch> search(makeSearch());
        // The active key is pressed and CheckBox1 ticked, which is enabled only once a key is
        // active. One manual step then leaves the window in a stepped state without starting
        // automatic stepping.
        search->picture().SetActiveKey(0);
        search->rushLogic().KeyPressed(0);
        child<QCheckBox>(*search, "CheckBox1")->click();
        search->rushLogic().NextClick();
        // A fixed size keeps the saved picture the same from run to run.
        search->resize(470, 560);
        search->show();
        QVERIFY(testsupport::KeepPicture(*search, QStringLiteral("transmitting-search.png")));
    }

private:
    // Members are destroyed in reverse order, so the application path is restored before the
    // fixture library is released.
    testsupport::ScopedFixtureLibrary library_;
    testsupport::ScopedAppPath app_{testsupport::BuiltAppDir()};
};

QTEST_MAIN(TransmittingSearchTest)
#include "TransmittingSearchTest.moc"
