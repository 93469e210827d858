#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"

#include <QString>

// The about box: the product title, the date and code count of the factory
// library, the program's version and release date, and the web and mail
// addresses, over an optional picture.
namespace app {

struct AboutRequest : DialogRequest {};

// The texts the about box shows.
struct AboutTexts {
    QString update;      // "dd/mm/yyyy" of the library, text 91 and the code count
    QString versions;    // the program version, text 90 and the release date
    QString netAddress;  // the web site
    QString email;       // the mail address (not shown)
    QString picturePath; // "help\images\about.jpg" when it exists, else empty

    bool operator==(const AboutTexts&) const = default;
};

class AboutBoxLogic {
public:
    static inline const QString WebAddress = QStringLiteral("http://www.telvora.example");
    static inline const QString MailAddress = QStringLiteral("support@telvora.example");
    static inline const QString DefaultLibraryDate = QStringLiteral("2010-03-15");

    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        ShellPort& shell;
    };
    // `programFile` is the running program, whose version is shown.
    AboutBoxLogic(AppContext context, Ports ports, QString programFile);

    AboutTexts FormCreate() const;
    // The web site and the mail address with the desktop's handler; an error
    // box names the address when the desktop did not open it.
    void NetAddressClick();
    void EmailClick();

private:
    void openAddress(const QString& url);

    AppContext context_;
    Ports ports_;
    QString programFile_;
};

} // namespace app
