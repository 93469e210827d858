/*
 * Answers UI-state questions from the application's active and modal windows.
 */
#include "app/shared/WidgetUiState.h"

#include <QApplication>

namespace app {

bool WidgetUiState::mainWindowActive() const {
    // False once the main window is destroyed, because the QPointer then reads null.
    return mainWindow_ && !modalDialogOpen() && QApplication::activeWindow() == mainWindow_->window();
}

bool WidgetUiState::modalDialogOpen() const {
    return QApplication::activeModalWidget() != nullptr;
}

} // namespace app
