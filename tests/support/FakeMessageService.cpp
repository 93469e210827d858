/*
 * Fakes the message service. Every message box and input box is appended to `shown`, and answers
 * and input values are taken in order from the front of their scripts.
 */
#include "support/FakeMessageService.h"

namespace testsupport {

platform::MessageAnswer FakeMessageService::show(const QString& text, const QString& caption,
                                                 platform::MessageButtons buttons,
                                                 platform::MessageIcon icon) {
    shown.push_back({text, caption, buttons, icon});
    if (!answers.empty()) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // Once the answer script is used up, the platform's cautious answer for these buttons is
    // returned.
    return platform::CautiousAnswer(buttons);
}

bool FakeMessageService::inputText(const QString& caption, const QString&, QString& value,
                                   std::size_t fieldBytes) {
    // An input box is recorded as a question with an Ok button and no text, and its field size
    // goes to inputFields.
    shown.push_back({QString(), caption, platform::MessageButtons::Ok, platform::MessageIcon::Question});
    inputFields.push_back(fieldBytes);
    if (inputs.empty())
        return false;
    value = inputs.front();
    inputs.pop_front();
    return true;
}

} // namespace testsupport
