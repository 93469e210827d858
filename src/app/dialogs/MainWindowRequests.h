#pragma once

#include "app/shared/DialogPort.h"

#include <cstdint>

// The dialogs the main window opens through its dialog port.
namespace app {

// The remote model selector is asked with a ModelSelectRequest (ModelSelectorLogic.h).

// The macro key editor for one macro key of the model's key list; OK keeps
// the steps it edited in the code set.
struct EditMacroKeyRequest : DialogRequest {
    int key = -1;
};

} // namespace app
