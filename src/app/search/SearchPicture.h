#pragma once

#include "widgets/KeyAreaPicture.h"

#include <cstdint>

// The picture of the twenty search keys as every code search sets it up.
namespace app {

// Picture files larger than these are not loaded.
inline constexpr std::int64_t kSearchBackgroundLimit = 302400; // "data\backdefault.png"
inline constexpr std::int64_t kSearchKeyImageLimit = 10240;    // "data\defaultbtn.png"
// The width of the picture while it has no background.
inline constexpr int kSearchPictureWidth = 300;

// Clears the keys, loads the remote's outline and the key cap from the
// program's data folder when they can be read within their limits, adds the
// search keys at their default spots (four a row) and fits the height to them.
// A missing or oversized picture file leaves that picture out; the keys are
// added in any case.
void LoadSearchPicture(KeyAreaPicture& picture);

} // namespace app
