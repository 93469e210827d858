// The user database file.
#include "FuzzSupport.h"

#include "userdata/UserDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MyDatabaseItems items;
    if (ReadMyDatabaseBytes(fuzz::Input(data, size), items) != kMyDbLoaded)
        return 0;
    // What loaded writes and loads back the same; compared as bytes, so that a
    // stored date-time that is not a number compares too.
    const platform::Bytes written = BuildMyDatabaseImage(items, 1.0);
    MyDatabaseItems again;
    fuzz::Require(ReadMyDatabaseBytes(written, again) == kMyDbLoaded, "a written user database loads");
    fuzz::Require(BuildMyDatabaseImage(again, 1.0) == written, "the user database survives the round trip");
    MyDatabaseCatalogue index;
    BuildMyDatabaseIndex(items, index);
    fuzz::Require(index.Models.size() == items.size(), "every entry is one model of the index");
    return 0;
}
