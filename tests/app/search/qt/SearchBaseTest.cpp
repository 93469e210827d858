// The search base that the three code searches share: the picture of the
// twenty search keys with the default pictures of the data set, the result
// list and "Apply scope". With QUZ_SCREENSHOT_DIR set, its picture is written
// there (docs/images holds the one the developer notes show).
#include "app/search/SearchBase.h"
#include "app/search/SearchKeyTable.h"
#include "app/search/SearchPicture.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "support/DefaultCodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Stores every source it is given and the latest code list. The size of sources counts how many
// times scope was applied.
class FakeScope : public app::SearchScopePort {
public:
    void applySearchScope(app::CandidateSource source, const std::vector<std::int32_t>& given) override {
        sources.push_back(source);
        codes = given;
    }
    std::vector<app::CandidateSource> sources;
    std::vector<std::int32_t> codes;
};

// Three codes of one device: 10 and 11 share POWER, 12 does not.
KeyDatabaseContent ThreeCodes() {
    // Code 10's POWER is 0x10 plus key number 0, which is 0x10. Because CH+ is left out as well,
    // code 10 has no code on CH+ either.
    KeyDatabaseContent content;
    content.Groups.resize(1);
    std::vector<LibraryKey> first;
    for (const app::SearchKeyEntry& key : app::SearchKeyTable)
        if (key.KeyNumber != 1 && key.KeyNumber != 30) // no AV and no CH+
            first.push_back(apptest::NecKeyItem(key.KeyNumber, 0x10 + key.KeyNumber));
    content.Groups[0].Slots = {StoredKeyBlock{"10", first},
                               StoredKeyBlock{"11", {apptest::NecKeyItem(0, 0x10)}},
                               StoredKeyBlock{"12", {apptest::NecKeyItem(0, 0x11)}}};
    return content;
}

} // namespace

class SearchBaseTest : public QObject {
    Q_OBJECT

    apptest::FakeTexts texts_;
    apptest::FakeWaitBox waitBox_;

private slots:
    void initTestCase() {
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
    }

    // Each default picture must exist in the built data directory and be no bigger than its byte
    // limit. The loaded picture then holds every search key.
    void defaultPicturesLoadWithinTheirLimits() {
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        for (const auto& [file, limit] : {std::pair{"backdefault.png", app::kSearchBackgroundLimit},
                                          std::pair{"defaultbtn.png", app::kSearchKeyImageLimit}}) {
            const QFileInfo info(QDir(testsupport::BuiltAppDir()).filePath(QStringLiteral("data/") + file));
            QVERIFY2(info.exists(), file);
            QVERIFY2(info.size() <= limit, file);
        }
        KeyAreaPicture picture;
        app::LoadSearchPicture(picture);
        QVERIFY(!picture.Background().isNull());
        QVERIFY(!picture.KeyImage().isNull());
        QCOMPARE(picture.Keys().KeyCount(), app::kSearchKeyCount);
        // Position 4 has the caption VOL+ but the value 27, so positions and key values are
        // different numbers.
        QCOMPARE(picture.Keys().KeyCaption(4), QStringLiteral("VOL+"));
        QCOMPARE(picture.Keys().KeyValue(4), 27);
        QCOMPARE(picture.PictureSize().width(), picture.Background().width());
        QCOMPARE(picture.PictureSize().height(), 5 * 38 + 37);
        // Every key cap lies inside the picture.
        for (int i = 0; i < picture.Keys().KeyCount(); ++i)
            QVERIFY(QRect(QPoint(), picture.PictureSize())
                        .contains(KeyBox(picture.Keys().Key(i).Center, picture.KeyImage().size())));
    }

