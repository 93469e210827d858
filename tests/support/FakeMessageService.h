#pragma once

#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace testsupport {

// Records every message and answers from a script; installs itself for its
// lifetime. An empty script answers Ok / No / Cancel.
class FakeMessageService : public platform::MessageService {
public:
    struct Shown {
        QString text;
        QString caption;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
    };

    FakeMessageService() : previous_(platform::SetMessageService(this)) {}
    ~FakeMessageService() override { platform::SetMessageService(previous_); }

    platform::MessageAnswer show(const QString& text, const QString& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value,
                   std::size_t fieldBytes) override;

    std::vector<Shown> shown;
    std::deque<platform::MessageAnswer> answers;
    std::deque<QString> inputs;           // an empty deque cancels the input box
    std::vector<std::size_t> inputFields; // the field size of each input box

private:
    platform::MessageService* previous_;
};

} // namespace testsupport
