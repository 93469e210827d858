#pragma once

#include "app/codedb/BrandModelCatalogue.h"
#include "app/codedb/ShareCatalogue.h"
#include "data/CodeLibrary.h"
#include "userdata/UserDatabase.h"

#include <string>
#include <vector>

// The catalogues of the browser's three pages over the loaded sources, kept in
// step with them: made when a source is loaded and made again when the ignored
// characters change, after the factory search names were rebuilt.
namespace app {

class BrowserCatalogues {
public:
    // The sources stay the caller's and must outlive this object.
    BrowserCatalogues(CodeCatalogue& factory, const MyDatabaseCatalogue& myDatabase,
                      std::string& ignoreChars);

    // After the code list was loaded (its search names built) or the user
    // database index rebuilt.
    void factoryLoaded();
    void myDatabaseChanged();
    void shareListLoaded(std::vector<online::ShareItem> items);

    // The ignored characters take Chars when they differ: the factory search
    // names are rebuilt and every catalogue is made again. False when they
    // were the same (nothing is rebuilt).
    bool changeIgnoreChars(const std::string& chars);

    const BrandModelCatalogue& factory() const { return factory_; }
    const BrandModelCatalogue& myDatabase() const { return myDatabase_; }
    const ShareCatalogue& shared() const { return shared_; }

private:
    CodeCatalogue& factorySource_;
    const MyDatabaseCatalogue& myDatabaseSource_;
    std::string& ignoreChars_;
    BrandModelCatalogue factory_;
    BrandModelCatalogue myDatabase_;
    ShareCatalogue shared_;
};

} // namespace app
