/*
 * Builds each page's catalogue from sources held by reference and rebuilds them on request. A
 * change of the ignored characters rebuilds the factory search names before the factory catalogue,
 * because FromFactory reads those names as they are.
 */
#include "app/codedb/BrowserCatalogues.h"

namespace app {

BrowserCatalogues::BrowserCatalogues(CodeCatalogue& factory, const MyDatabaseCatalogue& myDatabase,
                                     std::string& ignoreChars)
    : factorySource_(factory), myDatabaseSource_(myDatabase), ignoreChars_(ignoreChars) {
    // The shared catalogue stays empty until shareListLoaded gives it items; the other two are
    // built here.
    factoryLoaded();
    myDatabaseChanged();
}

void BrowserCatalogues::factoryLoaded() {
    factory_ = BrandModelCatalogue::FromFactory(factorySource_);
}

void BrowserCatalogues::myDatabaseChanged() {
    myDatabase_ = BrandModelCatalogue::FromMyDatabase(myDatabaseSource_, ignoreChars_);
}

void BrowserCatalogues::shareListLoaded(std::vector<online::ShareItem> items) {
    shared_ = ShareCatalogue(std::move(items), ignoreChars_);
}

bool BrowserCatalogues::changeIgnoreChars(const std::string& chars) {
    if (chars == ignoreChars_)
        return false;
    ignoreChars_ = chars;
    // This must come before factoryLoaded, or the factory catalogue would keep the old search
    // names.
    BuildSearchNames(ignoreChars_, factorySource_);
    factoryLoaded();
    myDatabaseChanged();
    // The items are copied out before the assignment, because the new catalogue is built from the
    // items that shared_ itself holds.
    shared_ = ShareCatalogue(std::vector<online::ShareItem>(shared_.items()), ignoreChars_);
    return true;
}

} // namespace app
