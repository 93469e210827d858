/*
 * Reads texts and language names from the language data and keeps the shared current language.
 */
#include "app/shared/TextPort.h"

#include "data/LanguageTexts.h"

#include <cstdint>

namespace app {

QString LanguageFileTexts::text(int id) const {
    return LangText(id);
}

int LanguageFileTexts::currentLanguage() const {
    return CurLanguage.load();
}

void LanguageFileTexts::setCurrentLanguage(int language) {
    // The value is cut to one byte, so 256 is stored as 0.
    CurLanguage.store(static_cast<std::uint8_t>(language));
}

int LanguageFileTexts::languageCount() const {
    return LanguageCount();
}

QStringList LanguageFileTexts::languageNames() const {
    QStringList names;
    FillLanguageNames(names);
    return names;
}

} // namespace app
