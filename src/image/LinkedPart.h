#pragma once

#include "ircode/FormatTree.h"

#include <cstdint>
#include <span>

// Where a format part takes its content from when the image compilers walk a
// format: a part linked to another (same-as or inverse-of) plays the record of
// the part it names.
struct PartContent {
    const FormatPart* Record = nullptr; // nullptr: the linked part does not exist
    bool Linked = false;                // a link was followed
};

// The part's own record, or that of the part its link names: the first part
// with that id in node order.
PartContent ContentOfPart(const FormatPart& part, std::span<FormatNode* const> nodes);
// The same, the linked part looked up in the format's frames (the last frame
// that has a part with the id).
PartContent ContentOfPart(const FormatPart& part, FormatTree& format);
