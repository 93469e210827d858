#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"

#include <QString>

#include <cstddef>

// The brand input dialog: the device type, brand and model of a remote,
// asked before codes are stored in the user database.
namespace app {

// The bytes of code page 936 that the asker stores each text in; the edits
// take no more, so what the user sees is what is kept.
struct RemoteInfoFields {
    std::size_t device = 0;
    std::size_t brand = 0;
    std::size_t model = 0;
    bool operator==(const RemoteInfoFields&) const = default;
};

// The three texts shown when the dialog opens; after OK, as the user typed them.
struct RemoteInfoRequest : DialogRequest {
    QString device;
    QString brand;
    QString model;
    RemoteInfoFields fields;
};

class BrandInputLogic {
public:
    // The edits take at most this many characters, and no more bytes than
    // their fields hold.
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
