#pragma once

#include "platform/FileBytes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// INI files read and written the way the classic profile routines do it, which
// the program's settings and language files rely on:
// - section and key names match without regard to letter case;
// - the first occurrence of a section, and of a key inside it, wins;
// - blanks around names and values are dropped; lines starting with ";" are comments;
// - a missing file, section or key gives the caller's default.
// The encoding comes from the byte-order mark: FF FE is UTF-16LE, EF BB BF is
// UTF-8, none is code page 936. A write changes only the lines it concerns and
// keeps every other byte and the file's encoding; new lines end with CR LF.
// The file is saved whole with WriteFileBytes, so a failed write leaves it as
// it was.
namespace platform {

enum class IniEncoding { Cp936, Utf8, Utf16LE };

// The largest settings file read (config.ini, print.ini, the login store): they
// hold a few dozen values of at most a few hundred characters each, a few
// kilobytes in all; a larger file is no settings file of ours and reads as empty.
inline constexpr std::uint64_t kMaxSettingsFileSize = 1u << 20;

// Changes to an INI file that IniFile::apply makes together and saves once.
// Line breaks in a value become blanks, so that a value cannot add lines.
class IniChanges {
public:
    IniChanges& setString(QStringView section, QStringView key, const QString& value);
    IniChanges& setInteger(QStringView section, QStringView key, int value);
    IniChanges& setBool(QStringView section, QStringView key, bool value);
    // Removes every section of that name with all its lines.
    IniChanges& eraseSection(QStringView section);

private:
    friend class IniFile;
    struct Change {
        QString section;
        QString key;
        QString value;
        bool erase = false;
    };
    std::vector<Change> changes_;
};

class IniFile {
public:
    // Reads the file now; a missing or unreadable file reads as empty, and so
    // does one of more than `maxSize` bytes (tooLarge() then tells). Reads
    // answer from this snapshot; every write reads the file afresh first, so
    // changes made meanwhile through another object are kept.
    explicit IniFile(QString path, std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max());

    const QString& path() const { return path_; }
    IniEncoding encoding() const { return encoding_; }
    bool tooLarge() const { return tooLarge_; }

    QString readString(QStringView section, QStringView key, const QString& defaultValue = {}) const;
    // The value as a decimal integer; the default when missing or not an integer.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    // Any non-zero integer is true; the default when missing or not an integer.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;

    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;
    // Key names of a section in file order (each name once).
    QStringList readSection(QStringView section) const;
    // Names and values of a section in file order (each name once, with its first value).
    QList<std::pair<QString, QString>> readSectionValues(QStringView section) const;

    // A line of a section's body that is neither blank nor a comment, with its
    // 1-based line number in the file: an entry (name and value, every
    // occurrence of a repeated name) or a line that reads as none.
    struct SectionLine {
        int number = 0;
        bool entry = false;
        QString name;
        QString value;
    };
    std::vector<SectionLine> readSectionLines(QStringView section) const;

    // Makes the changes in order on the file read afresh, creating the file and
    // sections when missing, and saves it once. On failure (the file cannot be
    // read or written) the file is unchanged, and so is this snapshot.
    FileWriteResult apply(const IniChanges& changes);

    // One change applied at once; false when the file cannot be read or written.
    bool writeString(QStringView section, QStringView key, const QString& value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    // True also when there was no such section.
    bool eraseSection(QStringView section);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        QByteArray raw; // the bytes as in the file, line end included
        LineKind kind = LineKind::Other;
        QString name;  // section or key name, trimmed
        QString value; // entry value, trimmed
        bool blank = true;
        bool comment = false;
    };
    struct Section {
        int header = 0;           // line index of "[name]"
        int end = 0;              // one past its last line
        QHash<QString, int> keys; // folded key name -> line index of its first entry
    };

    bool load(bool forWrite);
    void parse(QByteArray body);
    Line lineFromBytes(QByteArray raw) const;
    // A new line of text, ended with CR LF, in the file's encoding.
    Line lineFromText(const QString& text) const;
    void index();
    // Adds a line at the end of the file, inside the last section.
    void appendLine(Line line);
    // False when the key holds the value already: nothing changed.
    bool set(const QString& section, const QString& key, const QString& value);
    void erase(const QString& section);
    FileWriteResult save() const;
    const Section* findSection(QStringView name) const;
    const Line* findEntry(QStringView section, QStringView key) const;
    // Makes the line end with a line break, for appending after it.
    void terminate(Line& line) const;

    QString path_;
    std::uint64_t maxSize_;
    bool tooLarge_ = false;
    QString loadError_; // why the last read of the file failed
    IniEncoding encoding_ = IniEncoding::Cp936;
    QByteArray bom_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // folded section name -> first section
};

} // namespace platform
