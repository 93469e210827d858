/*
 * Maps the update service's file names onto the user's folder and puts downloaded data files in
 * place. Every path is built by platform::ResolvePath under UserFolder() from a backslash-joined
 * relative name, so an existing entry of any letter case is reused, and the folder holding the
 * path is made before the path is returned. InstallDownloadedFiles moves each file from "Update/"
 * to "data/". CheckDataFile must load the downloaded copy first. Only then is the file read back,
 * within kMaxUpdateFileBytes, and written over the user's copy, and the outcome sorts every file
 * that reached a decision into installed, invalid or not written.
 */
#include "online/UpdateInstall.h"

#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "data/ProtocolLibrary.h"
#include "platform/AppPaths.h"
#include "userdata/SafeFileSave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace online {
namespace {

// Makes the folder that holds the path but not the file itself, so a later write finds its folder.
QString PathInUserFolder(const QString& relative) {
    const QString path = platform::ResolvePath(UserFolder(), relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

// The trailing '/' lets callers append a file name directly.
QString UpdateDownloadFolder() {
    const QString folder = platform::ResolvePath(UserFolder(), u"Update");
    QDir().mkpath(folder);
    return folder + u'/';
}

// The backslash is fine here because ResolvePath splits on both separators, e.g.
// "Update\sys02.lib" becomes "Update/sys02.lib" under the user folder.
QString DownloadedFilePath(const QString& name) {
    return PathInUserFolder(QStringLiteral("Update\\") + name);
}

QString InstalledDataFilePath(const QString& name) {
    return PathInUserFolder(QStringLiteral("data\\") + name);
}

platform::FileWriteResult KeepDownloadedFile(const QString& name, const QByteArray& bytes) {
    return platform::WriteFileBytes(DownloadedFilePath(name), platform::ByteSpan(bytes));
}

bool InstallerMatches(const QByteArray& bytes, const QByteArray& sha256) {
    // An empty hash never matches, so an index without a valid "setupsha256" can never approve an
    // installer.
    return !sha256.isEmpty() && QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) == sha256;
}

DataFileCheck CheckDataFile(const QString& name, const QString& path) {
    // Names are compared exactly, and only these three are loaded. The library maps a missing file
    // to Unreadable, a bad magic to WrongKind and any other failure to Damaged.
    if (name == u"sys02.lib") {
        std::vector<LibraryFormat> formats;
        switch (LoadSystemProtocolLibrary(path, formats)) {
        case LibLoaded:
            return DataFileCheck::Loads;
        case LibMissing:
            return DataFileCheck::Unreadable;
        case LibBadMagic:
            return DataFileCheck::WrongKind;
        default:
            return DataFileCheck::Damaged;
        }
    }
    if (name == u"keysData.rif") {
        // The key database reports only success or failure, so every failure counts as Damaged;
        // the tables filled here are local and dropped on return.
        std::vector<std::int32_t> codes;
        platform::Bytes image;
        return LoadKeysDb(codes, path, image) == kKeysDbLoaded ? DataFileCheck::Loads
                                                               : DataFileCheck::Damaged;
    }
    if (name == u"remote.db") {
        CodeCatalogue catalogue;
        switch (LoadRemoteDb(path, catalogue)) {
        case kRemoteDbLoaded:
            return DataFileCheck::Loads;
        case kRemoteDbUnreadable:
            return DataFileCheck::Unreadable;
        default:
            return DataFileCheck::Damaged;
        }
    }
    // Any other name passes unchecked.
    return DataFileCheck::Loads;
}

InstallOutcome InstallDownloadedFiles(const std::vector<UpdateFile>& files, const InstallStep& beforeEach) {
    InstallOutcome outcome;
    for (const UpdateFile& file : files) {
        const QString downloaded = DownloadedFilePath(file.name);
        // The check comes before `beforeEach` and reads the downloaded copy, so a file that fails
        // is recorded and the user's copy is never touched.
        if (const DataFileCheck check = CheckDataFile(file.name, downloaded); check != DataFileCheck::Loads) {
            outcome.invalid.push_back({file, check});
            continue;
        }
        // Stopping here leaves this file and all later ones in none of the outcome's lists.
        if (beforeEach && !beforeEach(file))
            break;
        const QString target = InstalledDataFilePath(file.name);
        // A file that is missing, unreadable or over the limit gives nothing and is reported as
        // not written.
        const std::optional<platform::Bytes> bytes = platform::ReadFileBytes(downloaded, kMaxUpdateFileBytes);
        if (!bytes) {
            outcome.notWritten.push_back(FileNotWrittenText(
                target, QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(downloaded))));
            continue;
        }
        if (const platform::FileWriteResult saved = platform::WriteFileBytes(target, *bytes); !saved) {
            outcome.notWritten.push_back(FileNotWrittenText(target, saved.error()));
            continue;
        }
        outcome.installed.push_back(file);
    }
    return outcome;
}

} // namespace online
