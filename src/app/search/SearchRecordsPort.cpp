#include "app/search/SearchRecordsPort.h"

namespace app {

const KeyGroupIndex& ProgramSearchRecords::keyGroups() {
    return CurrentKeyGroups();
}

MyDatabaseItems ProgramSearchRecords::myDatabase() {
    MyDatabaseItems items;
    LoadMyDatabase(MyDatabasePath(), items); // a file that does not load leaves no entries
    return items;
}

} // namespace app
