/*
 * Passes showing and hiding to the program-wide wait message functions.
 */
#include "app/shared/SharedWaitBox.h"

#include "widgets/WaitBox.h"

namespace app {

void SharedWaitBox::show(const QString& text) {
    ShowWaitMsg(text);
}

void SharedWaitBox::hide() {
    HideWaitMsg();
}

} // namespace app
