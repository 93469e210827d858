/*
 * Loads the fixture code library into shared globals for the lifetime of a ScopedFixtureLibrary,
 * and builds a default model's code set filled with library codes. The constructor loads the
 * protocol table, the remote database, the key database and the models; Loaded reports whether all
 * four succeeded. The destructor empties RemoteDb, CodeNumberList and KeyDbImage.
 * DefaultModelWithCodes reads those globals through RichestCodePerType, so a fixture library must
 * be loaded while it runs.
 */
#include "support/DefaultCodeSets.h"

#include "data/CodeLibrary.h"
#include "data/ModelLoading.h"
#include "support/TestPaths.h"

#include <algorithm>

namespace testsupport {

namespace {

QString DataFile(const char* name) {
    return BuiltAppDir() + "data/" + name;
}

// Per device type the code index (in CodeNumberList) with the most keys.
std::vector<int> RichestCodePerType() {
    // An entry of -1 marks a device type for which no model was counted.
    std::vector<int> best(RemoteDb.DeviceTypes.size(), -1);
    std::vector<std::size_t> most(best.size(), 0);
    for (const CatalogueModel& m : RemoteDb.Models) {
        const int index = IndexOfCode(m.CodeNumber);
        // Skips models whose code is not in CodeNumberList and models whose device type is outside
        // the table.
        if (index < 0 || m.DeviceType >= best.size())
            continue;
        std::vector<LibraryKey> items;
        FindKeyItems(m.CodeNumber, items);
        // The comparison is strict, so among models tied on key count the first one wins, and a
        // type whose models all have no keys stays at -1.
        if (items.size() > most[m.DeviceType]) {
            most[m.DeviceType] = items.size();
            best[m.DeviceType] = index;
        }
    }
    return best;
}

} // namespace

ScopedFixtureLibrary::ScopedFixtureLibrary()
    : table_(DataFile("sys02.lib")),
      listResult_(LoadRemoteDb(FixtureCodeLibraryDir() + "remote.db", RemoteDb)),
      keysResult_(LoadKeysDb(CodeNumberList, FixtureCodeLibraryDir() + "keysData.rif", KeyDbImage)),
      models_(LoadModelsFromFile(DataFile("model.mod"))) {}

ScopedFixtureLibrary::~ScopedFixtureLibrary() {
    RemoteDb = {};
    CodeNumberList.clear();
    KeyDbImage.clear();
    KeyDbImageReplaced();
}

bool ScopedFixtureLibrary::Loaded() const {
    return table_.Loaded() && listResult_ == kRemoteDbLoaded && keysResult_ == kKeysDbLoaded &&
           !models_.empty();
}

CodeSet DefaultModelWithCodes(const std::vector<RemoteModel>& models, const RemoteModel& model) {
    CodeSet info;
    LoadRemoteModel(info, models, model.ModelId, model.IsUsb, false);
    const std::vector<int> codes = RichestCodePerType();
    for (int p = 0; p < info.PageCount; ++p) {
        ResetPageKeys(info, p, true);
        // Pages cycle through the per-type codes. With three device types, page index 3 takes
        // codes[0] again.
        if (!codes.empty())
            SetPageFromCodeNumber(info, codes[static_cast<std::size_t>(p) % codes.size()], p, {});
    }
    // On page 0, every key assigned to the macro page copies the format and parameters of the
    // first key that has a format, and is marked as set. If no key has a format, nothing changes.
    if (info.HasMac && info.PageCount > 0) {
        std::vector<ColumnCode>& keys = info.Keys[0];
        const auto coded =
            std::find_if(keys.begin(), keys.end(), [](const ColumnCode& k) { return k.FormatIndex >= 0; });
        // The index is bounded by both KeyList and the page's keys, whichever is shorter.
        for (std::size_t i = 0; coded != keys.end() && i < info.KeyList.size() && i < keys.size(); ++i)
            if (info.KeyList[i].PageAssign == kPageAssignMacro) {
                keys[i].FormatIndex = coded->FormatIndex;
                keys[i].Params = coded->Params;
                keys[i].MacroSet = true;
            }
    }
    return info;
}

} // namespace testsupport