    // The same pictures, one byte over their limits, load as null images. The keys are still all
    // there, and the width falls back to kSearchPictureWidth.
    void picturesOverTheirLimitsAreNotLoaded() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("data")));
        const QDir built(QDir(testsupport::BuiltAppDir()).filePath("data"));
        // Whole pictures followed by padding up to one byte over each limit.
        for (const auto& [file, limit] : {std::pair{"backdefault.png", app::kSearchBackgroundLimit},
                                          std::pair{"defaultbtn.png", app::kSearchKeyImageLimit}}) {
            QFile source(built.filePath(file));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QByteArray bytes = source.readAll();
            // The padding is limit + 1 minus the file size. For example, a 900-byte file with a
            // limit of 1000 gets 101 zero bytes and becomes 1001 bytes.
            bytes.append(QByteArray(static_cast<qsizetype>(limit + 1 - bytes.size()), '\0'));
            QFile target(QDir(dir.filePath("data")).filePath(file));
            QVERIFY(target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size());
        }
        const testsupport::ScopedAppPath app(dir.path());
        KeyAreaPicture picture;
        app::LoadSearchPicture(picture);
        QVERIFY(picture.Background().isNull());
        QVERIFY(picture.KeyImage().isNull());
        QCOMPARE(picture.Keys().KeyCount(), app::kSearchKeyCount);
        QCOMPARE(picture.PictureSize().width(), app::kSearchPictureWidth);
    }

    // Apply scope is enabled only while there are candidates. It sends the listed codes through
    // the scope port.
    void applyScopeIsEnabledOnlyWithCandidates() {
        const testsupport::ScopedFixtureLibrary library;
        QVERIFY(library.Loaded());
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        apptest::FakeSearchRecords records(ThreeCodes(), {});
        FakeScope scope;
        app::SearchBase search({texts_, waitBox_, records});
        search.logic().setScopePort(&scope);
        auto* apply = search.findChild<QPushButton*>(QStringLiteral("BitBtn15"));
        auto* count = search.findChild<QLabel*>(QStringLiteral("labCurrCounts"));
        auto* list = search.findChild<QListView*>(QStringLiteral("ListBox1"));
        QVERIFY(apply && count && list);
        QVERIFY(!apply->isEnabled());

        // Three candidates give a count of 3 and select the first row.
        search.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}, {1, 12, true}});
        QVERIFY(apply->isEnabled());
        QCOMPARE(count->text(), QStringLiteral("3"));
        QCOMPARE(list->currentIndex().row(), 0);

        // POWER of code 10 marked: code 12 drops out.
        search.loadLibraryCodeKeys(10);
        // Marking is not enough on its own. The list changes only after refreshResults.
        search.picture().Keys().SetKeyChecked(0, true);
        search.refreshResults();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(1, 0).data().toString(), QString::fromStdString(DisplayedCode(1, 11)));
        // The row's UserRole data is 1, which is code 11's place among the candidates 10, 11 and
        // 12.
        QCOMPARE(list->model()->index(1, 0).data(Qt::UserRole).toInt(), 1);
        QTest::mouseClick(apply, Qt::LeftButton);
        // Only the codes still listed are passed to the scope port.
        QCOMPARE(scope.codes, (std::vector<std::int32_t>{10, 11}));

        search.setCandidates(app::CandidateSource::Factory, {});
        QVERIFY(!apply->isEnabled());
        QCOMPARE(count->text(), QStringLiteral("0"));
        // A click on the disabled button does not reach it, so the port was still called only
        // once.
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(scope.sources.size(), std::size_t{1});
    }

    // layCandidateCodes puts a candidate's codes on the picture and returns false for an index
    // with no candidate.
    void aCandidatesCodesGoOnThePicture() {
        const testsupport::ScopedFixtureLibrary library;
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        MyDatabaseEntry entry;
        MyDatabaseKey power;
        power.Name = "Power";
        power.Pid = "PID0295";
        power.Params = {0, 0x20, 0x30, 0};
        entry.Keys = {power};
        apptest::FakeSearchRecords records(ThreeCodes(), {entry});
        app::SearchBase search({texts_, waitBox_, records});
        // FindFormatByPid gives a negative index when no format has that PID.
        const int nec = FindFormatByPid("PID0295");
        QVERIFY(nec >= 0);

        search.setCandidates(app::CandidateSource::Factory, {{1, 10, true}});
        QVERIFY(search.layCandidateCodes(0));
        QCOMPARE(search.picture().Keys().GetKeyCode(0).FormatIndex, nec);
        QCOMPARE(search.picture().Keys().GetKeyCode(0).Values[2], 0x10);
        QVERIFY(!search.picture().Keys().GetKeyCode(2).HasCode()); // code 10 has no AV
        QVERIFY(!search.layCandidateCodes(1));

        // A My Database candidate takes its codes from the entry. Its POWER has 0x20 as its second
        // value, and it has nothing for position 1.
        search.setCandidates(app::CandidateSource::MyDatabase, {{0, 1, true}});
        QVERIFY(search.layCandidateCodes(0));
        QCOMPARE(search.picture().Keys().GetKeyCode(0).Values[1], 0x20);
        QVERIFY(!search.picture().Keys().GetKeyCode(1).HasCode());
        QCOMPARE(records.myDatabaseReads, 1); // with no key marked the filter reads nothing
    }

    // Builds the state that the kept picture shows. Code 10 is laid on the keys, POWER is marked
    // and active, and the list is refreshed and redrawn before the widget is shown at a fixed
    // size.
    void pictureOfTheSearchBase() {
        const testsupport::ScopedFixtureLibrary library;
        const testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        apptest::FakeSearchRecords records(ThreeCodes(), {});
        app::SearchBase search({texts_, waitBox_, records});
        // The added label marks the control area in the picture.
        search.controlArea().addWidget(new QLabel(QStringLiteral("Code 10 laid on the keys; POWER marked")));
        search.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}, {1, 12, true}});
        search.loadLibraryCodeKeys(10);
        search.picture().Keys().SetKeyChecked(0, true);
        search.picture().SetActiveKey(0);
        search.refreshResults();
        search.picture().Redraw();
        search.resize(470, 300);
        search.show();
        QVERIFY(testsupport::KeepPicture(search, QStringLiteral("search-base.png")));
    }
};

QTEST_MAIN(SearchBaseTest)
#include "SearchBaseTest.moc"
