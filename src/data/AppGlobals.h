#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The two folders every data path is formed from, and the small system
// routines many units share: the hand-over of a text to a running instance,
// integers from config.ini, hexadecimal text, the per-user string values, date
// reordering, version text, file-name cleaning and the search of a command line
// for a file argument.
//
// The program folder holds the program and the data it ships; the program only
// reads it. Every file the program writes (settings, the user database, the
// history, the share index, downloads) goes to the user's folder, which outlives
// any program folder. A file is named the usual way ("data\sys02.lib",
// "Data\ShareIndex.dat"), letter case of existing folders and files ignored:
// - a file the program only reads: AppFilePath, the user's copy when the user
//   folder holds one (an updated "data\remote.db"), else the program folder's;
// - a file the program writes, or reads and writes back: UserFilePath.

// The program's folder, ending in "/". Start-up sets it before anything reads it.
extern QString AppPath;
// The user's folder of the program, ending in "/". Start-up sets it; while it
// is empty, the folder of the environment (platform::UserDataFolder) is used.
extern QString UserDataPath;

// The folder part of a program file's full name, ending in "/".
QString FolderWithSeparator(const QString& programFile);

// Sets AppPath to `programFolder` and UserDataPath to the user's folder of the
// environment, and creates the user's folder; false when it cannot be created
// (the program then runs, and each file it cannot write is reported).
bool SetProgramFolders(const QString& programFolder);

// The user's folder in use, ending in "/": UserDataPath, or the environment's.
QString UserFolder();

// The path of a data file the program reads: the user's copy first, else the
// one under AppPath.
QString AppFilePath(QStringView relative);
// The same with another program folder in place of AppPath.
QString AppFilePath(const QString& programFolder, QStringView relative);

// The path of a file the program writes, under the user's folder; the folders
// on the way are created. When the user has no such file yet and the program
// folder ships one, that one is copied there first, so that a file changed in
// place starts from it.
QString UserFilePath(QStringView relative);

// Hands Text to the running instance listening at Wnd (platform::HandOverAddress)
// as a 256-byte length-prefixed string, at most 255 bytes of it; an empty text is
// sent too. An empty Wnd stands for no window: nothing is sent. True when the
// receiver handled it.
bool SendCopyDataString(const QString& wnd, std::string_view text);

// The integer value of Key in [Section] of AppPath + "config.ini"; 0 when the
// file, section or key is missing or the value is not an integer.
int ReadConfigInt(QStringView section, QStringView key);

// Each byte of S as two upper-case hexadecimal digits.
void StrToHexStr(std::string_view s, std::string& hex);

// Each pair of hexadecimal digits of Hex as one byte; an odd last digit is
// ignored. A pair that is not hexadecimal makes S "-. " and ends the conversion.
void HexStrToStr(std::string_view hex, std::string& s);

// The string value Name of the user's store ("user-strings.json" in the user's
// folder); empty when the store or the value does not exist. Never creates the store.
void ReadRegString(QStringView name, QString& s);
// Stores Name := Value in the user's store, creating it when missing; false when
// it cannot be written.
bool WriteRegString(QStringView name, const QString& value);

// "a-b-c" (trimmed, split as SplitStr does) gives "c/b/a"; any other number of
// pieces gives S unchanged.
void ReorderDate(const QString& s, QString& t);

// "major.minor.release.build" of our own program file; empty for any other file,
// as no other file carries version information here.
void GetFileVersionText(const QString& fileName, QString& s);

// S without the characters * / : < > ? \ and | (the double quote stays).
void StripFileNameChars(const QString& s, QString& t);

// The last path on CmdLine that ends with an extension, found in the reversed
// command line: ReversedExt is the extension reversed and in upper case (for
// ".QUZ", "ZUQ."). The path must be quoted, or unquoted with some quote before it
// on the command line; otherwise Path is empty. Path keeps its letter case.
void ExtractQuotedFileArg(const QString& cmdLine, const QString& reversedExt, QString& path);
