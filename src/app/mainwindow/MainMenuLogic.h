#pragma once

#include "app/mainwindow/CodeBrowserPort.h"
#include "app/shared/AppContext.h"
#include "app/shared/DeferredCalls.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The main window's commands that are not about single pages: the language
// menu and the translation of the window, About, Help, Configuration and the
// switch to the other edition.
namespace app {

class MainMenuView {
public:
    virtual ~MainMenuView() = default;
    // Applies the current language's texts to the window (LocalizeForm) and
    // gives its caption as translated.
    virtual QString translateWindow() = 0;
    virtual void setWindowCaption(const QString& caption) = 0;
    // The language menu anew: one item per name, item p for language p + 1,
    // none checked.
    virtual void setLanguageItems(const QStringList& names) = 0;
    // "Professional" and "Lite" in the Tool menu.
    virtual void setEditionItemsVisible(bool visible) = 0;
    // Closes the main window, which ends the program.
    virtual void closeWindow() = 0;
};

class MainMenuLogic : public QObject {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DialogPort& dialogs;
        ShellPort& shell;
    };
    // `version` is the program's "major.minor.release.build"; `keyHeadings`
    // gives the key table its headings in the current language; `calls` are the
    // window's deferred calls.
    MainMenuLogic(AppContext context, Ports ports, MainMenuView& view, DeferredCalls& calls, QString version,
                  std::function<void()> keyHeadings, QObject* parent = nullptr);

    // The browser comes later than the window; nullptr until it exists.
    void setCodeBrowser(CodeBrowserPort* browser) { browser_ = browser; }

    // At creation: the edition items as "RestartApp.ini" says, and the language.
    void FormCreate();
    // The window, the browser and the key table in the current language; the
    // language menu is made anew once the handler that called this returned.
    void ApplyLanguage();
    // A language item: `tag` is its position. The language it names becomes
    // the current one and is saved; nothing when it is the current one.
    void LanguageMenuClick(int tag);
    void About1Click();
    // The help page the language texts name (69 in the USB-model mode, else 50)
    // in the program folder's "help", with the desktop's handler; an error box
    // names the page when the desktop did not open it.
    void Help2Click();
    // The settings dialog; after OK its values go to the browser, the code
    // searches and the reads, and the window takes the language.
    void Configuration2Click();
    // "Professional" (tag 0): "RestartApp.ini" gets the edition and the mode,
    // the restart program starts and the window closes; the window stays, with
    // a message, when the program does not start. "Lite" (tag 1) is the
    // running edition: nothing.
    void Lite1Click(int tag);

    // The path of the help page of the running mode.
    QString helpFile() const;

private:
    AppContext context_;
    Ports ports_;
    MainMenuView& view_;
    DeferredCalls& calls_;
    QString version_;
    std::function<void()> keyHeadings_;
    CodeBrowserPort* browser_ = nullptr;
};

} // namespace app
