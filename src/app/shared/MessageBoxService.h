#pragma once

#include "platform/MessageService.h"

// The message service of the running program: modal message boxes and a line
// input box over the active window. Start-up installs it with
// platform::SetMessageService; window logic reaches it through its PromptPort.
namespace app {

class MessageBoxService final : public platform::MessageService {
public:
    platform::MessageAnswer show(const QString& text, const QString& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value,
                   std::size_t fieldBytes) override;
};

} // namespace app
