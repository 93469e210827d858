#pragma once

#include "platform/MessageTarget.h"

// The numbers of the messages the program's windows take, one name per meaning
// and per receiving window: the same number means different things to different
// windows (0x408 is a finished download to the update dialog and a finished
// transfer to the transfer dialog). Numbers from 0x400 up are the program's own.
namespace platform::messages {

inline constexpr MessageId kFirstOwn = 0x400;

// The hidden window of a device link: the set of present devices changed.
namespace devicelink {
inline constexpr MessageId kDeviceChange = 0x219;
// wParam of kDeviceChange for "devices were added or removed".
inline constexpr WParam kDevicesChanged = 7;
// lParam of kDeviceChange that forces a reopen of the device.
inline constexpr LParam kForceReopen = -1;
} // namespace devicelink

namespace mainwindow {
inline constexpr MessageId kCopyData = 0x4A;
inline constexpr MessageId kRunUpdate = 0x456;
inline constexpr MessageId kQueryBusy = 0x457;
inline constexpr MessageId kShowMessage = 0x458;
inline constexpr MessageId kClearGridCell = 0x459;
inline constexpr MessageId kHistoryChanged = 0x45A;
inline constexpr MessageId kSelectCode = 0x45B;
inline constexpr MessageId kAutoRead = 0x45D;
} // namespace mainwindow

// The code database browser: a code search changed the search scope.
namespace codebrowser {
inline constexpr MessageId kSearchScope = 0x401;
}

// The transmitting search, from its stepping thread.
namespace transmitsearch {
inline constexpr MessageId kAutoStop = 0x401;
inline constexpr MessageId kAutoNext = 0x402;
} // namespace transmitsearch

// The share download dialog, from its download thread.
namespace sharedownload {
inline constexpr MessageId kShareDone = 0x401;
}

// The linked scroll bar: reload the colour schemes.
namespace scrollbar {
inline constexpr MessageId kReloadColors = 0x404;
}

// The update dialog, from its download thread.
namespace updatedialog {
inline constexpr MessageId kDownFile = 0x408;
}

// The transfer dialog, from the transfer thread and the main window.
namespace transferdialog {
inline constexpr MessageId kTransferDone = 0x408;
inline constexpr MessageId kTransferStatus = 0x409;
inline constexpr MessageId kDeviceError = 0x457;
inline constexpr MessageId kShowMessage = 0x458;
} // namespace transferdialog

// The batch window, from its slot threads and its controlling window.
namespace batchwindow {
inline constexpr MessageId kCopyData = 0x4A;
inline constexpr MessageId kSlotFailed = 0x408;
inline constexpr MessageId kSlotStatus = 0x409;
inline constexpr MessageId kSlotDone = 0x40A;
inline constexpr MessageId kDeviceError = 0x457;
inline constexpr MessageId kShowMessage = 0x458;
} // namespace batchwindow

// The batch window's controlling window: the batch window asks for its image.
namespace controllingwindow {
inline constexpr MessageId kRequestData = 0x45C;
}

} // namespace platform::messages
