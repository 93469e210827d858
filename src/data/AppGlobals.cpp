/*
 * Holds the program folder and the user folder and builds every data path from them. AppFilePath
 * prefers a user copy over the shipped file. UserFilePath seeds a user copy from the shipped one
 * before it returns a writable path. SetProgramFolders must run before AppPath is read; until it
 * does, the user folder falls back to the environment's. The other routines are small conversions
 * of hexadecimal pairs, dates, file names and command lines, plus the per-user string store kept
 * in the user folder.
 */
#include "data/AppGlobals.h"

#include "ircode/Digits.h"
#include "ircode/TextFields.h"
#include "platform/AppPaths.h"
#include "platform/FileBytes.h"
#include "platform/HandOver.h"
#include "platform/IniFile.h"
#include "platform/UserStrings.h"
#include "platform/VersionInfo.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The remembered service login and the other per-user string values.
constexpr QStringView kUserStringStore = u"user-strings.json";

} // namespace

QString AppPath;
QString UserDataPath;

QString FolderWithSeparator(const QString& programFile) {
    QString folder = QFileInfo(programFile).absolutePath();
    // absolutePath ends in a slash only for a root folder, so the slash is added only when it is
    // missing.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool SetProgramFolders(const QString& programFolder) {
    AppPath = QDir(programFolder).absolutePath() + u'/';
    UserDataPath = platform::UserDataFolder();
    return QDir().mkpath(UserDataPath);
}

QString UserFolder() {
    return UserDataPath.isEmpty() ? platform::UserDataFolder() : UserDataPath;
}

QString AppFilePath(QStringView relative) {
    return AppFilePath(AppPath, relative);
}

QString AppFilePath(const QString& programFolder, QStringView relative) {
    const QString own = platform::ResolvePath(UserFolder(), relative);
    return QFileInfo::exists(own) ? own : platform::ResolvePath(programFolder, relative);
}

QString UserFilePath(QStringView relative) {
    const QString path = platform::ResolvePath(UserFolder(), relative);
    // The folders are created even when the copy below is skipped or fails, so the caller can
    // create the file itself.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        // A copy that fails leaves no file: the caller then starts a new one.
        const QString shipped = platform::ResolvePath(AppPath, relative);
        if (QFileInfo(shipped).isFile())
            if (const auto bytes = platform::ReadFileBytes(shipped))
                platform::WriteFileBytes(path, *bytes);
    }
    return path;
}

bool SendCopyDataString(const QString& wnd, std::string_view text) {
    if (wnd.isEmpty())
        return false;
    return platform::SendHandOver(wnd, text);
}

int ReadConfigInt(QStringView section, QStringView key) {
    // Goes through AppFilePath, so a config.ini in the user folder wins over the program folder's.
    return platform::IniFile(AppFilePath(u"config.ini"), platform::kMaxSettingsFileSize)
        .readInteger(section, key, 0);
}

void StrToHexStr(std::string_view s, std::string& hex) {
    hex.clear();
    // Each byte is cast to unsigned char so bytes of 128 and up stay positive: byte 0xE4 gives
    // "E4".
    for (char c : s)
        hex += IntToBase(16, 2, static_cast<unsigned char>(c));
}

void HexStrToStr(std::string_view hex, std::string& s) {
    s.clear();
    // The condition i + 1 < size stops before a lone last digit, so "41424" decodes to "AB".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const std::string_view pair = hex.substr(i, 2);
        if (!IsValidInBase(pair, 16)) {
            // The marker replaces the bytes decoded so far: "41zz" gives "-. ", not "A" followed
            // by a marker.
            s = "-. ";
            return;
        }
        s += static_cast<char>(BaseToInt(pair, 16));
    }
}

void ReadRegString(QStringView name, QString& s) {
    // The store path comes from UserFilePath, so its folders exist afterwards, and a store shipped
    // in the program folder is copied in when the user has none.
    s = platform::ReadUserString(UserFilePath(kUserStringStore), name);
}

bool WriteRegString(QStringView name, const QString& value) {
    return platform::WriteUserString(UserFilePath(kUserStringStore), name, value);
}

void ReorderDate(const QString& s, QString& t) {
    QStringList parts;
    SplitStr(s, u'-', parts);
    // Pieces are counted after SplitStr trims the text, so "1-2" or "1-2-3-4" come back unchanged.
    t = parts.size() == 3 ? parts[2] + u'/' + parts[1] + u'/' + parts[0] : s;
}

void GetFileVersionText(const QString& fileName, QString& s) {
    // On Linux, /proc/self/exe is the running program. Canonical paths resolve links, and a file
    // that does not exist gives an empty path and therefore empty text.
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString given = QFileInfo(fileName).canonicalFilePath();
    s = !given.isEmpty() && given == own ? QString::fromLatin1(platform::kProgramVersion) : QString();
}

void StripFileNameChars(const QString& s, QString& t) {
    static const QString kNotInFileNames = QStringLiteral("*/:<>?\\|");
    t.clear();
    for (QChar c : s)
        if (!kNotInFileNames.contains(c))
            t += c;
}

void ExtractQuotedFileArg(const QString& cmdLine, const QString& reversedExt, QString& path) {
    path.clear();
    // The search runs on an upper-cased copy; the path is cut from the reversed
    // text in its own case, so that it names a file on a case-sensitive system.
    // Upper-casing each UTF-16 unit on its own keeps both texts the same length.
    QString reversed = cmdLine;
    std::reverse(reversed.begin(), reversed.end());
    QString upper = reversed;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](QChar c) { return c.toUpper(); });

    // Trace for `prog "/a/b.quz" -x` with "ZUQ.": the upper-cased reversed text is `X- "ZUQ.B/A/"
    // GORP`. The extension is at 4 and a quote at 3 comes before it, so everything up to that
    // quote is removed. The extension is then at 0 and the next quote at 8, and the eight
    // characters between them, reversed back, give "/a/b.quz".
    qsizetype ext = upper.indexOf(reversedExt);
    if (ext < 0)
        return;
    qsizetype quote = upper.indexOf(u'"');
    if (quote >= 0 && quote < ext) { // the quote that closed a quoted path
        reversed.remove(0, quote + 1);
        upper.remove(0, quote + 1);
        quote = upper.indexOf(u'"');
        ext = upper.indexOf(reversedExt);
    }
    // When no quote follows the extension, as for an unquoted path with no quote before it, quote
    // is -1 and Path stays empty.
    if (quote > ext && ext >= 0) {
        path = reversed.mid(ext, quote - ext).trimmed();
        std::reverse(path.begin(), path.end());
    }
}
