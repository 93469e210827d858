#pragma once

#include "app/browser/CodeBrowserLogic.h"
#include "app/browser/SharedPageLogic.h"

#include <string>
#include <vector>

namespace browsertest {

// A context whose factory and My Database pages show the given lists.
inline app::AppContext ContextOf(CodeCatalogue& factory, MyDatabaseCatalogue& index, std::string& ignored) {
    app::AppContext made;
    made.remoteDb = &factory;
    made.myDatabaseIndex = &index;
    made.ignoreChars = &ignored;
    return made;
}

// The browser's views for logic tests that look at the actions, the login
// label and the badge only.
class QuietBrowserView : public app::CodeBrowserView, public app::SharedPageView {
public:
    void showPage(app::BrowserPage) override {}
    void setFilterText(app::BrowserPage, app::FilterField, const QString&) override {}
    void selectBrand(app::BrowserPage, int) override {}
    void setCurrentRow(app::BrowserPage, int) override {}
    void setIgnoredChars(const QString&) override {}
    void setOptionChecks(bool, bool, bool) override {}
    void setSelectEnabled(bool) override {}
    void setFormButtonsEnabled(bool) override {}
    void setScopeLook(app::BrowserPage, bool, const QString&) override {}
    bool formShown() const override { return false; }
    void acceptForm() override {}
    void setActionStates(const app::BrowserActionStates& states) override { actions = states; }
    void setLoginCaption(const QString& caption) override { loginCaption = caption; }
    void showNewBadge(bool shown) override { badges.push_back(shown); }

    app::BrowserActionStates actions;
    QString loginCaption;
    std::vector<bool> badges;
};

} // namespace browsertest
