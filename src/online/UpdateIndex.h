#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QHash>

#include <functional>
#include <optional>
#include <vector>

// The update service's index "up.txt": lines of a name and a value joined by
// "=", read by name (letter case ignored, the first line of a name counts), and
// what the background check and the update dialog decide from it. Besides the
// names every index has, ours may carry the installer's "setupsha256" and
// "setupdate" (the date text of the installer of its "softid").
namespace online {

// The program build the update service compares with its "softid".
inline constexpr char kThisProgramBuild[] = "26";

// The installer a new program build is fetched as.
inline constexpr char kInstallerName[] = "setup.exe";

// The largest index that is read; a longer reply is a failed download.
inline constexpr qint64 kMaxUpdateIndexBytes = 1024 * 1024;

// The longest file name and date an index entry keeps.
inline constexpr qsizetype kMaxUpdateNameBytes = 254;
inline constexpr qsizetype kMaxUpdateDateChars = 64;

class UpdateIndex {
public:
    // Reads the index from a reply body, code page 936, in one pass; lines end
    // with LF or CR LF, a line without "=" is skipped.
    static UpdateIndex Read(const QByteArray& body);

    // The text held nothing but blanks.
    bool blank() const { return blank_; }

    // The value of the first line of this name; empty when there is none.
    QString value(QStringView name) const;

    // "filename" and "filedate" of entry `i`, as sent.
    struct FileEntry {
        QString name;
        QString date;
    };
    FileEntry fileEntry(int i) const;

    // "filecount" as a decimal number; nothing when it is not one, or when it
    // names more entries than the index has lines, which no good index does.
    std::optional<int> fileCount() const;

    // Lines read with a name and a value, the most entries "filecount" can
    // usefully name.
    int lineCount() const { return lineCount_; }

    // "setupsha256": the installer's SHA-256 as 32 bytes; nothing when the
    // index does not carry one or it is not 64 hexadecimal digits.
    std::optional<QByteArray> installerSha256() const;

    // The build this index offers, as the update dialog records it once the
    // build's installer was kept: "softid" and "setupdate" joined by a blank,
    // without blanks at the ends and with runs of blanks made one ("27" when
    // there is no "setupdate"), a form a config.ini value keeps as it is.
    QString offeredBuild() const;

private:
    QHash<QString, QString> values_; // by case-folded name
    int lineCount_ = 0;
    bool blank_ = true;
};

// The name under which config.ini [updateinfo] records the kept build (no data
// file has it).
inline constexpr char16_t kKeptBuildRecord[] = u"setup.exe";

// The name a file from the update service takes in the data folder, or nothing
// when the name is refused: only a plain file name (no path, drive, control
// character, "." or "..", at most 254 bytes) of a data file the program reads.
// The known data files take their own spelling whatever the letter case sent.
std::optional<QString> UpdatableDataFileName(QStringView name);

// The date recorded in config.ini [updateinfo] for a data file name.
using RecordedUpdateDate = std::function<QString(const QString& name)>;

// One data file the index offers.
struct UpdateFile {
    QString name; // as it is saved and recorded
    QString date; // the index's date text, at most 64 characters
};

// The data files whose index date differs from the recorded one, in index
// order, each once (its first entry counts); refused names are left out and
// listed in `refused`. Only the entries below "filecount" count, and no more
// than the index has lines.
struct OfferedFiles {
    std::vector<UpdateFile> files;
    QStringList refused;
};
OfferedFiles ChangedDataFiles(const UpdateIndex& index, int fileCount, const RecordedUpdateDate& recorded);

// The background check's answer: whether an update is offered, and the
// index's message for the user. Another program build is offered unless its
// installer was kept already (the recorded build is the index's offered one).
struct UpdateCheck {
    bool needUpdate = false;
    QString message;
};
UpdateCheck CheckNeedUpdate(const UpdateIndex& index, const RecordedUpdateDate& recorded);

// What the update dialog fetches after the index.
enum class UpdateKind {
    NoRemoteCount, // the index is not one the dialog uses
    NewProgram,    // only the installer
    DataFiles,     // the changed data files (maybe none)
    BadFileCount,  // "filecount" is not a number
};
struct UpdatePlan {
    UpdateKind kind = UpdateKind::NoRemoteCount;
    std::vector<UpdateFile> files;
    QStringList refused;
    std::optional<QByteArray> installerSha256;
    QString offeredBuild; // of a new program
};
UpdatePlan PlanUpdate(const UpdateIndex& index, const RecordedUpdateDate& recorded);

} // namespace online
