#pragma once

#include "app/dialogs/SettingsDialogLogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace app {

// The view of the settings dialog ("Configuration parameters"): three pages
// of controls filled from the files when it is made; Ok writes them and
// closes, Cancel writes nothing.
class SettingsDialog : public QDialog {
public:
    SettingsDialog(SettingsDialogLogic::Ports ports, QWidget* parent = nullptr);

    // What the controls hold now.
    SettingsValues values() const;
    // Only the page of the search options is shown.
    void showSearchOptionsOnly();

private:
    void show(const SettingsValues& v);
    void connectionChanged();
    void okClick();

    SettingsDialogLogic logic_;
    QTabWidget* pages_;
    QRadioButton* direct_;
    QRadioButton* proxy_;
    QLineEdit* proxyServer_;
    QLineEdit* proxyPort_;
    QLabel* proxyServerLabel_;
    QLabel* proxyPortLabel_;
    QComboBox* language_;
    QCheckBox* ignoreKey_;
    QCheckBox* autoIdentify_;
    QLineEdit* company_;
    QLineEdit* address_;
    QLineEdit* contact_;
    QLineEdit* ignoreChars_;
    QCheckBox* autoSearch_;
    QCheckBox* brandLeft_;
    QCheckBox* typeByPage_;
};

// Serves a SettingsRequest: after Ok, the request holds the values written.
bool RunSettingsDialog(SettingsRequest& request, QWidget* parent, SettingsDialogLogic::Ports ports);

} // namespace app
