#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The update service's index "up.txt": lines of a name and a value joined by
// "=", read by name (letter case ignored, the first line of a name counts), and
// what the background check and the update dialog decide from it.
namespace online {

// The program build the update service compares with its "softid".
inline constexpr char kThisProgramBuild[] = "26";

// The installer a new program build is fetched as.
inline constexpr char kInstallerName[] = "setup.exe";

// The longest file name and date an index entry keeps.
inline constexpr qsizetype kMaxUpdateNameBytes = 254;
inline constexpr qsizetype kMaxUpdateDateChars = 64;

class UpdateIndex {
public:
    // Reads the index from a reply body, code page 936; lines end with LF or
    // CR LF, a line without "=" is skipped.
    static UpdateIndex Read(const QByteArray& body);

    // The text held nothing but blanks.
    bool blank() const { return blank_; }

    // The value of the first line of this name; empty when there is none.
    QString value(QStringView name) const;

    // "filecount" as a decimal number; nothing when it is not one.
    std::optional<int> fileCount() const;

    // Lines read, the most entries "filecount" can usefully name.
    int lineCount() const { return static_cast<int>(lines_.size()); }

    // "setupsha256": the installer's SHA-256 as 32 bytes; nothing when the
    // index does not carry one or it is not 64 hexadecimal digits.
    std::optional<QByteArray> installerSha256() const;

private:
    struct Line {
        QString name;
        QString value;
    };
    std::vector<Line> lines_;
    bool blank_ = true;
};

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
// order; refused names are left out and listed in `refused`. Only the entries
// below "filecount" count, and no more than the index has lines.
struct OfferedFiles {
    std::vector<UpdateFile> files;
    QStringList refused;
};
OfferedFiles ChangedDataFiles(const UpdateIndex& index, int fileCount, const RecordedUpdateDate& recorded);

// The background check's answer: whether an update is offered, and the
// index's message for the user.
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
};
UpdatePlan PlanUpdate(const UpdateIndex& index, const RecordedUpdateDate& recorded);

} // namespace online
