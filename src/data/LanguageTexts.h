#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>

class QObject;
class QWidget;

namespace platform {
class IniFile;
}

// The current UI language, 1-based (1 = the first language of "Data\Language.sil").
// Set on the main thread, read by LangText on worker threads too.
extern std::atomic<std::uint8_t> CurLanguage;

// The numbered message texts of "data\Language.ini": section "1", "2", ... per
// language, key "con_str" and the text number with at least three digits. The file is
// read on first use and kept, unchanged, for every later call; a missing file is
// looked for again on the next call. Safe to call from several threads at once.
class MessageTextFile {
public:
    static inline const QString MissingFileText = QStringLiteral("error in language.ini");

    // `path` names the file; it is asked at every attempt to load it.
    explicit MessageTextFile(std::function<QString()> path);
    ~MessageTextFile();

    // Text `id` of `language`; when blank there, the text of language 1 (which may be
    // empty too). Returned as written in the file.
    QString Text(int id, int language) const;

private:
    const platform::IniFile* file() const;

    std::function<QString()> path_;
    mutable std::mutex loadMutex_;
    mutable std::unique_ptr<const platform::IniFile> file_;
    mutable std::atomic<const platform::IniFile*> loaded_{nullptr};
};

// Text `id` of "data\Language.ini" in the application folder, in `CurLanguage`.
QString LangText(int id);
// A text with its "%s" marks filled with `args` in order.
QString FillTextArgs(QString text, std::initializer_list<QString> args);

// The number of languages named in "Data\Language.sil"; 0 when the file is missing.
int LanguageCount();

// Replaces `strings` with the language names written in the current language;
// position p is language p + 1.
void FillLanguageNames(QStringList& strings);

// Applies the current language's section of "Data\Language.sil" to a form and the
// widgets in it, found by object name. The form is marked as one: the translation of
// a window that shows it (a search embedded in a panel) leaves its widgets alone.
void LocalizeForm(QWidget* form);

// Marks `part` as a part of the form named `form` wherever it is shown (a panel that
// another window docks): LocalizeForm(part) applies that form's section to the
// widgets in it, and the window it is docked in leaves them alone.
void SetFormOfPart(QWidget* part, const QString& form);

// One line "name=value" of a form section, as an instruction. The name is split at
// "." into pieces: "Prop" sets a property of the form, "FONT.NAME" the font name of
// the form and every widget in it, "FONT.Size" the form's own font size,
// "Component.Prop" a property of a widget, "Grid.COL[n].x" the heading of column n
// (numbered from 1) of a table. Anything else does nothing.
struct FormTranslationLine {
    enum class Kind { None, FormProperty, FontName, FontSize, ComponentProperty, GridHeading };
    Kind kind = Kind::None;
    QString component; // ComponentProperty, GridHeading
    QString property;  // FormProperty, ComponentProperty
    int number = 0;    // GridHeading: the column; FontSize: the size
    QString value;

    static FormTranslationLine Parse(const QString& name, const QString& value);
};

// Sets one property, given by its classic name, on a form or a widget of it. Known
// names: Caption (window title, label, button, group box, tab, action or menu text),
// Hint (tool tip), Text (line edit, editable combo box, text edit), Items (list
// widget, combo box; the current index is kept), Tabs (tab bar), Lines (text edit),
// Left, Top, Width, Height, ClientWidth, ClientHeight; any other capitalised name sets
// the text property of that name that a widget publishes (a WaveformView's Title).
// Other names, and integers that do not read, are ignored.
void ApplyFormProperty(QObject* target, const QString& property, const QString& value);

// Applies one parsed line to a form.
void ApplyFormTextLine(QWidget* form, const FormTranslationLine& line);

// Reads the language names and form sections of one "Language.sil" file for one form.
// Every operation does nothing when the file does not exist.
class FormTranslationFile {
public:
    FormTranslationFile(QWidget* owner, QString appPath);

    const QStringList& Names() const { return names_; }

    // The names from section "Language names".
    void LoadNames();
    // Index 0: LoadNames; otherwise the names from "Language names_<Index>", or from
    // "Language names" when that section gives none.
    void LoadNamesFor(int index);
    // Applies the owner's section of language `index` (0-based) when it differs from
    // the language applied last.
    void SetLanguage(int index);
    // Applies every line with a name and a value of section "<index>_<owner name>".
    void Apply();
    void ApplyOne(const QString& name, const QString& value);

private:
    QString filePath() const;
    QStringList readNames(const QString& section) const;

    QWidget* owner_;
    QString appPath_;
    QStringList names_;
    int languageIndex_ = -1;
};
