/*
 * Builds the settings window from three tab pages (internet connection, presets, search options)
 * with Ok and Cancel below, and moves values between the controls and a SettingsValues. The
 * constructor fills the controls from SettingsDialogLogic::FormCreate through show. Ok gathers
 * them with values and hands them to the logic, which writes the files and decides whether the
 * dialog closes. The proxy edits follow the two radio buttons through connectionChanged.
 * RunSettingsDialog can hide the first two pages and returns the values only after Ok.
 */
#include "app/dialogs/SettingsDialog.h"

#include "app/shared/DialogButtons.h"
#include "data/LanguageTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {
namespace {

// Sets the control's object name and returns the control, so it can be made and named in one
// expression. showSearchOptionsOnly later finds the tab pages by these names.
template <class Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

SettingsDialog::SettingsDialog(SettingsDialogLogic::Ports ports, QWidget* parent)
    : QDialog(parent), logic_(ports) {
    setObjectName(QStringLiteral("FrmConfigure"));
    setWindowTitle(QStringLiteral("Configuration parameters"));
    // The window has a fixed size and a title bar with a system menu and close button, but no
    // minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    pages_ = Named(new QTabWidget(this), "PageControl1");

    auto* internet = Named(new QWidget, "TabSheet1");
    direct_ = Named(new QRadioButton(QStringLiteral("Direct"), internet), "RadioButton1");
    proxy_ = Named(new QRadioButton(QStringLiteral("Proxy"), internet), "RadioButton2");
    proxyServer_ = Named(new QLineEdit(internet), "LabeledEdit3");
    proxyPort_ = Named(new QLineEdit(internet), "LabeledEdit4");
    // The proxy labels take their texts from the text port through the logic, and setBuddy ties
    // each label to its edit.
    proxyServerLabel_ = Named(new QLabel(logic_.proxyServerLabel(), internet), "LabeledEdit3Label");
    proxyPortLabel_ = Named(new QLabel(logic_.proxyPortLabel(), internet), "LabeledEdit4Label");
    proxyServerLabel_->setBuddy(proxyServer_);
    proxyPortLabel_->setBuddy(proxyPort_);
    auto* internetLayout = new QFormLayout(internet);
    internetLayout->addRow(direct_);
    internetLayout->addRow(proxy_);
    internetLayout->addRow(proxyServerLabel_, proxyServer_);
    internetLayout->addRow(proxyPortLabel_, proxyPort_);
    pages_->addTab(internet, QStringLiteral("Internet connection"));

    auto* preset = Named(new QWidget, "TabSheet2");
    language_ = Named(new QComboBox(preset), "ComboBox1");
    // Item i of the language list stands for language i + 1, which matches the 1-based
    // SettingsValues::language.
    language_->addItems(ports.texts.languageNames());
    ignoreKey_ = Named(new QCheckBox(QStringLiteral("Reading ignored keys data"), preset), "chkbIgKeys");
    autoIdentify_ = Named(new QCheckBox(QStringLiteral("Auto identify"), preset), "chkIdentify");
    auto* title = Named(new QGroupBox(QStringLiteral("Print title setting"), preset), "GroupBox1");
    company_ = Named(new QLineEdit(title), "Edit2");
    address_ = Named(new QLineEdit(title), "Edit3");
    contact_ = Named(new QLineEdit(title), "Edit4");
    auto* titleLayout = new QFormLayout(title);
    titleLayout->addRow(Named(new QLabel(QStringLiteral("Company"), title), "Label2"), company_);
    titleLayout->addRow(Named(new QLabel(QStringLiteral("Address"), title), "Label3"), address_);
    titleLayout->addRow(Named(new QLabel(QStringLiteral("Contact"), title), "Label4"), contact_);
    auto* presetLayout = new QVBoxLayout(preset);
    presetLayout->addWidget(language_);
    presetLayout->addWidget(ignoreKey_);
    presetLayout->addWidget(autoIdentify_);
    presetLayout->addWidget(title);
    presetLayout->addStretch();
    pages_->addTab(preset, QStringLiteral("Preset"));

    auto* search = Named(new QWidget, "TabSheet3");
    ignoreChars_ = Named(new QLineEdit(search), "Edit1");
    autoSearch_ = Named(new QCheckBox(QStringLiteral("Enabled"), search), "CheckBox1");
    brandLeft_ = Named(new QCheckBox(QStringLiteral("Enabled"), search), "CheckBox2");
    typeByPage_ = Named(new QCheckBox(QStringLiteral("Enabled"), search), "CheckBox3");
    auto* searchLayout = new QFormLayout(search);
    searchLayout->addRow(Named(new QLabel(QStringLiteral("Characters ignored in search"), search), "Label1"),
                         ignoreChars_);
    searchLayout->addRow(Named(new QLabel(QStringLiteral("Automatic search"), search), "Label5"),
                         autoSearch_);
    searchLayout->addRow(Named(new QLabel(QStringLiteral("Brand search left match"), search), "Label6"),
                         brandLeft_);
    searchLayout->addRow(Named(new QLabel(QStringLiteral("Type selected by page's name"), search), "Label7"),
                         typeByPage_);
    pages_->addTab(search, QStringLiteral("Search Option"));
    // The presets page opens as the current page, although it is the second tab.
    pages_->setCurrentWidget(preset);

    const OkCancelButtons buttons =
        MakeOkCancel(this, "Button1", QStringLiteral("Ok"), "Button2", QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons.row);

    // clicked fires only on user clicks. The buttons set in show emit nothing, so show calls
    // connectionChanged itself.
    connect(direct_, &QRadioButton::clicked, this, &SettingsDialog::connectionChanged);
    connect(proxy_, &QRadioButton::clicked, this, &SettingsDialog::connectionChanged);
    connect(buttons.ok, &QPushButton::clicked, this, &SettingsDialog::okClick);

    LocalizeForm(this);
    // Both files are read once, here. Cancel writes nothing back, so they stay as they were.
    show(logic_.FormCreate());
    resize(400, 320);
}

// language is the combo index plus one: the third item gives 3, and no selection (-1) gives 0,
// meaning no language.
SettingsValues SettingsDialog::values() const {
    SettingsValues v;
    v.direct = direct_->isChecked();
    v.proxyServer = proxyServer_->text();
    v.proxyPort = proxyPort_->text();
    v.language = language_->currentIndex() + 1;
    v.ignoreChars = ignoreChars_->text();
    v.autoSearch = autoSearch_->isChecked();
    v.brandLeft = brandLeft_->isChecked();
    v.typeByPage = typeByPage_->isChecked();
    v.ignoreKey = ignoreKey_->isChecked();
    v.autoIdentify = autoIdentify_->isChecked();
    v.printTitle = {company_->text(), address_->text(), contact_->text()};
    return v;
}

// Both radio buttons are set, because checking one of the auto-exclusive pair is what unchecks the
// other. connectionChanged then enables or disables the proxy edits to match.
void SettingsDialog::show(const SettingsValues& v) {
    direct_->setChecked(v.direct);
    proxy_->setChecked(!v.direct);
    proxyServer_->setText(v.proxyServer);
    proxyPort_->setText(v.proxyPort);
    connectionChanged();
    // A language of 0, or one beyond the list, leaves the combo box with no current item.
    language_->setCurrentIndex(v.language - 1); // -1 (none) when outside the list
    ignoreChars_->setText(v.ignoreChars);
    autoSearch_->setChecked(v.autoSearch);
    brandLeft_->setChecked(v.brandLeft);
    typeByPage_->setChecked(v.typeByPage);
    ignoreKey_->setChecked(v.ignoreKey);
    autoIdentify_->setChecked(v.autoIdentify);
    company_->setText(v.printTitle.company);
    address_->setText(v.printTitle.address);
    contact_->setText(v.printTitle.contact);
}

// The two pages are found by their object names and hidden. Their controls still hold the values
// read from the files, and Ok writes those values too.
void SettingsDialog::showSearchOptionsOnly() {
    pages_->setTabVisible(pages_->indexOf(findChild<QWidget*>(QStringLiteral("TabSheet1"))), false);
    pages_->setTabVisible(pages_->indexOf(findChild<QWidget*>(QStringLiteral("TabSheet2"))), false);
    pages_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("TabSheet3")));
}

// The proxy edits are enabled exactly when Direct is not checked.
void SettingsDialog::connectionChanged() {
    const bool enabled = SettingsDialogLogic::ProxyEditsEnabled(direct_->isChecked());
    proxyServer_->setEnabled(enabled);
    proxyPort_->setEnabled(enabled);
}

// The dialog closes only when both files were written. Otherwise the logic has already shown an
// error, and the edits stay open for another try.
void SettingsDialog::okClick() {
    if (logic_.OkClick(values()))
        accept();
}

// The values are read after exec, while the dialog still exists. They are exactly what OkClick has
// just written.
bool RunSettingsDialog(SettingsRequest& request, QWidget* parent, SettingsDialogLogic::Ports ports) {
    SettingsDialog dialog(ports, parent);
    if (request.searchOptionsOnly)
        dialog.showSearchOptionsOnly();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.values = dialog.values();
    return true;
}

} // namespace app
