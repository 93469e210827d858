// The key search on key blocks of the test's own: the box and the double click
// before the first key press or "Assign Code", keys without a format, marking
// POWER after assigning a factory code, a second code keeping the marks, and
// the My Database rows that point nowhere.
#include "app/search/KeySearch.h"
#include "app/search/SearchKeyTable.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "support/DefaultCodeSets.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

// Code 10 has every key but AV; 11 shares its POWER, 12 has another POWER and MUTE as 10.
KeyDatabaseContent ThreeCodes() {
    KeyDatabaseContent content;
    // One group holds all three key blocks, and each slot's name is the code number that a model
    // record in ThreeRecords points at.
    content.Groups.resize(1);
    std::vector<LibraryKey> first;
    // Each search key except key number 1 gets function 0x10 plus its key number. POWER (key
    // number 0) gets 0x10, the same as code 11's only key. Code 12's POWER is 0x11, and its key
    // number 9 gets 0x19, the same as code 10's.
    for (const app::SearchKeyEntry& key : app::SearchKeyTable)
        if (key.KeyNumber != 1) // no AV
            first.push_back(apptest::NecKeyItem(key.KeyNumber, 0x10 + key.KeyNumber));
    content.Groups[0].Slots = {
        StoredKeyBlock{"10", first}, StoredKeyBlock{"11", {apptest::NecKeyItem(0, 0x10)}},
        StoredKeyBlock{"12", {apptest::NecKeyItem(0, 0x11), apptest::NecKeyItem(9, 0x19)}}};
    return content;
}

// Three factory records, one per code, of one brand.
CodeCatalogue ThreeRecords() {
    CodeCatalogue db;
    db.DeviceTypes = {"TV"};
    db.Brands = {{"SONY", 0}};
    // The last field of each model is the code it loads. Record 0 is KV-10 with code 10, and
    // record 2 is KV-12 with code 12, which the labels later confirm.
    db.Models = {{0, "KV-10", 0, 10}, {0, "KV-11", 0, 11}, {0, "KV-12", 0, 12}};
    return db;
}

using app::BrowserSelection;

// These are positions on the search picture, not library key numbers. AV is at position 2 but is
// removed above as key number 1.
constexpr int kPower = 0;
constexpr int kAv = 2;
constexpr int kMute = 3;

} // namespace

// Every test calls make() for a fresh KeySearch. The other fields are fixtures shared across
// tests.
class KeySearchTest : public QObject {
    Q_OBJECT

    apptest::FakeTexts texts_;
    apptest::FakeWaitBox waitBox_;
    CodeCatalogue db_ = ThreeRecords();
    // Starts empty. Only rowsThatPointNowhereChangeNothing fills its models.
    MyDatabaseCatalogue index_;
    // The lambda passed in make() returns this field whenever KeySearch asks. A test can therefore
    // change the selection before calling browserSelectionChanged or actAssignCodeExecute.
    BrowserSelection selection_;
    std::unique_ptr<apptest::FakeSearchRecords> records_;
    std::unique_ptr<app::KeySearch> search_;

    // All three codes are candidates, so the result list starts with three rows.
    // aKeyWithoutAFormatCannotBeMarked relies on that count.
    app::KeySearch& make(MyDatabaseItems entries = {}) {
        records_ = std::make_unique<apptest::FakeSearchRecords>(ThreeCodes(), std::move(entries));
        // The context stores pointers to db_ and index_. Both are fields, so they outlive search_.
        app::AppContext context;
        context.remoteDb = &db_;
        context.myDatabaseIndex = &index_;
        search_ = std::make_unique<app::KeySearch>(app::SearchBaseLogic::Ports{texts_, waitBox_, *records_},
                                                   context, [this] { return selection_; });
        search_->setCandidates(app::CandidateSource::Factory, {{0, 10, true}, {0, 11, true}, {0, 12, true}});
        return *search_;
    }
    // Factory record `record` selected in the browser.
    void selectFactory(int record) { selection_ = {BrowserSelection::Factory, true, true, record}; }
    // Collects the display text of column 0 of each row, so comparisons are made against
    // DisplayedCode strings.
    QStringList listed() const {
        QStringList rows;
        const QAbstractItemModel* model = search_->resultList().model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(model->index(row, 0).data().toString());
        return rows;
    }
    // The mark box is found by its object name, "CheckBox1".
    QCheckBox& box() { return *search_->findChild<QCheckBox*>(QStringLiteral("CheckBox1")); }
    QString label(const char* name) { return search_->findChild<QLabel*>(QLatin1String(name))->text(); }
    // Reads the mark by picture position, for example kPower.
    bool marked(int key) { return search_->picture().Keys().KeyChecked(key); }

    // The fixture library is loaded for every test. initTestCase stops the run if it is not
    // loaded.
    testsupport::ScopedFixtureLibrary library_;

private slots:
    void initTestCase() { QVERIFY(library_.Loaded()); }

    // Only setting the active key is not a press. Until KeyMouseEvt, neither the double click nor
    // the box click marks POWER. After the press, the double click marks it, checks the box, and
    // narrows the list to codes 10 and 11, whose POWER is 0x10.
    void beforeAKeyPressOrAssignTheBoxAndTheDoubleClickDoNothing() {
        app::KeySearch& search = make();
        search.loadLibraryCodeKeys(10);
        search.picture().Keys().SetActive(kPower);
        search.keyLogic().DblClick();
        search.keyLogic().CheckBox1Click(true);
        QVERIFY(!marked(kPower));

        search.keyLogic().KeyMouseEvt(kPower);
        search.keyLogic().DblClick();
        QVERIFY(marked(kPower));
        QVERIFY(box().isChecked());
        QCOMPARE(listed(), (QStringList{QString::fromStdString(DisplayedCode(0, 10)),
                                        QString::fromStdString(DisplayedCode(0, 11))}));
    }

