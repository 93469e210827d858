/*
 * Picks the read-back model from flags. The inverted-id check counts only for family-1 (usb)
 * remotes.
 */
#include "app/transfer/ReadBackIdentification.h"

namespace app {

ReadBackModel ChooseReadBackModel(bool usb, bool autoIdentify, bool notCheckPassed, bool modelKnown) {
    if (!autoIdentify)
        return ReadBackModel::Keep;
    if ((!usb || notCheckPassed) && modelKnown)
        return ReadBackModel::Load;
    return ReadBackModel::AskUser;
}

} // namespace app
