#pragma once

#include "app/DialogPort.h"

#include <cstdint>

// The dialogs the main window opens through its dialog port.
namespace app {

// The remote model selector: the models of the running mode's family with the
// current model preselected; on OK the id of the chosen model.
struct ChooseModelRequest : DialogRequest {
    std::int32_t preselectedId = 0; // the low 16 bits of the current model's id
    bool usbMode = false;
    std::int32_t chosenId = -1; // answer
};

// The macro key editor for one macro key of the model's key list; OK keeps
// the steps it edited in the code set.
struct EditMacroKeyRequest : DialogRequest {
    int key = -1;
};

} // namespace app
