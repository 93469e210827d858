#pragma once

#include <QString>

// The code database browser as the main window's logic reaches it: the panel
// docked into the window, preselecting device types by page name and the code
// the user selected. The window works without one (nullptr) until it exists.
namespace app {

// The code selected in the browser's grids.
struct BrowserSelection {
    enum Source {
        Factory,    // a model of the factory catalogue
        MyDatabase, // an entry of the user database
        Other,      // another page of the browser: nothing to assign
    };
    Source source = Other;
    bool brandSelected = false; // a brand is selected in the page's brand list
    bool hasRows = false;       // the page's grid has rows
    int index = -1;             // the catalogue model or database entry of the current row
};

class CodeBrowserPort {
public:
    virtual ~CodeBrowserPort() = default;
    // Preselects the device types that the page name names.
    virtual void selectTypesByPageName(const QString& pageName) = 0;
    virtual BrowserSelection selection() const = 0;
};

} // namespace app
