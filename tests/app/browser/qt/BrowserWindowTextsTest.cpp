// The texts of the code database browser and of the three searches of its
// search panel in each default language, on the default data set: every text
// a window shows reads otherwise than in the first language, and the browser,
// its panel docked in another window and a search embedded, switched to
// another language and back shows each language's texts as a browser made in
// that language does.
#include "app/browser/CodeBrowserWindow.h"
#include "app/support/BrowserFakes.h"
#include "app/support/ProgramFolder.h"
#include "app/support/WindowTexts.h"

#include "data/CodeLibrary.h"
#include "support/ScopedAppPath.h"

#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The texts of the browser that are no widget's own text: the all-types
// items of the type lists.
void AddListedTexts(app::CodeBrowserWindow& browser, std::map<QString, QString>& texts) {
    const QWidget* panel = browser.codeListPanel(); // wherever it is docked
    for (const char* list : {"CheckListBox1", "CheckListBox2", "CheckListBox3"}) {
        const QAbstractItemModel* types = panel->findChild<QListView*>(QLatin1String(list))->model();
        texts[QLatin1String(list) + QStringLiteral(".Items[1]")] = types->index(0, 0).data().toString();
    }
}

// Every text of the browser with its title, the panel's wherever it is docked.
std::map<QString, QString> BrowserTexts(app::CodeBrowserWindow& browser) {
    std::map<QString, QString> texts = apptest::VisibleTexts(browser);
    QWidget* panel = browser.codeListPanel();
    if (!browser.isAncestorOf(panel))
        for (const auto& [name, text] : apptest::VisibleTexts(*panel))
            texts[QStringLiteral("pnlCodeList/") + name] = text;
    AddListedTexts(browser, texts);
    texts[QStringLiteral("Caption")] = browser.windowTitle();
    return texts;
}

QStringList Differences(const std::map<QString, QString>& shown, const std::map<QString, QString>& expected) {
    QStringList differences;
    for (const auto& [name, text] : expected)
        if (!shown.count(name) || shown.at(name) != text)
            differences << QStringLiteral("%1: \"%2\" instead of \"%3\"")
                               .arg(name, shown.count(name) ? shown.at(name) : QString(), text);
    return differences;
}

} // namespace

class BrowserWindowTextsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<app::CodeBrowserWindow> makeBrowser() {
        auto browser =
            std::make_unique<app::CodeBrowserWindow>(context(), fakes_.ports(texts_), fakes_.share());
        fakes_.serve(browser->searchServices());
        return browser;
    }

    // The browser as the program shows it: its panel docked in `host`, the
    // search panel open on the search of tab `searchTab`.
    std::unique_ptr<app::CodeBrowserWindow> makeDockedBrowser(QWidget& host, int searchTab = 0) {
        std::unique_ptr<app::CodeBrowserWindow> browser = makeBrowser();
        host.layout()->addWidget(browser->codeListPanel());
        browser->searchPanel().btnOpenSearchClick();
        browser->findChild<QTabBar*>(QStringLiteral("tcCodeSearchTabs"))->setCurrentIndex(searchTab);
        return browser;
    }

    app::SearchServices searchServices() {
        app::SearchServices services{{texts_, fakes_.waitBox, records_},
                                     context(),
                                     [] { return app::BrowserSelection{}; },
                                     &fakes_.prompts};
        fakes_.serve(services);
        return services;
    }

    app::AppContext context() {
        app::AppContext c;
        c.remoteDb = &library_;
        c.myDatabaseIndex = &myDatabase_;
        c.ignoreChars = &ignoreChars_;
        return c;
    }

    std::unique_ptr<apptest::ProgramFolder> folder_;
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;
    app::LanguageFileTexts texts_;
    CodeCatalogue library_;
    MyDatabaseCatalogue myDatabase_;
    std::string ignoreChars_ = " -.";
    apptest::BrowserFakes fakes_;
    app::ProgramSearchRecords records_;

private slots:
    void init() {
        folder_ = std::make_unique<apptest::ProgramFolder>();
        QVERIFY(folder_->ok());
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(folder_->path(), folder_->userFolder());
        QCOMPARE(LoadRemoteDb(folder_->dataFile(QStringLiteral("remote.db")), library_), kRemoteDbLoaded);
        BuildSearchNames(ignoreChars_, library_);
        myDatabase_.Devices = {"TV"};
        texts_.setCurrentLanguage(1);
        QVERIFY(texts_.languageCount() >= 2);
    }

    void cleanup() {
        texts_.setCurrentLanguage(1);
        appPath_.reset();
        folder_.reset();
    }

    void everyTextOfTheBrowserIsTranslated() {
        const std::map<QString, QString> first = BrowserTexts(*makeBrowser());
        for (const char* shown :
             {"tsGrid2.COL[1]", "labLogin.Caption", "tcCodeSearchTabs.Tabs[1]", "tabDatabase.Tabs[1]"})
            QVERIFY2(first.count(QLatin1String(shown)), shown);
        QStringList untranslated;
        for (int language = 2; language <= texts_.languageCount(); ++language) {
            texts_.setCurrentLanguage(language);
            for (const auto& [name, text] : BrowserTexts(*makeBrowser()))
                if (first.count(name) && first.at(name) == text)
                    untranslated << QStringLiteral("%1: %2 \"%3\"").arg(language).arg(name, text);
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }

    void everyTextOfTheSearchesIsTranslated() {
        QStringList untranslated;
        for (const app::SearchKind kind :
             {app::SearchKind::Key, app::SearchKind::Transmitting, app::SearchKind::Learning}) {
            const app::SearchServices services = searchServices();
            untranslated += apptest::UntranslatedTexts(texts_, [&] {
                std::unique_ptr<QWidget> search(app::MakeSearch(kind, services, nullptr));
                search->show(); // the learning search's guide follows the device when shown
                return search;
            });
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }

    // Each search open in turn, its texts from the language texts among them
    // (the learning search's guide).
    void aLanguageSwitchedAndBackGivesEachLanguagesTexts() {
        for (int searchTab = 0; searchTab < 3; ++searchTab) {
            QWidget host; // the main window the panel is docked in
            new QVBoxLayout(&host);
            std::unique_ptr<app::CodeBrowserWindow> browser = makeDockedBrowser(host, searchTab);
            host.show();
            browser->show(); // the learning search tells its guide when shown
            QVERIFY(browser->embeddedSearch() != nullptr);
            const std::map<QString, QString> first = BrowserTexts(*browser);
            QVERIFY(first.count(QStringLiteral("pnlCodeList/CheckBox1.Caption")));
            for (int language = 2; language <= texts_.languageCount(); ++language) {
                texts_.setCurrentLanguage(language);
                QWidget madeHost;
                new QVBoxLayout(&madeHost);
                const std::unique_ptr<app::CodeBrowserWindow> made = makeDockedBrowser(madeHost, searchTab);
                madeHost.show();
                made->show();
                browser->applyLanguage();
                const QStringList differences = Differences(BrowserTexts(*browser), BrowserTexts(*made));
                QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
            }
            texts_.setCurrentLanguage(1);
            browser->applyLanguage();
            const QStringList differences = Differences(BrowserTexts(*browser), first);
            QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        }
    }
};

QTEST_MAIN(BrowserWindowTextsTest)
#include "BrowserWindowTextsTest.moc"
