#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

// INI files read and written the way the classic profile routines do it, which
// the program's settings and language files rely on:
// - section and key names match without regard to letter case;
// - the first occurrence of a section, and of a key inside it, wins;
// - blanks around names and values are dropped; lines starting with ";" are comments;
// - a missing file, section or key gives the caller's default.
// The encoding comes from the byte-order mark: FF FE is UTF-16LE, EF BB BF is
// UTF-8, none is code page 936. A write changes only the line it concerns and
// keeps every other byte and the file's encoding; new lines end with CR LF.
namespace platform {

enum class IniEncoding { Cp936, Utf8, Utf16LE };

class IniFile {
public:
    // Reads the file now; a missing or unreadable file reads as empty. Reads
    // answer from this snapshot; every write reads the file afresh first, so
    // changes made meanwhile through another object are kept.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    IniEncoding encoding() const { return encoding_; }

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

    // Sets a value, creating the file and the section when missing. Line breaks in
    // the value become blanks, so that a value cannot add lines to the file.
    // False when the file cannot be read or written; the file is then unchanged.
    bool writeString(QStringView section, QStringView key, const QString& value);
    bool writeInteger(QStringView section, QStringView key, int value);
    bool writeBool(QStringView section, QStringView key, bool value);
    // Removes every section of that name with all its lines; true when none is left.
    bool eraseSection(QStringView section);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        QByteArray raw; // the bytes as in the file, line end included
        LineKind kind = LineKind::Other;
        QString name;  // section or key name, trimmed
        QString value; // entry value, trimmed
        bool blank = true;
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
    bool save() const;
    const Section* findSection(QStringView name) const;
    const Line* findEntry(QStringView section, QStringView key) const;
    // Makes the line end with a line break, for appending after it.
    void terminate(Line& line) const;

    QString path_;
    IniEncoding encoding_ = IniEncoding::Cp936;
    QByteArray bom_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // folded section name -> first section
};

} // namespace platform
