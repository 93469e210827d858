/*
 * Moves the global ProtocolTable and the engine's MaxFrameTries aside, then fills the table from
 * given formats, each boxed with its traits derived, or from a library file. The destructor clears
 * the engine's format before putting both back.
 */
#include "support/ScopedProtocolTable.h"

#include "ircode/ProtocolEngine.h"

#include <memory>

namespace testsupport {

ScopedProtocolTable::ScopedProtocolTable(std::vector<FormatTree> formats)
    : saved_(std::move(ProtocolTable)), savedFrameTries_(SharedEngine.MaxFrameTries) {
    ProtocolTable.clear();
    for (FormatTree& format : formats) {
        LibraryFormat entry;
        entry.Tree = std::make_unique<FormatTree>(std::move(format));
        DeriveFormatTraits(entry);
        ProtocolTable.push_back(std::move(entry));
    }
}

ScopedProtocolTable::ScopedProtocolTable(const QString& libraryFile)
    : saved_(std::move(ProtocolTable)), savedFrameTries_(SharedEngine.MaxFrameTries) {
    // Only a LibLoaded result counts as loaded; the formats constructor always reports true.
    loaded_ = LoadSystemProtocolLibrary(libraryFile, ProtocolTable) == LibLoaded;
}

ScopedProtocolTable::~ScopedProtocolTable() {
    SharedEngine.SetFormat(nullptr);
    SharedEngine.MaxFrameTries = savedFrameTries_;
    ProtocolTable = std::move(saved_);
}

} // namespace testsupport
