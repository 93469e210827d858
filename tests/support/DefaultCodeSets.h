#pragma once

#include "data/CodeSet.h"
#include "data/RemoteModels.h"
#include "support/ScopedProtocolTable.h"

#include <vector>

namespace testsupport {

// Loads the default protocol table and model list of the build and the tests'
// fixture code library (code list and key database, FixtureCodeLibraryDir) into
// the program's globals for its lifetime: tests get known brands, models and
// codes whatever the default code library holds.
class ScopedFixtureLibrary {
public:
    ScopedFixtureLibrary();
    ~ScopedFixtureLibrary();
    ScopedFixtureLibrary(const ScopedFixtureLibrary&) = delete;
    ScopedFixtureLibrary& operator=(const ScopedFixtureLibrary&) = delete;

    bool Loaded() const;
    const std::vector<RemoteModel>& Models() const { return models_; }

private:
    ScopedProtocolTable table_;
    int listResult_;
    int keysResult_;
    std::vector<RemoteModel> models_;
};

// A code set of the model with a factory code on every page: page p gets the
// code with the most keys of device type p (modulo the number of types). Macro
// keys get the code of page 0's first coded key and count as set. Needs a code
// library loaded.
CodeSet DefaultModelWithCodes(const std::vector<RemoteModel>& models, const RemoteModel& model);

} // namespace testsupport
