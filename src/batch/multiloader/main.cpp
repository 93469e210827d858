// multiloader: writes one image from a controlling program into up to eight USB
// devices at once. The window asks the controlling program for the image every
// 500 ms until it arrives (see batch/BatchHandOver.h).

#include "app/shared/MessageBoxService.h"
#include "batch/BatchDeviceManager.h"
#include "batch/BatchWindow.h"
#include "batch/SlotTransferThread.h"
#include "data/AppGlobals.h"
#include "platform/AppPaths.h"
#include "platform/MessageService.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Before Qt reads them: it would take a relative XDG path as it stands and
    // make its folders in the working folder.
    platform::DropUnusableXdgPaths();
    QApplication application(argc, argv);
    SetProgramFolders(QCoreApplication::applicationDirPath());
    app::MessageBoxService messages;
    platform::SetMessageService(&messages);

    batch::BatchDeviceManager devices;
    int result = 0;
    {
        batch::BatchWindow window(devices, {batch::MakeSlotTransferThread});
        window.show();
        result = QApplication::exec();
    }
    devices.setOnChange(nullptr);
    platform::SetMessageService(nullptr);
    return result;
}
