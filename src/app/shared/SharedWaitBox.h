#pragma once

#include "app/shared/WaitBoxPort.h"

namespace app {

// The program's one wait box (made at start-up) as the windows' WaitBoxPort;
// before it exists, showing and hiding do nothing.
class SharedWaitBox final : public WaitBoxPort {
public:
    void show(const QString& text) override;
    void hide() override;
};

} // namespace app
