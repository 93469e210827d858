/*
 * Shows the platform message service's prompts as Qt dialogs over the active window. show maps the
 * icon and button set onto a QMessageBox, then maps its result back to a MessageAnswer. inputText
 * runs a QInputDialog, limits its line edit to a stored byte count when one is given, and writes
 * the text back only on OK.
 */
#include "app/shared/MessageBoxService.h"

#include "app/shared/StoredTextInput.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace app {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    // None, like any value not listed, ends with no icon.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer MessageBoxService::show(const QString& text, const QString& caption, MessageButtons buttons,
                                      MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    // A text may come from a server or a file: markup in it is shown as it
    // stands, never as rich text with links.
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // The escape button makes Esc answer No in this box.
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    // The fallback answer depends on the button set, as CautiousAnswer chooses it.
    default: // closed without a button
        return platform::CautiousAnswer(buttons);
    }
}

bool MessageBoxService::inputText(const QString& caption, const QString& prompt, QString& value,
                                  std::size_t fieldBytes) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (fieldBytes != platform::kAnyTextLength)
        if (auto* edit = dialog.findChild<QLineEdit*>())
            LimitToStoredBytes(edit, fieldBytes);
    // Labels get plain text for the same reason as the message box: a prompt is never read as
    // markup.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace app
