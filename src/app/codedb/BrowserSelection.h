#pragma once

// The code selected in the code database browser, as the windows that put it
// somewhere read it: the main window, which assigns it to a device page, and
// the code searches, which lay its keys on their picture.
namespace app {

struct BrowserSelection {
    enum Source {
        Factory,    // a model of the factory catalogue
        MyDatabase, // an entry of the user database
        Other,      // another page of the browser: nothing to assign
    };
    Source source = Other;
    bool brandSelected = false; // a brand is selected in the page's brand list
    bool hasRows = false;       // the page's grid has rows
    int index = -1;             // the catalogue model or database entry of the current row; -1 for none
    bool operator==(const BrowserSelection&) const = default;
};

} // namespace app
