#pragma once

#include "platform/screen/ContentScrollArea.h"

// The scroll area as the main window's units name it; the one implementation
// is the platform's, which the print module shares.
namespace app {

using platform::ContentScrollArea;

} // namespace app
