#pragma once

#include "platform/MessageService.h"

#include <QString>

// The prompts of the windows (information, error, yes/no, yes/no/cancel) are
// the message service: window logic takes a PromptPort& and never opens a
// message box itself. The program passes an InstalledPrompts, tests the
// recording testsupport::FakeMessageService.
namespace app {

using PromptPort = platform::MessageService;

// Forwards every prompt to the message service installed when it is asked
// (platform::Messages()), so a window made before start-up installs the
// message boxes still shows them.
class InstalledPrompts final : public PromptPort {
public:
    platform::MessageAnswer show(const QString& text, const QString& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value,
                   std::size_t fieldBytes) override;
};

// The boxes the windows use, with the fixed captions as defaults.
void Inform(PromptPort& prompts, const QString& text, const QString& caption = QStringLiteral("Info"));
void ShowErrorBox(PromptPort& prompts, const QString& text, const QString& caption = QStringLiteral("Error"));
// True for Yes.
bool AskYesNo(PromptPort& prompts, const QString& text, const QString& caption);
platform::MessageAnswer AskYesNoCancel(PromptPort& prompts, const QString& text, const QString& caption);

} // namespace app
