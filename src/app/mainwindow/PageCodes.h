#pragma once

#include "data/CodeLibrary.h"
#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "userdata/UserDatabase.h"

#include <QString>

// Putting a code on a device page of the code set, as the main window does for
// a code typed into a page tab or chosen in the code database browser, without
// the window (the page tabs and the key table are its own).
namespace app {

// Puts model `modelIndex` of the factory catalogue on the page: code text the
// device type digit and the model's displayed code number in four digits,
// device type, brand and model names, the model as source, the code number,
// and the keys of that code from the library, named in the device type's
// layout. False for an index outside the catalogue, a code number not in the
// library, or a page outside the code set's pages.
bool SetPageFromBrandCode(CodeSet& info, const CodeCatalogue& catalogue, int modelIndex, int page,
                          const KeyPictureLookup* pictures = nullptr);

// Puts entry `entryIndex` of the user database on the page: code text "M" and
// the entry's id, its device, brand and model names, the entry as source, the
// id as code number, and its keys. False for an index outside `items` or a
// page outside the code set's pages.
bool SetPageFromMyDatabase(CodeSet& info, const MyDatabaseItems& items, int entryIndex, int page);

// What a text typed into a page tab names.
struct TypedCode {
    enum Kind {
        NotFound,
        TestPattern, // "TEST" in any letter case: the test pattern on every page
        MyDatabase,  // "M" + id: an entry of the user database
        Library,     // a displayed factory code number
    };
    Kind kind = NotFound;
    int index = -1; // the user database entry or the CodeNumberList position
};

// Looks the trimmed text up: "TEST" without regard to case; an upper-case "M"
// followed by the id of a user database entry (a lower-case "m" is no such
// prefix); else a displayed factory code. An empty text finds nothing.
TypedCode LookUpTypedCode(const QString& trimmed);

} // namespace app
