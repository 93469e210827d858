#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace app {

struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row; // the two buttons at its right end, for the dialog's layout
};

// An Ok button (the default button, not yet connected) and a Cancel button
// that rejects the dialog, with the object names the form translation uses.
OkCancelButtons MakeOkCancel(QDialog* dialog, const char* okName, const QString& okText,
                             const char* cancelName, const QString& cancelText);

} // namespace app
