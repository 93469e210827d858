#pragma once

#include <QString>

#include <cstddef>
#include <limits>

// Message boxes as a service, so that code below the windows can ask the user
// something without opening a window itself. The program installs a Qt
// implementation; tests install a scripted fake.
namespace platform {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// The field size of an asked text that is kept whole.
inline constexpr std::size_t kAnyTextLength = std::numeric_limits<std::size_t>::max();

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                               MessageIcon icon) = 0;
    // Asks for a line of text; false when the user cancels. The box takes no
    // more than `fieldBytes` bytes of code page 936, the field the answer is
    // stored in.
    virtual bool inputText(const QString& caption, const QString& prompt, QString& value,
                           std::size_t fieldBytes) = 0;
};

// The answer of a box closed without a choice: Ok, No or Cancel.
MessageAnswer CautiousAnswer(MessageButtons buttons);

// The installed service. Until one is installed, messages go to standard error
// and questions get the cautious answer (No, Cancel).
MessageService& Messages();

// Installs a service (nullptr restores the default); returns the previous one.
MessageService* SetMessageService(MessageService* service);

// Shorthands for the common boxes.
void ShowInfo(const QString& text, const QString& caption = QStringLiteral("Info"));
void ShowError(const QString& text, const QString& caption = QStringLiteral("Error"));

} // namespace platform
