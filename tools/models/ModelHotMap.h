#pragma once

#include "ModelSource.h"
#include "data/HotMapFile.h"

#include <vector>

// The areas of a default model's picture, from the buttons the picture draws.
namespace tools {

// One area a drawn button, in drawing order: a circle for a round button, a
// rectangle for the others. A model key's area carries the key id the main
// window counts for it on page 0 (kind 2 for a macro key); the shift button of
// a shift-layer model is the shift area; a button that is no key, or a key
// the main window gives no id, gets an area of the other kind with key id 0.
std::vector<HotSpot> HotSpotsOfModel(const ModelSource& model);

} // namespace tools
