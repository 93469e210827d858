#pragma once

#include "data/HotMapFile.h"

#include <optional>
#include <vector>

// Writes hot-map files in any of the forms the reader takes.
namespace tools {

struct HotMapForm {
    bool typed = true;         // false: a count and polygons without shape bytes
    bool altSignature = false; // "HMAp" in place of "HMAP"
    bool maskBlock = false;    // the mask block, one item a masked area, even when none is
};

// The file image, or nothing when the untyped form is asked for areas that
// are not all polygons, or a polygon has an odd number of point values.
std::optional<platform::Bytes> EncodeHotMap(const std::vector<HotSpot>& spots, const HotMapForm& form = {});

} // namespace tools
