/*
 * Connects the program's code database browser to the main window and passes the window's requests
 * on to it. The constructor docks the browser's code list into the window and registers this
 * object with the browser's logic, the window's logic and the menus; the destructor removes those
 * registrations. Most methods forward a single call to the browser, its logic or one of its pages.
 * Code selections the browser posts come back through postSelectCode into the main window's logic.
 */
#include "app/mainwindow/ProgramCodeBrowser.h"

#include "app/mainwindow/MainWindow.h"

namespace app {

ProgramCodeBrowser::ProgramCodeBrowser(CodeBrowserWindow& browser, MainWindow& window)
    : browser_(browser), window_(window), logic_(window.logic()) {
    window_.DockCodeList(browser_.codeListPanel());
    // Registering with the browser's logic, the window's logic and the menus lets each of them
    // call back here; the destructor sets all three back to null so none of them keeps a pointer
    // to a destroyed object.
    browser_.logic().setSelectCodeTarget(this);
    logic_.setCodeBrowser(this);
    window_.menus().setCodeBrowser(this);
    // The items of the model shown now; the window makes them anew for every model.
    setSendToPageItems(Menu::MyDatabase, logic_.SendToPageItems()[0]);
    // Index 0 of SendToPageItems fills the My Database grid menu and index 1 fills the Factory
    // one.
    setSendToPageItems(Menu::Factory, logic_.SendToPageItems()[1]);
}

ProgramCodeBrowser::~ProgramCodeBrowser() {
    logic_.setCodeBrowser(nullptr);
    window_.menus().setCodeBrowser(nullptr);
    browser_.logic().setSelectCodeTarget(nullptr);
}

void ProgramCodeBrowser::selectTypesByPageName(const QString& pageName) {
    browser_.logic().SelectTypesByPageName(pageName);
}

BrowserSelection ProgramCodeBrowser::selection() const {
    return browser_.logic().selection();
}

void ProgramCodeBrowser::setSendToPageItems(Menu menu, const std::vector<SendToPageItem>& items) {
    // A click on any of the items, in either grid, goes to the main window's logic with the chosen
    // page.
    browser_.setSendToPageItems(menu == Menu::MyDatabase ? BrowserPage::MyDatabase : BrowserPage::Factory,
                                items, [this](int page) { logic_.SendToPageClick(page); });
}

bool ProgramCodeBrowser::showModal(bool openCodeSearch) {
    // The hook runs only when the caller asked for the code search and the browser's logic has the
    // hook set.
    if (openCodeSearch && browser_.logic().hooks().openCodeSearch)
        browser_.logic().hooks().openCodeSearch();
    return browser_.showModal();
}

void ProgramCodeBrowser::reloadMyDatabase(const MyDatabaseItems& items) {
    browser_.myDatabase().ReloadMyDatabase(items);
}

void ProgramCodeBrowser::loginChanged() {
    browser_.sharedPage().UpdateLoginLabel();
}

void ProgramCodeBrowser::applyLanguage() {
    browser_.applyLanguage();
}

void ProgramCodeBrowser::applySearchSettings(bool autoSearch, bool brandLeft, bool typeByPage) {
    CodeBrowserLogic& logic = browser_.logic();
    logic.setAutoSearch(autoSearch);
    logic.setBrandLeft(brandLeft);
    logic.setTypeByPage(typeByPage);
    // Called after all three flags are set, so it sees the new values.
    logic.LoadSearchOptions();
}

void ProgramCodeBrowser::postSelectCode(int page, int next) {
    logic_.PostSelectCode(page, next);
}

} // namespace app
