#include "app/mainwindow/MainMenuLogic.h"

#include "app/dialogs/AboutBoxLogic.h"
#include "app/dialogs/SettingsDialogLogic.h"
#include "app/shared/Settings.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "platform/AppPaths.h"
#include "platform/TextCodec.h"

#include <QDir>

namespace app {

MainMenuLogic::MainMenuLogic(AppContext context, Ports ports, MainMenuView& view, DeferredCalls& calls,
                             QString version, std::function<void()> keyHeadings, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view), calls_(calls),
      version_(std::move(version)), keyHeadings_(std::move(keyHeadings)) {}

void MainMenuLogic::FormCreate() {
    view_.setEditionItemsVisible(RestartSettings().versionChanged());
    ApplyLanguage();
}

void MainMenuLogic::ApplyLanguage() {
    view_.setWindowCaption(view_.translateWindow() + QStringLiteral(" Lite[") + version_ + u']');
    if (browser_)
        browser_->applyLanguage();
    if (keyHeadings_)
        keyHeadings_();
    // A language item may be the one whose click led here: its menu is made
    // anew only after that click returned.
    calls_.post([this] { view_.setLanguageItems(ports_.texts.languageNames()); });
}

void MainMenuLogic::LanguageMenuClick(int tag) {
    const int language = tag + 1;
    if (language == ports_.texts.currentLanguage())
        return;
    ports_.texts.setCurrentLanguage(language);
    ApplyLanguage();
    if (!ConfigSettings().setLanguage(language))
        ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1040), {QStringLiteral("config.ini")}));
}

void MainMenuLogic::About1Click() {
    const DeferredCalls::Handling handling(calls_);
    AboutRequest request;
    ports_.dialogs.run(request);
}

QString MainMenuLogic::helpFile() const {
    const QString name = context_.options->UsbMode ? ports_.texts.text(69) : ports_.texts.text(50);
    return platform::ResolvePath(AppPath, QStringLiteral("help\\") + name.trimmed());
}

void MainMenuLogic::Help2Click() {
    // When the desktop does not show the page (no opener, or no browser for
    // it) the user is told where the page is.
    const QString page = helpFile();
    ports_.shell.openFile(
        page, ErrorBoxOnFailure(ports_.prompts,
                                FillTextArgs(ports_.texts.text(1085), {QDir::toNativeSeparators(page)})));
}

void MainMenuLogic::Configuration2Click() {
    const DeferredCalls::Handling handling(calls_);
    SettingsRequest request;
    if (!ports_.dialogs.run(request))
        return;
    const SettingsValues& values = request.values;
    if (values.language != 0 && values.language != ports_.texts.currentLanguage())
        ports_.texts.setCurrentLanguage(values.language);
    context_.options->IgnoreKey = values.ignoreKey;
    context_.options->AutoIdentify = values.autoIdentify;
    // The browser reloads its options from what the dialog saved: its catalogues
    // rebuild the search names when the ignored characters changed, which the
    // program's list then holds too.
    if (browser_)
        browser_->applySearchSettings(values.autoSearch, values.brandLeft, values.typeByPage);
    const std::string ignored = platform::ToCp936(values.ignoreChars);
    if (ignored != *context_.ignoreChars) {
        if (!browser_)
            BuildSearchNames(ignored, RemoteDb);
        *context_.ignoreChars = ignored;
    }
    ApplyLanguage();
}

void MainMenuLogic::Lite1Click(int tag) {
    if (tag != 0)
        return;
    if (!RestartSettings().setEdition(0, context_.options->UsbMode))
        ShowErrorBox(ports_.prompts,
                     FillTextArgs(ports_.texts.text(1040), {QStringLiteral("RestartApp.ini")}));
    const QString restart = platform::ResolvePath(AppPath, u"RestartApp.exe");
    if (!ports_.shell.startProgram(restart)) {
        ShowErrorBox(ports_.prompts, FillTextArgs(ports_.texts.text(1084), {restart}));
        return;
    }
    view_.closeWindow();
}

} // namespace app
