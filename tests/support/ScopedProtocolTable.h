#pragma once

#include "data/ProtocolLibrary.h"
#include "ircode/FormatTree.h"

#include <QString>

#include <vector>

namespace testsupport {

// Puts a table of formats, or a library file, in place of the protocol table
// for the test's lifetime, and leaves the shared engine as it found it.
class ScopedProtocolTable {
public:
    explicit ScopedProtocolTable(std::vector<FormatTree> formats);
    explicit ScopedProtocolTable(const QString& libraryFile);
    ~ScopedProtocolTable();
    ScopedProtocolTable(const ScopedProtocolTable&) = delete;
    ScopedProtocolTable& operator=(const ScopedProtocolTable&) = delete;

    bool Loaded() const { return loaded_; }

private:
    std::vector<LibraryFormat> saved_;
    // The identification leaves its last rung's frame tries on the shared engine.
    int savedFrameTries_;
    bool loaded_ = true;
};

} // namespace testsupport
