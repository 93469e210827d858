#pragma once

#include "data/CodeSet.h"
#include "data/RemoteModels.h"
#include "support/ScopedProtocolTable.h"

#include <vector>

namespace testsupport {

// Loads the default data set of the build (protocol table, code list, key
// database, model list) into the program's globals for its lifetime.
class ScopedDefaultLibrary {
public:
    ScopedDefaultLibrary();
    ~ScopedDefaultLibrary();
    ScopedDefaultLibrary(const ScopedDefaultLibrary&) = delete;
    ScopedDefaultLibrary& operator=(const ScopedDefaultLibrary&) = delete;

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
// keys get the code of page 0's first coded key and count as set. Needs the
// default library loaded.
CodeSet DefaultModelWithCodes(const std::vector<RemoteModel>& models, const RemoteModel& model);

} // namespace testsupport
