/*
 * Checks a line edit's text by its byte length in code page 936.
 */
#include "app/shared/StoredTextInput.h"

#include "platform/TextCodec.h"

#include <QLineEdit>

namespace app {

StoredBytesValidator::StoredBytesValidator(std::size_t fieldBytes, QObject* parent)
    : QValidator(parent), fieldBytes_(fieldBytes) {}

QValidator::State StoredBytesValidator::validate(QString& input, int&) const {
    // Intermediate is never returned: a text one byte over is Invalid, so the edit refuses that
    // keystroke.
    return platform::ToCp936(input).size() <= fieldBytes_ ? Acceptable : Invalid;
}

void LimitToStoredBytes(QLineEdit* edit, std::size_t fieldBytes) {
    // The edit is the validator's parent and owns it.
    edit->setValidator(new StoredBytesValidator(fieldBytes, edit));
}

} // namespace app
