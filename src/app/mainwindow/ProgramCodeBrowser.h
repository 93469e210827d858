#pragma once

#include "app/browser/CodeBrowserWindow.h"
#include "app/mainwindow/CodeBrowserPort.h"
#include "app/mainwindow/MainWindowLogic.h"

namespace app {

class MainWindow;

// The program's code database browser as the main window reaches it: the
// browser's panel docked into the window, its selection and type preselection,
// the send-to-page items of its grid menus, the form shown modally, and the
// requests to put the chosen code on a page, which the main window handles
// after the browser's handler returned. Made once the main window stands; it
// connects the two and gives them back on destruction.
class ProgramCodeBrowser final : public CodeBrowserPort, private SelectCodeTarget {
public:
    ProgramCodeBrowser(CodeBrowserWindow& browser, MainWindow& window);
    ~ProgramCodeBrowser() override;
    ProgramCodeBrowser(const ProgramCodeBrowser&) = delete;
    ProgramCodeBrowser& operator=(const ProgramCodeBrowser&) = delete;

    // CodeBrowserPort
    void selectTypesByPageName(const QString& pageName) override;
    BrowserSelection selection() const override;
    void setSendToPageItems(Menu menu, const std::vector<SendToPageItem>& items) override;
    bool showModal(bool openCodeSearch) override;
    void reloadMyDatabase(const MyDatabaseItems& items) override;
    void loginChanged() override;
    void applyLanguage() override;
    void applySearchSettings(bool autoSearch, bool brandLeft, bool typeByPage) override;

private:
    // SelectCodeTarget
    void postSelectCode(int page, int next) override;

    CodeBrowserWindow& browser_;
    MainWindow& window_;
    MainWindowLogic& logic_;
};

} // namespace app
