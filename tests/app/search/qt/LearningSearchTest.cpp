// The learning search's widget: the learning picture of the model's family,
// the guide's colours, a learned code on the picture and the result list, and
// "Cancel the key filter". With QUZ_SCREENSHOT_DIR set, its picture is written
// there (docs/images holds the one the developer notes show).
#include "app/search/LearningSearch.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "data/ProtocolLibrary.h"
#include "support/DecodingFixtures.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Worked example: function 0x10 gives {0x00, 0xBF, 0x10, 0xEF}, because 0xFF minus 0x10 is 0xEF.
// These are the same bytes that PowerSignal encodes, so a learned POWER matches codes 10 and 11.
LibraryKey Item(std::uint8_t keyNumber, std::int32_t function) {
    LibraryKey item;
    item.Pid = "PID0295"; // NEC
    item.KeyNumber = keyNumber;
    item.Params = {0x00, 0xBF, function, 0xFF - function};
    return item;
}

// Codes 10 and 11 have the same POWER, code 12 another.
KeyDatabaseContent ThreeCodes() {
    // All three blocks hold only key number 0.
    KeyDatabaseContent content;
    content.Groups.resize(1);
    content.Groups[0].Slots = {StoredKeyBlock{"10", {Item(0, 0x10)}}, StoredKeyBlock{"11", {Item(0, 0x10)}},
                               StoredKeyBlock{"12", {Item(0, 0x11)}}};
    return content;
}

// Finds the NEC format by its PID and encodes the POWER bytes into durations through that format's
// tree. The fake device then delivers them as a learned signal.
DurationList PowerSignal() {
    const int nec = FindFormatByPid("PID0295");
    return decodingtest::EncodeLearned(*ProtocolTable[static_cast<std::size_t>(nec)].Tree,
                                       {0x00, 0xBF, 0x10, 0xEF});
}

// The guide's colour is read from its WindowText palette role.
QColor GuideColour(const QLabel& guide) {
    return guide.palette().color(QPalette::WindowText);
}

} // namespace

class LearningSearchTest : public QObject {
    Q_OBJECT

    apptest::FakeTexts texts_;
    apptest::FakeWaitBox waitBox_;

private slots:
    // Texts 6 and 73 are filled in so the guide's text can be compared. The check after the unplug
    // compares the guide with text 6 itself.
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
        texts_.texts[73] =
            QStringLiteral("Point the original remote control at the learning device and press its "
                           "key \"%s\".");
        texts_.texts[6] =
            QStringLiteral("The USB device is not connected. Please connect it to the computer.");
    }

    // For each family, the Image1 label gets a picture from the built app directory. The second
    // VERIFY2 argument names the file expected for that family.
    void learningPictureOfEitherFamily() {
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        apptest::FakeSearchRecords records;
        apptest::FakeDevice device;
        for (const bool usbModel : {false, true}) {
            CodeSet codes;
            codes.IsUsb = usbModel;
            app::AppContext context;
            context.codeSet = &codes;
            app::LearningSearch search(context, {texts_, waitBox_, records, device});
            const auto* image = search.findChild<QLabel*>(QStringLiteral("Image1"));
            QVERIFY(image);
            QVERIFY2(!image->pixmap().isNull(), usbModel ? "usblearning.jpg" : "irlearning.jpg");
        }
        QTemporaryDir empty;
        const testsupport::ScopedAppPath none(empty.path());
        // An empty context and an app directory with no pictures.
        app::LearningSearch search({}, {texts_, waitBox_, records, device});
        QVERIFY(search.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        QCOMPARE(search.picture().Keys().KeyCount(), 20); // the search works without its pictures
    }

    void learnedCodeNarrowsTheListUntilTheKeyFilterIsCancelled() {
        const testsupport::ScopedFixtureLibrary library;
        QVERIFY(library.Loaded());
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        apptest::FakeSearchRecords records(ThreeCodes(), {});
        apptest::FakeDevice device;
        // The device is already open, so showing the search starts learning.
        device.open = true;
        app::LearningSearch search({}, {texts_, waitBox_, records, device});
        auto* guide = search.findChild<QLabel*>(QStringLiteral("labPressGuide"));
        auto* cancel = search.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        auto* count = search.findChild<QLabel*>(QStringLiteral("labCurrCounts"));
        QVERIFY(guide && cancel && count);
        search.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}, {1, 12, true}});
        // A fixed size so that the kept picture is always the same size.
        search.resize(470, 480);
        search.show();
        QVERIFY(device.learning);
        // POWER is the first key to learn. The guide shows it in navy, and "Cancel the key filter"
        // stays disabled until something is learned.
        QCOMPARE(search.picture().Keys().Active(), 0);
        QVERIFY(guide->text().endsWith(QStringLiteral("\"POWER\".")));
        QCOMPARE(GuideColour(*guide), QColor(0, 0, 128));
        QVERIFY(!cancel->isEnabled());

        // The learned POWER matches codes 10 and 11, so two of the three remain.
        device.learn(PowerSignal(), 38000);
        QVERIFY(search.picture().Keys().KeyChecked(0));
        QCOMPARE(count->text(), QStringLiteral("2"));
        QVERIFY(cancel->isChecked() && cancel->isEnabled());
        // Cancelling the filter clears the mark and brings back all three codes.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!search.picture().Keys().KeyChecked(0));
        QVERIFY(!cancel->isChecked() && !cancel->isEnabled());
        QCOMPARE(count->text(), QStringLiteral("3"));

        // Unplugging turns the guide red, shows text 6 and stops learning. QTRY_ polls the event
        // loop until the change arrives or a timeout passes.
        device.plug(false);
        QTRY_COMPARE(GuideColour(*guide), QColor(Qt::red));
        QCOMPARE(guide->text(), texts_.text(6));
        QVERIFY(!device.learning);
        // Plugging back in restarts learning. The second learn marks POWER again before the
        // picture is kept.
        device.plug(true);
        QTRY_VERIFY(device.learning);
        device.learn(PowerSignal(), 38000);
        QVERIFY(testsupport::KeepPicture(search, QStringLiteral("learning-search.png")));

        // The browser's new candidates are filtered by the marks the search keeps.
        search.setCandidates(app::CandidateSource::Factory, {{1, 12, true}, {1, 11, true}});
        QCOMPARE(count->text(), QStringLiteral("1"));
        QVERIFY(search.picture().Keys().KeyChecked(0));
    }
};

QTEST_MAIN(LearningSearchTest)
#include "LearningSearchTest.moc"
