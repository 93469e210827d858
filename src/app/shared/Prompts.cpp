/*
 * InstalledPrompts forwards each call to whatever platform::Messages() returns at call time. The
 * helper functions wrap the common boxes as fixed button and icon choices over any PromptPort.
 */
#include "app/shared/Prompts.h"

namespace app {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

MessageAnswer InstalledPrompts::show(const QString& text, const QString& caption, MessageButtons buttons,
                                     MessageIcon icon) {
    return platform::Messages().show(text, caption, buttons, icon);
}

bool InstalledPrompts::inputText(const QString& caption, const QString& prompt, QString& value,
                                 std::size_t fieldBytes) {
    return platform::Messages().inputText(caption, prompt, value, fieldBytes);
}

void Inform(PromptPort& prompts, const QString& text, const QString& caption) {
    // Inform and ShowErrorBox discard the answer, since an Ok-only box has no choice to report.
    prompts.show(text, caption, MessageButtons::Ok, MessageIcon::Information);
}

void ShowErrorBox(PromptPort& prompts, const QString& text, const QString& caption) {
    prompts.show(text, caption, MessageButtons::Ok, MessageIcon::Error);
}

bool AskYesNo(PromptPort& prompts, const QString& text, const QString& caption) {
    // Cancel or a close counts as No, since anything but Yes gives false.
    return prompts.show(text, caption, MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

MessageAnswer AskYesNoCancel(PromptPort& prompts, const QString& text, const QString& caption) {
    return prompts.show(text, caption, MessageButtons::YesNoCancel, MessageIcon::Question);
}

} // namespace app
