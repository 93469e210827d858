#pragma once

#include "app/shared/UiStatePort.h"

#include <QPointer>
#include <QWidget>

namespace app {

// The UI state of the running program, asked of the application's windows.
class WidgetUiState final : public UiStatePort {
public:
    explicit WidgetUiState(QWidget* mainWindow) : mainWindow_(mainWindow) {}

    bool mainWindowActive() const override;
    bool modalDialogOpen() const override;

private:
    QPointer<QWidget> mainWindow_;
};

} // namespace app
