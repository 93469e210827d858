#pragma once

#include <QString>
#include <QStringList>

// The language texts a window's logic shows: numbered message texts, the UI
// language and the language names. The program uses LanguageFileTexts.
namespace app {

class TextPort {
public:
    virtual ~TextPort() = default;
    // Message text `id` in the current language.
    virtual QString text(int id) const = 0;
    // The current UI language, 1-based.
    virtual int currentLanguage() const = 0;
    virtual void setCurrentLanguage(int language) = 0;
    virtual int languageCount() const = 0;
    // The language names in the current language; position p is language p + 1.
    virtual QStringList languageNames() const = 0;
};

// The language files of the program folder and the program's current language.
class LanguageFileTexts final : public TextPort {
public:
    QString text(int id) const override;
    int currentLanguage() const override;
    void setCurrentLanguage(int language) override;
    int languageCount() const override;
    QStringList languageNames() const override;
};

} // namespace app
