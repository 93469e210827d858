#pragma once

#include "app/dialogs/BrandInputLogic.h"

#include <QDialog>

class QLineEdit;

namespace app {

// The view of the brand input dialog ("Remote control Info.").
class BrandInput : public QDialog {
public:
    BrandInput(BrandInputLogic::Ports ports, const RemoteInfoRequest& start, QWidget* parent = nullptr);

    RemoteInfoRequest texts() const;

private:
    void okClick();

    BrandInputLogic logic_;
    QLineEdit* device_;
    QLineEdit* brand_;
    QLineEdit* model_;
};

// Serves a RemoteInfoRequest; the request keeps its texts unless the user
// accepts.
bool InputRemoteInfo(RemoteInfoRequest& request, QWidget* parent, BrandInputLogic::Ports ports);

} // namespace app
