/*
 * Routes every box through one installed MessageService, held in an atomic pointer so any thread
 * can swap it, and falls back to a service that prints to standard error. ShowInfo and ShowError
 * go through Messages() on each call, so they follow whatever service is installed at that moment.
 */
#include "platform/MessageService.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

class StderrMessageService final : public MessageService {
public:
    MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                       MessageIcon) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
        // Nobody can answer on standard error, so a question gets the cautious answer: YesNo gives
        // No and YesNoCancel gives Cancel.
        return CautiousAnswer(buttons);
    }
    bool inputText(const QString&, const QString&, QString&, std::size_t) override { return false; }
};

StderrMessageService g_default;
std::atomic<MessageService*> g_service{nullptr};

} // namespace

MessageAnswer CautiousAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        break;
    }
    return MessageAnswer::Cancel;
}

MessageService& Messages() {
    MessageService* s = g_service.load();
    // A null slot means nothing is installed.
    return s ? *s : g_default;
}

MessageService* SetMessageService(MessageService* service) {
    return g_service.exchange(service);
}

void ShowInfo(const QString& text, const QString& caption) {
    Messages().show(text, caption, MessageButtons::Ok, MessageIcon::Information);
}

void ShowError(const QString& text, const QString& caption) {
    Messages().show(text, caption, MessageButtons::Ok, MessageIcon::Error);
}

} // namespace platform
