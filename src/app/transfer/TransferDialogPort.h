#pragma once

// The modal transfer dialog as the main window starts it: a write of the code
// set's image or a read of the remote, for the remote family of the model.
namespace app {

class TransferDialogPort {
public:
    virtual ~TransferDialogPort() = default;
    // Shows the dialog modally until it closes; true when it closed accepted
    // (after a successful write).
    virtual bool run(bool isWrite, bool isUsbModel) = 0;
    // The dialog is on the screen for a write.
    virtual bool showingWrite() const = 0;
    // Stops its transfer and closes it.
    virtual void cancelAndClose() = 0;
};

} // namespace app
