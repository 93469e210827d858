#pragma once

#include "online/UpdateIndex.h"
#include "platform/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// What the update dialog does with the files it downloaded: it keeps them in
// the user's folder "Update/", checks a data file by loading it into tables of
// its own and puts a good one in place of the user's copy in "data/", which the
// program reads in place of the one it ships. Nothing is written into the
// program folder, and a downloaded program is never started.
namespace online {

// The largest file of the update service that is downloaded and read back.
inline constexpr qint64 kMaxUpdateFileBytes = 64 * 1024 * 1024;

// The user's folder "Update/" (made when missing) and a file in it.
QString UpdateDownloadFolder();
QString DownloadedFilePath(const QString& name);
// The user's copy of a data file (its folder made when missing).
QString InstalledDataFilePath(const QString& name);

// Keeps a downloaded file under its name in the download folder.
platform::FileWriteResult KeepDownloadedFile(const QString& name, const QByteArray& bytes);

// Whether the installer's bytes have the SHA-256 the update index gave.
bool InstallerMatches(const QByteArray& bytes, const QByteArray& sha256);

// What loading a data file found.
enum class DataFileCheck {
    Loads,
    Unreadable, // it cannot be read, or it is not packed as the program's data files are
    WrongKind,  // it is not a file of its kind
    Damaged,    // its content is damaged or incomplete
};

// Loads a data file as the program loads it at start-up: the protocol
// library, the key database and the code list are loaded into tables of their
// own, so the running program keeps the tables it has; other data files are
// taken as they are.
DataFileCheck CheckDataFile(const QString& name, const QString& path);

// A downloaded data file that did not load, and why.
struct InvalidFile {
    UpdateFile file;
    DataFileCheck check = DataFileCheck::Damaged;
};

// What an installation came to.
struct InstallOutcome {
    std::vector<UpdateFile> installed; // in place now
    std::vector<InvalidFile> invalid;  // did not load: not installed
    QStringList notWritten;            // the user's text of each file that could not be read or saved
};

// Called before each file goes in place; false stops the installation there,
// as a program ended between two files would. Tests use it.
using InstallStep = std::function<bool(const UpdateFile&)>;

// Checks each downloaded file of `files` and puts the good ones over the user's
// copies, one atomic save each, so that every data file is either the old one
// or the new one, whole.
InstallOutcome InstallDownloadedFiles(const std::vector<UpdateFile>& files,
                                      const InstallStep& beforeEach = {});

} // namespace online
