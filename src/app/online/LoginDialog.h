/*
 * Declares the login dialog's view. It builds the widgets and implements the LoginView callbacks
 * that its LoginDialogLogic calls. The logic is a member object, constructed before the widget
 * pointers are set. The view methods are private, so only the logic, through its LoginView
 * reference, can call them.
 */
#pragma once

#include "app/online/LoginDialogLogic.h"

#include <QDialog>

// The widgets are used only through pointers, so forward declarations are enough for this header.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

// The view of the login dialog "Login in Remote Control Database Center".
class LoginDialog : public QDialog, private LoginView {
public:
    LoginDialog(LoginDialogLogic::Ports ports, online::ShareLogin& login, online::TickClock clock,
                std::function<online::ConnectionSettings()> connection, QWidget* parent = nullptr);

    // Gives access to the logic that the dialog owns.
    LoginDialogLogic& logic() { return logic_; }

protected:
    // Calls the logic's FormShow only on the first show.
    void showEvent(QShowEvent* event) override;
    // Turns a left-button release on the "Register new" label into a Label3Click.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRemembered(bool remember, const QString& userName) override;
    void showRememberedPassword(const QString& password) override;
    void showNoSecretStore(const QString& notice) override;
    void setBusy(bool busy) override;
    void acceptLogin() override;

    // Declared before the widget pointers and constructed first, with the dialog itself as its
    // view.
    LoginDialogLogic logic_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QCheckBox* remember_;
    QLabel* register_;
    QLabel* noSecretStore_;
    QPushButton* ok_;
    bool shown_ = false;
};

// Serves a ShareLoginRequest with the program's login and clock.
bool RunShareLogin(ShareLoginRequest& request, QWidget* parent, LoginDialogLogic::Ports ports,
                   std::function<online::ConnectionSettings()> connection);

} // namespace app
