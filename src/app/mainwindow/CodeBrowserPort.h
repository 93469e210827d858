#pragma once

#include "app/browser/SendToPageItem.h"
#include "app/codedb/BrowserSelection.h"
#include "userdata/UserDatabase.h"

#include <QString>

#include <vector>

// The code database browser as the main window's logic reaches it: the panel
// docked into the window, preselecting device types by page name and the code
// the user selected. The window works without one (nullptr) until it exists.
namespace app {

class CodeBrowserPort {
public:
    virtual ~CodeBrowserPort() = default;
    // Preselects the device types that the page name names.
    virtual void selectTypesByPageName(const QString& pageName) = 0;
    virtual BrowserSelection selection() const = 0;
    // The browser's two grid menus: the My Database grid's and the Factory grid's.
    enum class Menu { MyDatabase, Factory };
    // Replaces the send-to-page items of a menu; choosing one calls the main
    // window's SendToPageClick with its page.
    virtual void setSendToPageItems(Menu menu, const std::vector<SendToPageItem>& items) = 0;
    // Shows the browser modally (with its code search open first when asked);
    // true when the user chose a code with OK.
    virtual bool showModal(bool openCodeSearch) = 0;
    // The user database was saved with these entries: the index is built anew
    // and the My Database page lists it again.
    virtual void reloadMyDatabase(const MyDatabaseItems& items) = 0;
    // The share service's login or score changed: the login label shows it.
    virtual void loginChanged() = 0;
    // Translates the browser into the current language and makes its database
    // tab strip anew.
    virtual void applyLanguage() = 0;
    // After the settings dialog saved them: the three switches, then the search
    // options reloaded from config.ini (search names rebuilt when the ignored
    // characters changed).
    virtual void applySearchSettings(bool autoSearch, bool brandLeft, bool typeByPage) = 0;
};

} // namespace app
