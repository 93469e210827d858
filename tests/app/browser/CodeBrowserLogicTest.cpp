// The code database browser's logic on small catalogues of the test's own,
// through the port fakes and a recording view: creation, the filters of the
// three pages, the type lists, the scope's removal, the search options in
// config.ini and the hand-over of the chosen code.
#include "app/browser/CodeBrowserLogic.h"
#include "app/dialogs/SettingsDialogLogic.h"
#include "app/support/FakePorts.h"

#include "data/CodeLibrary.h"
#include "platform/TextCodec.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using app::BrowserPage;
using app::FilterField;

// Tests the code browser's logic against small catalogues built here, with fake ports, a view that
// records every call and a target that records each hand-over. Each test calls makeLogic, which
// builds the logic over the fixture's context and runs FormCreate. The test then drives the logic
// through its event handlers and checks three things: the logic's own state, what the view was
// told, and what went to config.ini in a temporary program folder. The catalogues are plain
// members, so a test can change them between calls, as the user database test does.
constexpr BrowserPage kMy = BrowserPage::MyDatabase;
constexpr BrowserPage kFactory = BrowserPage::Factory;
constexpr BrowserPage kShared = BrowserPage::Shared;

// Stores the last value each setter received, so a test can read what the logic last told the
// view. Scope looks are appended rather than replaced, which lets a test count how many times the
// scope look was set.
class RecordingView : public app::CodeBrowserView {
public:
    void showPage(BrowserPage page) override { shownPage = page; }
    void setFilterText(BrowserPage page, FilterField field, const QString& text) override {
        filters[{page, field}] = text;
    }
    void selectBrand(BrowserPage page, int item) override { brands[page] = item; }
    void setCurrentRow(BrowserPage page, int row) override { rows[page] = row; }
    void setIgnoredChars(const QString& text) override { ignored = text; }
    void setOptionChecks(bool autoSearch, bool brandLeft, bool typeByPage) override {
        checks = {autoSearch, brandLeft, typeByPage};
    }
    void setSelectEnabled(bool enabled) override { selectEnabled = enabled; }
    void setFormButtonsEnabled(bool enabled) override { formButtons = enabled; }
    void setActionStates(const app::BrowserActionStates& states) override { actions = states; }
    void setScopeLook(BrowserPage page, bool scoped, const QString& hint) override {
        scopeLooks.push_back({page, scoped, hint});
    }
    // The test sets modal to choose between the docked behaviour, where Ok only posts, and the
    // modal one, where Ok closes the form through acceptForm.
    bool formShown() const override { return modal; }
    void acceptForm() override { ++accepted; }

    struct ScopeLook {
        BrowserPage page;
        bool scoped;
        QString hint;
    };
    std::optional<BrowserPage> shownPage;
    std::map<std::pair<BrowserPage, FilterField>, QString> filters;
    std::map<BrowserPage, int> brands;
    std::map<BrowserPage, int> rows;
    QString ignored;
    std::array<bool, 3> checks{};
    bool selectEnabled = false;
    bool formButtons = false;
    app::BrowserActionStates actions;
    std::vector<ScopeLook> scopeLooks;
    bool modal = false;
    int accepted = 0;
};

// Keeps every (page, next) pair in call order, so one check can cover a whole sequence of
// hand-overs.
class RecordingTarget : public app::SelectCodeTarget {
public:
    void postSelectCode(int page, int next) override { posted.emplace_back(page, next); }
    std::vector<std::pair<int, int>> posted;
};

// Three device types; SONY, an alias pair PANASONIC/NATIONAL and LOEWE.
CodeCatalogue FactoryList() {
    // A model record holds its brand's position in Brands, its name, its device type's position in
    // DeviceTypes and its code number. A brand's number is the position of its first model, so the
    // alias pair both start at the fourth model and share the same two models.
    CodeCatalogue db;
    db.DeviceTypes = {"TV", "VCR", "DVD"};
    db.Brands = {{"SONY", 0}, {"PANASONIC", 3}, {"NATIONAL", 3}, {"LOEWE", 5}};
    db.Models = {{0, "KV-21.A", 0, 20},    {0, "SLV-777", 1, 112},  {0, "DVP-NS315", 2, 210},
                 {1, "TX-32LXD60", 0, 35}, {1, "NV-FJ630", 1, 120}, {3, "Calida 5772", 0, 12},
                 {3, "Planus 4772", 0, 15}};
    // Builds the search names with space, dash and dot removed, matching ignoreChars_, so
    // "KV-21.A" is searched as "KV21A".
    BuildSearchNames(" -.", db);
    return db;
}

