#pragma once

#include "data/CodeSet.h"
#include "userdata/UserDatabase.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Key-map text files: the codes of one device page as readable text, in code
// page 936, every line ended by CR LF:
//
//   FileFormat=QUZTOOL                 ("Pronto" in a Pronto key file)
//   Remote control descripe=:
//   keymap=universal                   (key ids are key numbers; else columns)
//     Device=<device>
//     Brand=<brand>
//     Model=<model>
//   (empty line)
//   Button's counts=<number of coded keys>
//   <key id>,<label>[|<extra label>]=<protocol digits> <hex value> ...
//   <key id>,<label>=<carrier Hz> <duration us>,<duration us>,...,
//
// A key line's value with a comma is a learned signal (marks positive, spaces
// negative); one without is the four digits behind "PID" and the value of each
// of the format's parameters in upper-case hexadecimal. In a Pronto key file
// the value is one Pronto code. Lines are split into name and value at their
// first "="; labels are written with KeyLineLabel (userdata/KeyLineText) so
// that every line reads back. Key lines that are not taken (they do not parse,
// or the page has no room left) are left out; the readers name them by their
// 1-based line numbers in `Skipped` when it is given.

// The largest key-map or Pronto key file read: a page of at most 510 keys
// (255 and their shift layer), each line at most about 6.3 KB (a learned
// signal of 511 durations, the most a learned frame holds, or its Pronto
// code) comes to about 3.3 MB.
inline constexpr std::uint64_t kMaxKeyFileSize = 4u << 20;

// Results of the imports.
inline constexpr int kKeyFileImported = 0;
inline constexpr int kKeyFileNothingUsable = 1; // no key line could be taken; the page is unchanged
inline constexpr int kKeyFileNoReader = 255;    // the file's kind has no reader

// A shared file gives at most this many keys: an entry of the user database
// counts its keys in one byte.
inline constexpr std::size_t kKeyListMaxKeys = 255;

// The filters of the open dialog, in its order.
enum class KeyFileFilter { KeyMap = 1, Pronto = 2, Uei = 3 };

// The text of device page Page; returns the number of coded key lines. Line 8
// counts the page's keys that hold a protocol (PageProgrammedKeyCount). A
// key's protocol is looked up by the protocol id it holds; a key whose
// protocol is not in the protocol table cannot be written and is named (its
// label, else its key caption) in `Unwritten` when it is given. Keys without a
// code but with a learned signal give learned lines, not counted.
int SavePageToKeyText(const CodeSet& Info, int Page, std::string& Text,
                      std::vector<std::string>* Unwritten = nullptr);

// The same text for an entry of the user database: a coded line for each key
// record that holds a code and whose protocol id is in the protocol table, in
// record order; the others that hold a code are named in `Unwritten`. Returns
// the number of key lines, which line 8 gives too.
int MyDatabaseEntryToKeyText(const MyDatabaseEntry& Entry, std::string& Text,
                             std::vector<std::string>* Unwritten = nullptr);

// The message naming keys that could not be written; empty when there are none.
QString UnwrittenKeysText(const std::vector<std::string>& Unwritten);

// The same text for a key list, one key per key-table column: no "keymap"
// line, so a key's id is its column; a line for each key that holds a code of
// the protocol table, labelled with its caption. Returns the number of lines.
int KeyListToKeyText(const std::vector<ColumnCode>& Keys, std::string_view Device, std::string_view Brand,
                     std::string_view Model, std::string& Text);

// The trimmed value of the "FileFormat" line; empty when there is none or the
// file cannot be read.
std::string GetKeyFileFormat(const QString& FileName);
std::string KeyTextFormat(std::string_view Text);

// Imports a key-map text file into device page Page: kKeyFileImported, or
// kKeyFileNothingUsable with the page unchanged (also for a file that cannot be
// read or is larger than kMaxKeyFileSize). The page gets the names of the
// header, code text "File", status 3 (imported) and no learned signals; the
// code set's history index becomes -1.
int LoadKeyTextToPage(CodeSet& Info, const QString& FileName, int Page, std::vector<int>* Skipped = nullptr);
int KeyTextToPage(CodeSet& Info, std::string_view Text, int Page, std::vector<int>* Skipped = nullptr);

// Imports a Pronto key file into device page Page: every key is cleared (macro
// keys that hold a code keep it), then each line with a usable code goes to the
// column of its key id, or to the first column without a code when the id names
// none of the page. Results as LoadKeyTextToPage.
int LoadProntoFileToPage(CodeSet& Info, const QString& FileName, int Page,
                         std::vector<int>* Skipped = nullptr);
int ProntoTextToPage(CodeSet& Info, std::string_view Text, int Page, std::vector<int>* Skipped = nullptr);

// The coded keys of key-map text (a shared file) as a key list for the user
// database, at most kKeyListMaxKeys, in line order; key codes by position in
// the list. 0, or 1 with Keys empty when no coded key line passes. Learned
// lines are left out (a key list holds codes only) and named in `Skipped`.
int KeyTextToKeyList(const CodeSet& Info, std::string_view Text, std::vector<ColumnCode>& Keys,
                     std::vector<int>* Skipped = nullptr);

// The value of a learned key line ("38000 9000,-4500,560,") identified against
// the protocol table: format index and values of the first result. False when
// the value does not parse or nothing decodes it; Label and KeyNumber are left.
bool RawKeyTextToKey(std::string_view Value, DecodedKey& Key);

// The "Open from IR File" import: the file's "FileFormat" line chooses the
// reader ("QUZTOOL" or "Pronto", letter case ignored); without either, the
// filter the user chose does, and the UEI filter gives kKeyFileNoReader.
int ImportKeyFile(CodeSet& Info, const QString& FileName, int FilterIndex, int Page,
                  std::vector<int>* Skipped = nullptr);
