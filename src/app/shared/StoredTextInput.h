#pragma once

#include <QValidator>

#include <cstddef>

class QLineEdit;

// Text boxes whose text is stored in a field of a fixed number of bytes of
// code page 936 (a Chinese character takes two): the box takes only what the
// field holds, so the user sees exactly what is kept and nothing is cut
// unseen. A character count cannot say this, the bytes can.
namespace app {

// Refuses a text whose code page 936 bytes exceed the field. A text set by the
// program that is already longer (a name stored before) is shown whole and
// may be shortened.
class StoredBytesValidator final : public QValidator {
public:
    StoredBytesValidator(std::size_t fieldBytes, QObject* parent);

    State validate(QString& input, int& pos) const override;
    std::size_t fieldBytes() const { return fieldBytes_; }

private:
    std::size_t fieldBytes_;
};

// Lets `edit` take at most `fieldBytes` bytes of code page 936.
void LimitToStoredBytes(QLineEdit* edit, std::size_t fieldBytes);

} // namespace app
