#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The application folder from which every data path is formed, and the small
// system routines many units share: the hand-over of a text to a running
// instance, integers from config.ini, hexadecimal text, the per-user string
// values, date reordering, version text, file-name cleaning and the search of a
// command line for a file argument.

// The program's folder, ending in "/". Start-up sets it before anything reads it.
extern QString AppPath;

// The folder part of a program file's full name, ending in "/".
QString FolderWithSeparator(const QString& programFile);

// The real path of a data file named the usual way under AppPath ("data\sys02.lib",
// "Data\Language.sil"), letter case of existing folders and files ignored.
QString AppFilePath(QStringView relative);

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

// The string value Name of the user's store; empty when the store or the value
// does not exist. Never creates the store.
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
