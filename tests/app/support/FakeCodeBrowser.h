/*
 * Implements CodeBrowserPort for tests by recording each call in a public field: page names in
 * order, one send-to-page list per menu (a later call replaces an earlier one), each modal run's
 * flag, counters of database, login and language changes, and each search-settings triple. The
 * test sets chosen and accept beforehand, and selection and showModal answer with them.
 */
#pragma once

#include "app/mainwindow/CodeBrowserPort.h"

#include <QStringList>

#include <map>
#include <vector>

namespace apptest {

// The code database browser as the main window reaches it: records what it is
// asked and answers the selection and the modal run the test set.
class FakeCodeBrowser : public app::CodeBrowserPort {
public:
    struct SearchSettings {
        bool autoSearch = false;
        bool brandLeft = false;
        bool typeByPage = false;
        // Defaulted equality lets tests compare the recorded settings with expected triples.
        bool operator==(const SearchSettings&) const = default;
    };

    void selectTypesByPageName(const QString& name) override { pageNames.push_back(name); }
    app::BrowserSelection selection() const override { return chosen; }
    void setSendToPageItems(Menu menu, const std::vector<app::SendToPageItem>& list) override {
        items[menu] = list;
    }
    bool showModal(bool openCodeSearch) override {
        modalRuns.push_back(openCodeSearch);
        return accept;
    }
    void reloadMyDatabase(const MyDatabaseItems&) override { ++databaseChanges; }
    void loginChanged() override { ++loginChanges; }
    void applyLanguage() override { ++translations; }
    void applySearchSettings(bool autoSearch, bool brandLeft, bool typeByPage) override {
        searchSettings.push_back({autoSearch, brandLeft, typeByPage});
    }

    QStringList pageNames;
    app::BrowserSelection chosen;
    std::map<Menu, std::vector<app::SendToPageItem>> items;
    std::vector<bool> modalRuns;
    bool accept = true;
    int databaseChanges = 0;
    int loginChanges = 0;
    int translations = 0;
    std::vector<SearchSettings> searchSettings;
};

} // namespace apptest
