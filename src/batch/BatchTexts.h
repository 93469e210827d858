#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

// The numbered message texts of the batch programmer. It reads "data\Language.ini"
// with a reader of its own: the file's UTF-16LE text as a list of lines, one
// section "[n]" per language, entries "con_str" + the text number with at least
// three digits. A section runs from its line to the line of the next higher
// language number, so the sections must stand in ascending order; a text blank in
// the language asked for comes from language 1.
namespace batch {

// What every text is while the file does not exist.
inline const QString kMissingTextFile = QStringLiteral("error in language1.tmp");

// The text of a file that begins with the byte-order mark FF FE, read as
// UTF-16LE; empty when the file is missing, unreadable or has no such mark.
QString ReadUtf16File(const QString& fileName);

// The lines of a text, split at CR LF, LF or CR.
QStringList SplitTextLines(const QString& text);

// The entry name of message text `id`: "con_str005", "con_str072", "con_str1000".
QString MessageTextKey(int id);

// The value of the first line named `key` (the part before its first "=", letter
// case ignored, blanks counted) between the line "[section]" and the line
// "[section + 1]"; from the first line when "[section]" is missing and to the last
// when "[section + 1]" is. Empty when there is none.
QString FindTextInSection(const QStringList& lines, int section, const QString& key);

// One language file, loaded on the first request that finds it and kept. Safe to
// use from several threads.
class BatchTextFile {
public:
    // `path` names the file; it is asked at every attempt to load it.
    explicit BatchTextFile(std::function<QString()> path) : path_(std::move(path)) {}

    // Text `id` in `language`, falling back to language 1 when blank; returned as
    // written, blanks included. kMissingTextFile while the file does not exist.
    QString text(int id, int language) const;

private:
    std::function<QString()> path_;
    mutable std::mutex mutex_;
    mutable std::optional<QStringList> lines_;
};

// Text `id` of AppPath + "data\Language.ini" in the current language (CurLanguage).
QString LangText(int id);

} // namespace batch
