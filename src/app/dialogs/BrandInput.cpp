/*
 * Builds the brand input dialog: three edits for device, brand and model, seeded from the request
 * and limited in both characters and stored bytes, above Ok and Cancel. Ok goes through
 * BrandInputLogic::OkClick, which keeps the dialog open while any text is blank. InputRemoteInfo
 * copies the typed texts back into the request only when the dialog is accepted.
 */
#include "app/dialogs/BrandInput.h"

#include "app/shared/DialogButtons.h"
#include "app/shared/StoredTextInput.h"
#include "data/LanguageTexts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {
namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text, std::size_t fieldBytes) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Two limits apply at once: MaxLength characters, and the byte size of the field the text is
    // stored in.
    edit->setMaxLength(BrandInputLogic::MaxLength);
    LimitToStoredBytes(edit, fieldBytes);
    edit->setText(text);
    return edit;
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

BrandInput::BrandInput(BrandInputLogic::Ports ports, const RemoteInfoRequest& start, QWidget* parent)
    : QDialog(parent), logic_(ports) {
    setObjectName(QStringLiteral("frmInputBrand"));
    setWindowTitle(QStringLiteral("Remote control Info."));
    auto* group = new QGroupBox(QStringLiteral("Input your remote control infomation"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    device_ = Edit(group, "iptcmbDev", start.device, start.fields.device);
    brand_ = Edit(group, "iptedtBrand", start.brand, start.fields.brand);
    model_ = Edit(group, "iptedtModel", start.model, start.fields.model);
    auto* form = new QFormLayout(group);
    form->addRow(Label(group, "Label1", "Remote control device"), device_);
    form->addRow(Label(group, "Label2", "Remote control brand"), brand_);
    form->addRow(Label(group, "Label3", "Remote control model"), model_);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "btnOk", QStringLiteral("&Ok"), "btnCancel", QStringLiteral("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);

    // Ok does not accept directly. okClick asks the logic first, so a blank field keeps the dialog
    // open with a message.
    connect(buttons.ok, &QPushButton::clicked, this, &BrandInput::okClick);
    LocalizeForm(this);
}

// Only the three texts are filled, so the returned request has default byte limits.
RemoteInfoRequest BrandInput::texts() const {
    RemoteInfoRequest r;
    r.device = device_->text();
    r.brand = brand_->text();
    r.model = model_->text();
    return r;
}

void BrandInput::okClick() {
    // accept is reached only when the logic found none of the three texts blank.
    if (logic_.OkClick(device_->text(), brand_->text(), model_->text()))
        accept();
}

bool InputRemoteInfo(RemoteInfoRequest& request, QWidget* parent, BrandInputLogic::Ports ports) {
    BrandInput dialog(ports, request, parent);
    // On Cancel or Escape the request keeps the texts it came with.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const RemoteInfoRequest typed = dialog.texts();
    // The fields are copied one at a time so the request keeps its own byte limits and
    // DialogRequest part.
    request.device = typed.device;
    request.brand = typed.brand;
    request.model = typed.model;
    return true;
}

} // namespace app
