#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/Settings.h"
#include "app/shared/TextPort.h"

#include <QString>

// The settings dialog: the internet connection, the UI language, two reading
// options, the three search options of the code database browser and the
// print title. It reads config.ini and "data\print.ini" when it is made and
// writes both on Ok; it changes nothing else.
namespace app {

// What the dialog shows and, after Ok, what it wrote.
struct SettingsValues {
    bool direct = true;
    QString proxyServer;
    QString proxyPort;
    int language = 0;    // 1-based; 0 when no language is selected
    QString ignoreChars; // the characters model-name searches ignore
    bool autoSearch = false;
    bool brandLeft = true;
    bool typeByPage = false;
    bool ignoreKey = true;
    bool autoIdentify = false;
    PrintTitle printTitle;

    bool operator==(const SettingsValues&) const = default;
};

// Opens the settings dialog; after OK, `values` holds what was saved. The code
// database browser asks for the search options only: the pages of the
// internet connection and the presets are hidden.
struct SettingsRequest : DialogRequest {
    bool searchOptionsOnly = false;
    SettingsValues values;
};

class SettingsDialogLogic {
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
    };
    explicit SettingsDialogLogic(Ports ports);

    // The values read from the two files, and the current language.
    SettingsValues FormCreate();
    // The proxy edits are enabled exactly when the proxy is chosen.
    static bool ProxyEditsEnabled(bool direct) { return !direct; }
    QString proxyServerLabel() const { return ports_.texts.text(46); }
    QString proxyPortLabel() const { return ports_.texts.text(47); }
    // Writes both files; false (after telling the user) when one cannot be
    // written, and the dialog stays open.
    bool OkClick(const SettingsValues& values);

private:
    Ports ports_;
};

} // namespace app
