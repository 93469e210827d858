#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"

#include <QString>

// The brand input dialog: the device type, brand and model of a remote,
// asked before codes are stored in the user database.
namespace app {

// The three texts shown when the dialog opens; after OK, as the user typed them.
struct RemoteInfoRequest : DialogRequest {
    QString device;
    QString brand;
    QString model;
};

class BrandInputLogic {
public:
    // The edits take at most this many characters.
    static constexpr int MaxLength = 20;

    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
    };
    explicit BrandInputLogic(Ports ports) : ports_(ports) {}

    // True when none of the three is blank (after trimming); otherwise tells the
    // user which one is missing and the dialog stays open.
    bool OkClick(const QString& device, const QString& brand, const QString& model);

private:
    Ports ports_;
};

} // namespace app