MyDatabaseCatalogue MyDatabaseList() {
    // Brands sort to a different order than they are stored, so the first listed brand (stored
    // second) starts at the third model. A model's fourth number is its code number, shown with an
    // M prefix, and its last number is shown in the grid's id column.
    MyDatabaseCatalogue index;
    index.Devices = {"TV", "DVD"};
    index.Brands = {{"SONY", 0}, {"LG", 2}};
    index.Models = {{0, "KV-21.A", 0, 7, 0}, {0, "DVP 1", 1, 8, 1}, {1, "42LB", 0, 9, 3}};
    return index;
}

std::vector<online::ShareItem> SharedList() {
    // The two spellings of one brand differ only in letter case, and the fourth item's device
    // appears in no other list, so the shared type list gains a fourth item.
    return {{5, "TV", "Sony", "KV-1", "joe"},
            {6, "TV", "SONY", "KV-2", "ann"},
            {7, "DVD", "LG", "DP-1", "bob"},
            {8, "SAT", "Sony", "S-1", "eve"}};
}

class CodeBrowserLogicTest : public ::testing::Test {
protected:
    CodeBrowserLogicTest() : appPath_(dir_.path()) {
        context_.codeSet = &codes_;
        context_.remoteDb = &db_;
        context_.myDatabaseIndex = &index_;
        context_.ignoreChars = &ignoreChars_;
        // With three pages, the all-pages hand-over posts once for each of pages 0, 1 and 2.
        codes_.PageCount = 3;
    }

