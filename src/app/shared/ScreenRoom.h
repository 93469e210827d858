#pragma once

#include "platform/screen/ScreenRoom.h"

// The room of a screen as the main window's units name it; the one
// implementation is the platform's, which the print module and the batch
// programmer share.
namespace app {

using platform::FitWindowToScreen;
using platform::kWindowFrameAllowance;
using platform::kWindowTitleAllowance;
using platform::RoomOnScreen;

} // namespace app
