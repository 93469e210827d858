/*
 * Builds the login dialog's widgets and passes user actions to LoginDialogLogic, which calls back
 * through the LoginView methods. The logic is constructed with this dialog as its view before any
 * widget exists. Its first callbacks come from FormShow, which showEvent calls on the first show.
 * Ok and a left click on "Register new" go to the logic. RunShareLogin runs the dialog modally and
 * reports whether it was accepted.
 */
#include "app/online/LoginDialog.h"

#include "app/shared/DialogButtons.h"
#include "app/shared/StoredTextInput.h"
#include "data/LanguageTexts.h"
#include "online/ShareRecords.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {
namespace {

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* LoginEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The edit limits the character count to kLoginFieldLength. LimitToStoredBytes also limits the
    // text to the upload's byte capacity, and either limit can be the one that applies first.
    edit->setMaxLength(kLoginFieldLength);
    // An upload carries the login in fields of their own: a name that did not
    // fit would upload under another name.
    LimitToStoredBytes(edit, online::kUploadLoginCapacity);
    return edit;
}

} // namespace

LoginDialog::LoginDialog(LoginDialogLogic::Ports ports, online::ShareLogin& login, online::TickClock clock,
                         std::function<online::ConnectionSettings()> connection, QWidget* parent)
    : QDialog(parent), logic_(ports, login, std::move(clock), std::move(connection), *this) {
    setObjectName(QStringLiteral("frmInputWebInfo"));
    setWindowTitle(QStringLiteral("Login in Remote Control Database Center"));

    auto* group = new QGroupBox(QStringLiteral("Login"), this);
    group->setObjectName(QStringLiteral("GroupBox2"));
    userName_ = LoginEdit("edtUserName", group);
    password_ = LoginEdit("edtPasswd", group);
    password_->setEchoMode(QLineEdit::Password);
    remember_ = new QCheckBox(QStringLiteral("Remember me"), group);
    remember_->setObjectName(QStringLiteral("CheckBox1"));
    register_ = NamedLabel("Label3", QStringLiteral("Register new"), group);
    // The label has no link of its own. The pointing cursor, underline and blue text make it look
    // like one, and the event filter handles its clicks.
    register_->setCursor(Qt::PointingHandCursor);
    QFont linkFont = register_->font();
    linkFont.setUnderline(true);
    register_->setFont(linkFont);
    QPalette linkColour = register_->palette();
    linkColour.setColor(QPalette::WindowText, Qt::blue);
    register_->setPalette(linkColour);
    register_->installEventFilter(this);
    auto* fields = new QFormLayout(group);
    fields->addRow(NamedLabel("Label2", QStringLiteral("Username"), group), userName_);
    fields->addRow(NamedLabel("Label1", QStringLiteral("Password"), group), password_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(remember_);
    choices->addStretch();
    choices->addWidget(register_);
    fields->addRow(choices);
    // The notice stays hidden until showNoSecretStore sets its text. It is plain text, so a notice
    // containing markup is shown exactly as written.
    noSecretStore_ = NamedLabel("labNoSecretStore", QString(), group);
    noSecretStore_->setTextFormat(Qt::PlainText);
    noSecretStore_->setWordWrap(true);
    noSecretStore_->hide();
    fields->addRow(noSecretStore_);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "btnOk", QStringLiteral("&Ok"), "btnCancel", QStringLiteral("&Cancel"));
    ok_ = buttons.ok;
    connect(ok_, &QPushButton::clicked, &logic_,
            [this] { logic_.btnOkClick(userName_->text(), password_->text(), remember_->isChecked()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    // The dialog takes the size of its layout, so it grows when the hidden notice is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LocalizeForm(this);
}

void LoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog can be shown more than once, but the remembered values are filled in and the
    // secret store is asked only on the first show.
    if (shown_)
        return;
    shown_ = true;
    logic_.FormShow();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == register_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        logic_.Label3Click();
        // The handled release is consumed. Other events, and other mouse buttons, pass on to
        // QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::showRemembered(bool remember, const QString& userName) {
    remember_->setChecked(remember);
    // The stored user name is filled in only when "Remember me" was chosen.
    if (remember)
        userName_->setText(userName);
}

void LoginDialog::showRememberedPassword(const QString& password) {
    // The password arrives from the secret store after the dialog is already open. It is filled in
    // only while the field is still empty.
    if (password_->text().isEmpty()) // the user has not begun to type
        password_->setText(password);
}

void LoginDialog::showNoSecretStore(const QString& notice) {
    // Remember me is unchecked so that Ok does not try to keep a password that cannot be stored.
    remember_->setChecked(false);
    noSecretStore_->setText(notice);
    noSecretStore_->show();
}

void LoginDialog::setBusy(bool busy) {
    // Disabling Ok keeps a second request from starting; btnOkClick also ignores clicks while
    // busy().
    ok_->setEnabled(!busy);
}

void LoginDialog::acceptLogin() {
    accept();
}

bool RunShareLogin(ShareLoginRequest&, QWidget* parent, LoginDialogLogic::Ports ports,
                   std::function<online::ConnectionSettings()> connection) {
    LoginDialog dialog(ports, online::CurrentShareLogin, online::SystemTicks, std::move(connection), parent);
    // The dialog always uses the program's current share login and system tick clock. It returns
    // true only when the logic called acceptLogin after a successful login.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace app