    // ScopedAppPath makes the temporary folder the program's folder, so this is the config.ini
    // that the logic reads and writes.
    QString configPath() const { return QDir(dir_.path()).filePath(QStringLiteral("config.ini")); }
    void writeConfig(const QByteArray& text) {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray config() const {
        QFile file(configPath());
        // A missing file reads as an empty array, which lets tests tell "not written" apart from
        // "written".
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    app::CodeBrowserLogic& makeLogic() {
        // Creation reads config.ini, so any file a test wants read must be written before this
        // call. FormCreate runs after the target is set, so the logic never runs without one.
        logic_ = std::make_unique<app::CodeBrowserLogic>(
            context_, app::CodeBrowserLogic::Ports{texts_, prompts_, dialogs_, waitBox_}, view_);
        logic_->setSelectCodeTarget(&target_);
        logic_->FormCreate();
        return *logic_;
    }

    std::vector<std::string> brands(BrowserPage page) const {
        std::vector<std::string> texts;
        for (const app::BrandItem& item : logic_->brands(page).brands())
            texts.push_back(item.text);
        return texts;
    }
    // The model column of the grid's rows.
    QStringList models(BrowserPage page) const {
        app::CodeGridModel& grid = logic_->grid(page);
        QStringList names;
        // The shared grid has its own column layout, so the model name is read from a different
        // column there.
        const int column = page == kShared ? int(app::ShareModel) : int(app::GridModel);
        for (int row = 0; row < grid.rowCount(); ++row)
            names.push_back(grid.index(row, column).data().toString());
        return names;
    }
    void type(BrowserPage page, FilterField field, const QString& text) {
        // Goes through the same change handlers as typing in the view, so automatic search and
        // scope removal take effect as they would for a user.
        if (field == FilterField::Model)
            logic_->ModelFilterChange(page, text);
        else
            logic_->BrandFilterChange(page, text);
    }

    // Declared before appPath_, which is built from its path; members are built in declaration
    // order.
    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_;
    CodeCatalogue db_ = FactoryList();
    MyDatabaseCatalogue index_ = MyDatabaseList();
    std::string ignoreChars_ = " -.";
    CodeSet codes_;
    app::AppContext context_;
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDialogs dialogs_;
    apptest::FakeWaitBox waitBox_;
    RecordingView view_;
    RecordingTarget target_;
    // Declared last, so it is destroyed first, before the view, ports and catalogues it holds
    // references to.
    std::unique_ptr<app::CodeBrowserLogic> logic_;
};

TEST_F(CodeBrowserLogicTest, CreationShowsTheFirstBrandsAndReadsTheOptionsWithoutWriting) {
    // Every option in the file differs from the defaults, so each check below shows whether the
    // value went to the view, to the logic, or to both.
    const QByteArray stored = "[Config]\r\nignore=2D2E\r\nAutoSearch=1\r\nBrandLeft=0\r\nTypeByPage=1\r\n";
    writeConfig(stored);
    app::CodeBrowserLogic& logic = makeLogic();

    EXPECT_EQ(logic.page(), kFactory);
    EXPECT_EQ(view_.shownPage, kFactory);
    for (const BrowserPage page : {kMy, kFactory}) {
        // Each type list has one item for all types plus one per device type: three items on My
        // Database and four on the factory page.
        EXPECT_EQ(logic.types(page).checks(), app::TypeChecks(page == kMy ? 3 : 4, true));
        EXPECT_EQ(logic.selectedBrand(page), 0);
        EXPECT_EQ(view_.brands[page], 0);
        EXPECT_EQ(logic.currentRow(page), 0);
    }
    EXPECT_EQ(brands(kFactory), (std::vector<std::string>{"LOEWE", "NATIONAL", "PANASONIC", "SONY"}));
    // On each page the first brand in sorted order is selected, and its models fill the grid at
    // row 0.
    EXPECT_EQ(models(kFactory), (QStringList{"Calida 5772", "Planus 4772"}));
    EXPECT_EQ(brands(kMy), (std::vector<std::string>{"LG", "SONY"}));
    EXPECT_EQ(models(kMy), QStringList{"42LB"});
    // The shared page lists nothing until its list is loaded; its type list holds the all-types item.
    EXPECT_EQ(logic.grid(kShared).rowCount(), 0);
    EXPECT_EQ(logic.types(kShared).rowCount(), 1);
    EXPECT_EQ(logic.types(kShared).index(0).data().toString(), apptest::FakeTexts::DefaultText(49));

    // The option controls show the file; the switches are the main window's to set.
    EXPECT_EQ(view_.ignored, QStringLiteral("-."));
    // The controls take the file's values while the logic keeps its defaults (automatic search
    // off, left brand match on), and ignoreChars_ and the file bytes stay unchanged.
    EXPECT_EQ(view_.checks, (std::array<bool, 3>{true, false, true}));
    EXPECT_FALSE(logic.autoSearch());
    EXPECT_TRUE(logic.brandLeft());
    EXPECT_EQ(ignoreChars_, " -.");
    EXPECT_EQ(config(), stored);
    EXPECT_TRUE(view_.selectEnabled);
    EXPECT_TRUE(view_.formButtons);
}

TEST_F(CodeBrowserLogicTest, CreationWithoutConfigFileShowsTheDefaultsAndWritesNone) {
    makeLogic();
    EXPECT_EQ(view_.ignored, QStringLiteral(" -."));
    // With no file, the controls show the default ignored characters and the default switches,
    // automatic search off and left match on.
    EXPECT_EQ(view_.checks, (std::array<bool, 3>{false, true, false}));
    EXPECT_FALSE(QFile::exists(configPath()));
}

TEST_F(CodeBrowserLogicTest, ModelFilterSearchesAsTypedOnlyWithAutomaticSearch) {
    app::CodeBrowserLogic& logic = makeLogic();
    type(kFactory, FilterField::Model, QStringLiteral("KV21A"));
    // Automatic search is off by default, so typing leaves the first brand's grid as it was.
    EXPECT_EQ(models(kFactory), (QStringList{"Calida 5772", "Planus 4772"})); // nothing ran

    logic.setAutoSearch(true);
    // A lower-case filter still matches: "kv21a" finds the search name "KV21A", so the matching is
    // case-insensitive.
    type(kFactory, FilterField::Model, QStringLiteral("kv21a"));
    // Found through the search name: the ignored characters taken out.
    EXPECT_EQ(brands(kFactory), std::vector<std::string>{"SONY"});
    EXPECT_EQ(models(kFactory), QStringList{"KV-21.A"});
    EXPECT_EQ(logic.currentRow(kFactory), 0);
    // The factory code column is formatted by DisplayedCode from the model's device type position
    // (0) and code number (20).
    EXPECT_EQ(logic.grid(kFactory).index(0, app::GridCode).data().toString(),
              QString::fromLatin1(DisplayedCode(0, 20)));
    // On the My Database page through the model name without the ignored characters.
    type(kMy, FilterField::Model, QStringLiteral("KV21A"));
    EXPECT_EQ(models(kMy), QStringList{"KV-21.A"});
    EXPECT_EQ(logic.grid(kMy).index(0, app::GridCode).data().toString(), QStringLiteral("M7"));

    // Reset: every brand, none selected, no rows, the model filter emptied.
    logic.ResetClick(kFactory);
    EXPECT_EQ(brands(kFactory).size(), 4u);
    EXPECT_EQ(logic.selectedBrand(kFactory), -1);
    EXPECT_EQ(logic.grid(kFactory).rowCount(), 0);
    EXPECT_EQ(logic.filterText(kFactory, FilterField::Model), QString());
    EXPECT_EQ((view_.filters[{kFactory, FilterField::Model}]), QString());
    EXPECT_FALSE(view_.selectEnabled);

    // The Search button and Enter search without the automatic search; an empty
    // M lists every brand and selects none.
    logic.setAutoSearch(false);
    type(kFactory, FilterField::Model, QStringLiteral("NV"));
    logic.ModelFilterEnter(kFactory);
    EXPECT_EQ(models(kFactory), QStringList{"NV-FJ630"});
    // An all-blank model filter is treated as empty: every brand is listed, none is selected and
    // the grid is empty.
    type(kFactory, FilterField::Model, QStringLiteral("  "));
    logic.SearchClick(kFactory);
    EXPECT_EQ(logic.selectedBrand(kFactory), -1);
    EXPECT_EQ(logic.grid(kFactory).rowCount(), 0);
}

TEST_F(CodeBrowserLogicTest, BrandFiltersAndAliases) {
    app::CodeBrowserLogic& logic = makeLogic();
    struct Case {
        const char* filter;
        bool left;
        std::vector<std::string> listed;
    };
    // "ON" appears inside three of the four brand names but at the start of none, so the
    // left-match switch alone decides between three brands and none. An empty filter lists all
    // four.
    const Case cases[] = {
        {"son", true, {"SONY"}},
        {"ON", false, {"NATIONAL", "PANASONIC", "SONY"}},
        {"ON", true, {}},
        {"", true, {"LOEWE", "NATIONAL", "PANASONIC", "SONY"}},
    };
    for (const Case& c : cases) {
        logic.setBrandLeft(c.left);
        type(kFactory, FilterField::Brand, QString::fromLatin1(c.filter));
        EXPECT_EQ(brands(kFactory), c.listed) << c.filter;
        // The first listed brand is selected whenever the list is not empty; otherwise the
        // selection is -1.
        EXPECT_EQ(logic.selectedBrand(kFactory), c.listed.empty() ? -1 : 0) << c.filter;
    }
    // Two brands sharing their first model show the same rows.
    logic.BrandClick(kFactory, 1);
    const QStringList national = models(kFactory);
    logic.BrandClick(kFactory, 2);
    EXPECT_EQ(models(kFactory), national);
    EXPECT_EQ(national, (QStringList{"TX-32LXD60", "NV-FJ630"}));
    // Brand -1 means no brand is selected, which leaves the grid empty.
    logic.BrandClick(kFactory, -1);
    EXPECT_EQ(logic.grid(kFactory).rowCount(), 0);

    // The shared page keeps the letter case of the stored brand.
    logic.ShareListLoaded(SharedList());
    type(kShared, FilterField::Brand, QStringLiteral("sony"));
    EXPECT_EQ(brands(kShared), std::vector<std::string>{"SONY"});
    EXPECT_EQ(models(kShared), QStringList{"KV-2"});
}

TEST_F(CodeBrowserLogicTest, TypeListsNarrowTheGrids) {
    app::CodeBrowserLogic& logic = makeLogic();
    logic.BrandClick(kFactory, 3); // SONY: a TV, a VCR and a DVD model
    EXPECT_EQ(models(kFactory).size(), 3);
    // Item 0 is the all-types item, so item 2 is the second device type. Unchecking any single
    // type also unchecks the all-types item.
    logic.TypeItemChecked(kFactory, 2, false); // VCR off: the all-types item goes too
    EXPECT_EQ(logic.types(kFactory).checks(), (app::TypeChecks{false, true, false, true}));
    EXPECT_EQ(models(kFactory), (QStringList{"KV-21.A", "DVP-NS315"}));
    logic.TypeItemChecked(kFactory, 0, false); // all off
    EXPECT_EQ(logic.grid(kFactory).rowCount(), 0);
    EXPECT_FALSE(view_.selectEnabled);
    // Checking the all-types item checks every type again, and the three models come back.
    logic.TypeItemChecked(kFactory, 0, true);
    EXPECT_EQ(models(kFactory).size(), 3);

    // With M the factory brands are filtered by the types too.
    logic.setAutoSearch(true);
    // "V" is in the search names of models from two stored brands, so the alias pair and the other
    // brand are listed.
    type(kFactory, FilterField::Model, QStringLiteral("V"));
    EXPECT_EQ(brands(kFactory), (std::vector<std::string>{"NATIONAL", "PANASONIC", "SONY"}));
    logic.TypeItemChecked(kFactory, 0, false);
    logic.TypeItemChecked(kFactory, 2, true); // only VCR
    // Each of the three brands still has a model with the second device type whose search name
    // holds "V", so the list is unchanged. The grid of the first brand in the list keeps only that
    // model.
    EXPECT_EQ(brands(kFactory), (std::vector<std::string>{"NATIONAL", "PANASONIC", "SONY"}));
    EXPECT_EQ(models(kFactory), QStringList{"NV-FJ630"});

    // The shared page: an item whose device is not in the list always passes.
    logic.ShareListLoaded(SharedList());
    // Device types are listed in their first order of appearance in the shared list.
    EXPECT_EQ(logic.types(kShared).rowCount(), 4); // all, TV, DVD, SAT
    // "SONY" is listed under the first of its spellings, "Sony".
    EXPECT_EQ(brands(kShared), (std::vector<std::string>{"LG", "Sony"}));
    logic.BrandClick(kShared, 1);
    EXPECT_EQ(models(kShared), (QStringList{"KV-1", "S-1"}));
    // Only the first brand's model of the first device type is removed; its model of the fourth
    // item's type stays because that type is still checked.
    logic.TypeItemChecked(kShared, 1, false); // TV off
    EXPECT_EQ(models(kShared), QStringList{"S-1"});
}

TEST_F(CodeBrowserLogicTest, PageNameChoosesTheTypesOfEveryList) {
    app::CodeBrowserLogic& logic = makeLogic();
    logic.ShareListLoaded(SharedList());
    logic.SelectTypesByPageName(QStringLiteral("DVD"));
    // Without the type-by-page switch, a page name leaves every type checked.
    EXPECT_EQ(logic.types(kFactory).checks(), app::TypeChecks(4, true)); // off without the switch

    logic.setTypeByPage(true);
    logic.BrandClick(kFactory, 3);
    // A brand is chosen first so the narrowed grid can be seen. "tv/dvd" checks the first and
    // third device types in each list regardless of letter case, and unchecks the all-types item
    // and every other type.
    logic.SelectTypesByPageName(QStringLiteral("tv/dvd"));
    EXPECT_EQ(logic.types(kFactory).checks(), (app::TypeChecks{false, true, false, true}));
    EXPECT_EQ(logic.types(kMy).checks(), (app::TypeChecks{false, true, true}));
    // The shared list's fourth item matches neither name, so it is unchecked even though the
    // factory and My lists have no such type.
    EXPECT_EQ(logic.types(kShared).checks(), (app::TypeChecks{false, true, true, false}));
    EXPECT_EQ(models(kFactory), (QStringList{"KV-21.A", "DVP-NS315"}));
    EXPECT_EQ(brands(kFactory).size(), 4u); // the brand lists stay

    // The result checks every type in each list again and brings back all three models of the
    // chosen brand.
    logic.SelectTypesByPageName(QStringLiteral("Aux 1"));
    for (const BrowserPage page : {kMy, kFactory, kShared})
        EXPECT_EQ(logic.types(page).checks(), app::TypeChecks(logic.types(page).rowCount(), true));
    EXPECT_EQ(models(kFactory).size(), 3);
}

TEST_F(CodeBrowserLogicTest, SelectionAndHandOver) {
    app::CodeBrowserLogic& logic = makeLogic();
    logic.BrandClick(kFactory, 3);
    logic.GridRowChanged(kFactory, 2);
    // The last field is 2, the position in the factory catalogue of the model on grid row 2.
    EXPECT_EQ(logic.selection(), (app::BrowserSelection{app::BrowserSelection::Factory, true, true, 2}));

    // The docked lists: Ok and a double click ask for the current page, then the next.
    logic.Button1Click();
    logic.actSelectedExecute();
    logic.actnSelectedAlExecute();
    // Ok posts (-1, 1) and the selected action posts (-1, 0). The all-pages action then posts once
    // for each page, 0 to 2, with 0 as the second value.
    EXPECT_EQ(target_.posted, (std::vector<std::pair<int, int>>{{-1, 1}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(view_.accepted, 0);

    // Shown modally, Ok closes the form with a current row.
    target_.posted.clear();
    view_.modal = true;
    // With the form shown modally and a current row, Ok accepts the form.
    logic.Button1Click();
    EXPECT_EQ(view_.accepted, 1);

    logic.PageControl1Change(0);
    // On the My Database page the index is 3, the last number of the one model listed for the
    // selected brand.
    EXPECT_EQ(logic.selection(), (app::BrowserSelection{app::BrowserSelection::MyDatabase, true, true, 3}));
    logic.GridRowChanged(kMy, -1);
    EXPECT_EQ(logic.selection().index, -1);
    // Without a current row, Ok does not accept the form, so the count stays at 1.
    logic.Button1Click();
    EXPECT_EQ(view_.accepted, 1); // no current row

    // The shared page offers nothing.
    logic.ShareListLoaded(SharedList());
    // Once on the shared page the selection is empty and both the select and form buttons are off.
    // Ok and the all-pages action then post nothing and accept nothing.
    logic.PageControl1Change(2);
    EXPECT_EQ(logic.selection(), app::BrowserSelection{});
    EXPECT_FALSE(view_.selectEnabled);
    EXPECT_FALSE(view_.formButtons);
    logic.Button1Click();
    logic.actnSelectedAlExecute();
    EXPECT_EQ(view_.accepted, 1);
    EXPECT_TRUE(target_.posted.empty());

    // Without rows the selection actions are off and post nothing.
    logic.PageControl1Change(1);
    // Reset empties the factory grid, which leaves no row to hand over.
    logic.ResetClick(kFactory);
    logic.actSelectedExecute();
    EXPECT_TRUE(target_.posted.empty());
}

TEST_F(CodeBrowserLogicTest, PageChangesRemoveTheScopeAndRunTheHooks) {
    app::CodeBrowserLogic& logic = makeLogic();
    std::vector<BrowserPage> scopeRefreshes, pageChanges;
    int sharedVisits = 0;
    logic.hooks().refreshScope = [&](BrowserPage page) { scopeRefreshes.push_back(page); };
    logic.hooks().pageChanged = [&](BrowserPage page) { pageChanges.push_back(page); };
    // The visit hook counts its calls and returns true, so the shared page visit goes ahead.
    logic.hooks().visitSharedPage = [&] { return ++sharedVisits > 0; };

    // A scope of code numbers 112 and 9: only SONY's VCR model and LG's.
    logic.scope().setCodes({112, 9});
    logic.SetScopeOn(true);
    logic.Search(kFactory);
    EXPECT_EQ(brands(kFactory), std::vector<std::string>{"SONY"});
    EXPECT_EQ(models(kFactory), QStringList{"SLV-777"});
    EXPECT_EQ(scopeRefreshes, std::vector<BrowserPage>{kFactory});

    // Removing it runs the Search of both pages; a second removal does nothing.
    scopeRefreshes.clear();
    // Changing the database tab removes the scope and searches the factory page and then My
    // Database, in that order. It sets the scope look once for each of them, shows the My page and
    // calls the page-changed hook once.
    logic.tabDatabaseChange(0);
    EXPECT_FALSE(logic.scope().isOn());
    // The code list stays while the scope is off, so the scope can be turned on again without
    // setting the codes.
    EXPECT_EQ(logic.scope().codes().size(), 2u); // kept for the next hand-back
    EXPECT_EQ(scopeRefreshes, (std::vector<BrowserPage>{kFactory, kMy}));
    ASSERT_EQ(view_.scopeLooks.size(), 2u);
    EXPECT_FALSE(view_.scopeLooks[0].scoped);
    EXPECT_EQ(view_.shownPage, kMy);
    EXPECT_EQ(pageChanges, std::vector<BrowserPage>{kMy});
    EXPECT_EQ(brands(kFactory).size(), 4u);
    EXPECT_EQ(logic.selectedBrand(kFactory), -1);
    // Turning the scope off when it is already off sets no new look, so the count stays at 2.
    logic.SetScopeOn(false);
    EXPECT_EQ(view_.scopeLooks.size(), 2u);

    // A brand filter change and a Reset remove it as well.
    for (const auto& remove :
         std::vector<std::function<void()>>{[&] { type(kFactory, FilterField::Brand, QStringLiteral("s")); },
                                            [&] { logic.ResetClick(kMy); }}) {
        // The scope is turned on before each removal, so each lambda is tested on its own.
        logic.SetScopeOn(true);
        remove();
        EXPECT_FALSE(logic.scope().isOn());
    }

    // Going to the shared page calls the visit hook once, and here it adds no page-changed call.
    logic.PageControl1Change(2);
    EXPECT_EQ(sharedVisits, 1);
    EXPECT_EQ(pageChanges.size(), 1u);
}

TEST_F(CodeBrowserLogicTest, OptionChangesWriteTheirKeys) {
    app::CodeBrowserLogic& logic = makeLogic();
    // Each user change to an option writes its key to config.ini at once.
    logic.AutoSearchClick(true);
    EXPECT_TRUE(logic.autoSearch());
    EXPECT_TRUE(config().contains("AutoSearch=1"));

    // Brand left match off refills the page when its brand filter holds a text.
    type(kFactory, FilterField::Brand, QStringLiteral("ON"));
    EXPECT_EQ(brands(kFactory), std::vector<std::string>{});
    logic.BrandLeftClick(false);
    EXPECT_EQ(brands(kFactory), (std::vector<std::string>{"NATIONAL", "PANASONIC", "SONY"}));
    EXPECT_TRUE(config().contains("BrandLeft=0"));

    logic.TypeByPageClick(true);
    EXPECT_TRUE(logic.typeByPage());
    EXPECT_TRUE(config().contains("TypeByPage=1"));

    // New ignored characters rebuild the search names and search again.
    type(kFactory, FilterField::Model, QStringLiteral("KV21.A"));
    // The old search name has the dot removed, so a filter that keeps the dot finds nothing.
    EXPECT_EQ(models(kFactory), QStringList{});
    // With only the dash ignored, the search names keep their dots, so the same filter now
    // matches, and the characters are written under the ignore key.
    logic.IgnoredCharsChange(QStringLiteral("-"));
    EXPECT_EQ(ignoreChars_, "-");
    EXPECT_EQ(db_.SearchNames[0], "KV21.A");
    EXPECT_EQ(models(kFactory), QStringList{"KV-21.A"});
    EXPECT_TRUE(config().contains("ignore=2D"));
    // No message box appears, so the save succeeded.
    EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(CodeBrowserLogicTest, ReloadedOptionsRunTheirHandlers) {
    app::CodeBrowserLogic& logic = makeLogic();
    logic.setAutoSearch(false);
    // The filter holds a dot, so it only matches after the reloaded ignored characters rebuild the
    // search names.
    type(kFactory, FilterField::Model, QStringLiteral("KV21.A"));
    writeConfig("[Config]\r\nignore=2D\r\nAutoSearch=1\r\nBrandLeft=0\r\n");
    // Reloading runs each option's handler: it sets the controls and the switches, rebuilds the
    // search names and searches again.
    logic.LoadSearchOptions();
    EXPECT_EQ(view_.ignored, QStringLiteral("-"));
    EXPECT_EQ(view_.checks, (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(logic.autoSearch());
    EXPECT_FALSE(logic.brandLeft());
    EXPECT_EQ(ignoreChars_, "-");
    EXPECT_EQ(models(kFactory), QStringList{"KV-21.A"}); // searched with the new search names
    // Saved as a user change would: every key written.
    EXPECT_TRUE(config().contains("TypeByPage=0"));
}

TEST_F(CodeBrowserLogicTest, FailedSaveNamesTheFile) {
    app::CodeBrowserLogic& logic = makeLogic();
    // config.ini cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("config.ini")));
    logic.TypeByPageClick(true);
    // The failure shows a single message box, and the switch keeps its new value.
    ASSERT_EQ(prompts_.shown.size(), 1u);
    EXPECT_EQ(prompts_.shown[0].text, apptest::FakeTexts::DefaultText(1040));
    EXPECT_TRUE(logic.typeByPage());
}

TEST_F(CodeBrowserLogicTest, SearchOptionDialogSetsTheSwitchesOnly) {
    app::CodeBrowserLogic& logic = makeLogic();
    dialogs_.answer<app::SettingsRequest>([](app::SettingsRequest& request) {
        // The logic asks the dialog for the search options only, and applies the answer to the
        // logic and the catalogue's search names.
        EXPECT_TRUE(request.searchOptionsOnly);
        request.values.autoSearch = true;
        request.values.brandLeft = false;
        request.values.typeByPage = true;
        request.values.ignoreChars = QStringLiteral(".");
        return true;
    });
    logic.Button3Click();
    EXPECT_TRUE(logic.autoSearch());
    EXPECT_FALSE(logic.brandLeft());
    EXPECT_TRUE(logic.typeByPage());
    EXPECT_EQ(ignoreChars_, ".");
    // Only the dot is ignored now, so the first search name keeps its dash and loses its dot.
    EXPECT_EQ(db_.SearchNames[0], "KV-21A");
    EXPECT_EQ(view_.checks, (std::array<bool, 3>{false, true, false})); // the controls stay
    // The fake dialog writes nothing, so no file appears. The view's option controls keep the
    // defaults shown at creation.
    EXPECT_FALSE(QFile::exists(configPath())); // the dialog writes the file, not the browser
}

TEST_F(CodeBrowserLogicTest, ChangedUserDatabaseIsListedAnew) {
    app::CodeBrowserLogic& logic = makeLogic();
    // The test grows the catalogue in place through the shared pointer; MyDatabaseChanged must be
    // called for the page to see the change.
    index_.Devices.push_back("SAT");
    index_.Brands.push_back({"AMSTRAD", 3});
    index_.Models.push_back({2, "SAT-1", 2, 10, 4});
    logic.MyDatabaseChanged();
    // A third device type gives the type list four items, all checked.
    EXPECT_EQ(logic.types(kMy).checks(), app::TypeChecks(4, true));
    // The new brand sorts first, so it is selected and its single model fills the grid, with its
    // last number in the id column.
    EXPECT_EQ(brands(kMy), (std::vector<std::string>{"AMSTRAD", "LG", "SONY"}));
    EXPECT_EQ(models(kMy), QStringList{"SAT-1"});
    EXPECT_EQ(logic.grid(kMy).index(0, app::GridId).data().toString(), QStringLiteral("4"));
}

} // namespace