    // Record 0 loads code 10, which has no AV. Pressing AV therefore leaves the mark box disabled,
    // neither the double click nor the box marks it, and all three rows stay listed.
    void aKeyWithoutAFormatCannotBeMarked() {
        app::KeySearch& search = make();
        selectFactory(0);
        search.keyLogic().actAssignCodeExecute();
        search.picture().Keys().SetActive(kAv);
        search.keyLogic().KeyMouseEvt(kAv);
        QVERIFY(!search.keyLogic().markBoxEnabled());
        search.keyLogic().DblClick();
        search.keyLogic().CheckBox1Click(true);
        QVERIFY(!marked(kAv));
        QCOMPARE(listed().size(), 3);
    }

    void markingPowerListsTheCodesWithTheSamePowerAndASecondCodeKeepsTheMarks() {
        app::KeySearch& search = make();
        selectFactory(0);
        auto* assign = search.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        // The assign button follows hasRows, but only when browserSelectionChanged is called.
        selection_.hasRows = false;
        search.browserSelectionChanged();
        QVERIFY(!assign->isEnabled());
        selection_.hasRows = true;
        search.browserSelectionChanged();
        QVERIFY(assign->isEnabled());
        // A real click on the button assigns record 0, so the labels show code 10, SONY and KV-10.
        QTest::mouseClick(assign, Qt::LeftButton);
        QCOMPARE(label("labCode"), QString::fromStdString(DisplayedCode(0, 10)));
        QCOMPARE(label("labBrand"), QStringLiteral("SONY"));
        QCOMPARE(label("labModel"), QStringLiteral("KV-10"));

        search.picture().Keys().SetActive(kPower);
        // Emitting keyPressed stands for clicking POWER on the picture, which enables the mark
        // box.
        emit search.picture().keyPressed(kPower);
        QVERIFY(box().isEnabled());
        QTest::mouseClick(&box(), Qt::LeftButton);
        QVERIFY(marked(kPower));
        QCOMPARE(listed(), (QStringList{QString::fromStdString(DisplayedCode(0, 10)),
                                        QString::fromStdString(DisplayedCode(0, 11))}));

        // Code 12: POWER stays marked and is compared with 12's POWER; MUTE
        // marked for code 10 and missing from 11 keeps 11 out as well.
        search.picture().Keys().SetKeyChecked(kMute, true);
        // Record 2 is KV-12, which loads code 12.
        selectFactory(2);
        search.keyLogic().actAssignCodeExecute();
        QVERIFY(marked(kPower));
        QVERIFY(marked(kMute));
        QVERIFY(!box().isChecked());
        QCOMPARE(label("labModel"), QStringLiteral("KV-12"));
        QCOMPARE(listed(), QStringList{QString::fromStdString(DisplayedCode(0, 12))});
    }

    // The entry's Id "7" is shown as "M7" in the code label. The third value of its POWER, 0x10,
    // is what the last check reads back.
    void rowsThatPointNowhereChangeNothing() {
        MyDatabaseEntry entry;
        entry.Id = "7";
        entry.Brand = "LG";
        entry.Model = "42LB";
        MyDatabaseKey power;
        power.Name = "Power";
        power.Pid = "PID0295";
        power.Params = {0, 0xBF, 0x10, 0};
        entry.Keys = {power};
        // Models enough that the entry index 65535 lies within them.
        index_.Models.assign(app::KeySearchLogic::kNoEntry + 1, {0, "42LB", 0, 7, 0});
        app::KeySearch& search = make({entry});

        // The cases are: the no-entry index, index 1 just past the single entry, a selection with
        // one flag cleared, factory record 3 just past the three records, a negative record, and a
        // selection of the Other kind.
        const struct {
            BrowserSelection selection;
        } nowhere[] = {
            {{BrowserSelection::MyDatabase, true, true, app::KeySearchLogic::kNoEntry}},
            {{BrowserSelection::MyDatabase, true, true, 1}},
            {{BrowserSelection::MyDatabase, false, true, 0}},
            {{BrowserSelection::Factory, true, true, 3}},
            {{BrowserSelection::Factory, true, true, -1}},
            {{BrowserSelection::Other, true, true, 0}},
        };
        // The same search is reused for every case. Each case must leave the code label empty and
        // POWER without a code.
        for (const auto& row : nowhere) {
            selection_ = row.selection;
            search.keyLogic().actAssignCodeExecute();
            QCOMPARE(label("labCode"), QString());
            QVERIFY(!search.picture().Keys().GetKeyCode(kPower).HasCode());
        }

        // Index 0 is the single entry passed to make().
        selection_ = {BrowserSelection::MyDatabase, true, true, 0};
        search.keyLogic().actAssignCodeExecute();
        QCOMPARE(label("labCode"), QStringLiteral("M7"));
        QCOMPARE(label("labBrand"), QStringLiteral("LG"));
        QCOMPARE(search.picture().Keys().GetKeyCode(kPower).Values[2], 0x10);
    }
};

// Creates the application and runs the private slots in declaration order, starting with
// initTestCase.
QTEST_MAIN(KeySearchTest)
#include "KeySearchTest.moc"
