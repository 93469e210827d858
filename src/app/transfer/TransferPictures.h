#pragma once

#include "app/transfer/TransferDialogLogic.h"

#include <QImage>

// The pictures of the transfer dialog, drawn by the program: the state
// pictures (73 x 65: device absent, present, the second picture of the running
// animation, finished, failed) and the programming adapter with a remote in it
// (210 x 128), shown for family-0 transfers.
namespace app {

QImage DrawTransferPicture(TransferPicture picture);
QImage DrawAdapterPicture();

} // namespace app
