/*
 * Builds an Ok/Cancel row for a dialog. Both buttons are parented to the dialog and laid
 * right-aligned after a stretch. Only Cancel is connected, to reject, so the caller wires Ok
 * itself.
 */
#include "app/shared/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace app {

OkCancelButtons MakeOkCancel(QDialog* dialog, const char* okName, const QString& okText,
                             const char* cancelName, const QString& cancelText) {
    OkCancelButtons b{new QPushButton(okText, dialog), new QPushButton(cancelText, dialog), new QHBoxLayout};
    b.ok->setObjectName(QLatin1String(okName));
    b.ok->setDefault(true);
    b.cancel->setObjectName(QLatin1String(cancelName));
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

} // namespace app
