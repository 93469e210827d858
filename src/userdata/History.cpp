/*
 * Keeps each family's history file, a USB one and another, chosen by a flag. Entries are built
 * from a code set's pages and keys, appended, listed with a filter, read back by index, renamed,
 * deleted or cleared. Applying an entry clears each page of the code set, then writes in the page
 * texts and places each key by its key number. On a code set with macros, it can also copy a key's
 * code into its shift-layer twin. Every access to the history file holds one process-wide mutex
 * for the whole operation.
 */
#include "userdata/History.h"

#include "data/AppGlobals.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <mutex>

namespace {

// A function-local static, so the mutex is created on first use. Every history call in this file
// locks it around its file access.
std::mutex& HistoryLock() {
    static std::mutex lock;
    return lock;
}

// Only the code set's pages up to kCodeSetPages are checked, and a page counts when its code is
// "TEST" in any case.
bool AllPagesAreTests(const CodeSet& info) {
    for (int p = 0; p < info.PageCount && p < kCodeSetPages; ++p)
        if (!EqualsIgnoringCase(info.PageCode[static_cast<std::size_t>(p)], "TEST"))
            return false;
    return true;
}

// The date form of the list lines: day, month and two-digit year with the
// system's date separator.
QString ListDateFormat() {
    // The separator is the first non-letter in the short format: "dd.MM.yy" gives "dd.MM.yy" with
    // dots. A format made only of letters keeps "/".
    const QString shortFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('/');
    for (QChar c : shortFormat)
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    return QStringLiteral("dd%1MM%1yy").arg(separator);
}

bool IsMacroKeyCode(std::uint8_t code) {
    return code >= 20 && code <= 23;
}

void ApplyKey(CodeSet& info, std::vector<ColumnCode>& keys, const HistoryKeyRecord& record, bool macroTwins) {
    // A key number with no column in the code set, or a column beyond this page's keys, drops the
    // record without a word.
    const int column = ColumnOfKeyNumber(info, record.KeyNumber);
    if (column < 0 || static_cast<std::size_t>(column) >= keys.size())
        return;
    const std::string pid(TrimBlanks(record.Pid));
    const int formatIndex = FindFormatByPid(pid);
    if (formatIndex < 0)
        return;
    const FormatTree* format = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree.get();
    // A protocol with no tree or no root record cannot be named, so the record is dropped.
    const FormatRoot* root = format ? format->RootRecord() : nullptr;
    if (!root)
        return;
    ColumnCode& key = keys[static_cast<std::size_t>(column)];
    key.Pid = platform::CutCp936(pid, kPidCapacity);
    key.ProtocolName = platform::CutCp936(root->Name(), kKeyTextCapacity);
    key.FormatIndex = formatIndex;
    key.KeyNumber = record.KeyNumber;
    key.Caption = platform::CutCp936(record.Label, kKeyTextCapacity);
    key.Params = record.Params;
    key.Delay = record.Delay;

    const auto c = static_cast<std::size_t>(column);
    // A twin is filled only when it was asked for, the code set has macros, the key is in KeyList
    // and its key code is in the macro range.
    if (!macroTwins || !info.HasMac || c >= info.KeyList.size() || !IsMacroKeyCode(info.KeyList[c].KeyCode))
        return;
    key.MacroSet = true;
    // The twin exists only on a page with a shift layer.
    const std::size_t twin = c + info.KeyCount;
    if (twin >= keys.size())
        return;
    // The twin gets only the code's format, parameters and delay, not the pid or caption.
    keys[twin].FormatIndex = formatIndex;
    keys[twin].Params = record.Params;
    keys[twin].Delay = record.Delay;
}

} // namespace

QString HistoryFileName(bool isUsb) {
    return UserFilePath(isUsb ? u"data\\HistoryEx1.dat" : u"data\\HistoryEx0.dat");
}

// Each page adds one name and a '|'. A page without keys adds "NULL"; otherwise it adds the model,
// then the code name, then "Other". A first page "TV1" with keys and an empty second page give
// "TV1|NULL|".
std::string BuildHistoryDescription(const HistoryEntry& entry) {
    std::string text;
    for (const HistoryPage& page : entry.Pages) {
        if (page.Keys.empty())
            text += "NULL";
        else if (!page.Model.empty())
            text += page.Model;
        else if (!page.CodeName.empty())
            text += page.CodeName;
        else
            text += "Other";
        text += '|';
    }
    return text;
}

HistoryEntry HistoryEntryFromCodeSet(const CodeSet& info, double recordedAt) {
    HistoryEntry entry;
    entry.RecordedAt = recordedAt;
    for (int p = 0; p < info.PageCount && p < kCodeSetPages; ++p) {
        const auto i = static_cast<std::size_t>(p);
        HistoryPage page;
        page.ModelIndex = info.PageSourceIndex[i];
        page.CodeNumber = info.PageCodeNumber[i];
        page.Brand = info.PageBrand[i];
        page.Model = info.PageModel[i];
        page.Device = info.PageDevice[i];
        page.CodeName = info.PageCode[i];
        page.Source = info.PageStatus[i];
        // Only keys that have a format are recorded.
        for (const ColumnCode& key : info.Keys[i]) {
            if (key.FormatIndex < 0)
                continue;
            page.Keys.push_back({key.KeyNumber, key.Caption, key.Pid, key.Params, key.Delay});
        }
        entry.Pages.push_back(std::move(page));
    }
    // The description is cut to its capacity in CP936 bytes.
    entry.Description = platform::CutCp936(BuildHistoryDescription(entry), kHistoryDescriptionCapacity);
    return entry;
}

HistoryChange AppendHistoryEntry(const CodeSet& info, bool checkHistoryIndex) {
    // Nothing is written when the code set has no pages, when every page is a "TEST" page, or, if
    // asked, when HistoryIndex is 0.
    if (info.PageCount == 0 || AllPagesAreTests(info))
        return {};
    if (checkHistoryIndex && info.HistoryIndex == 0)
        return {};
    return AddHistoryEntry(HistoryEntryFromCodeSet(info, platform::CurrentDayCount()), info.IsUsb);
}

HistoryChange AddHistoryEntry(const HistoryEntry& entry, bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    return AppendToHistory(HistoryFileName(isUsb), entry);
}

std::vector<HistoryListLine> LoadHistoryList(const QString& filter, bool isUsb) {
    std::vector<HistoryListLine> lines;
    // The filter is trimmed. An empty filter keeps every entry; otherwise an entry is kept when
    // its description contains the filter, ignoring case.
    const QString wanted = filter.trimmed();
    const QString dateFormat = ListDateFormat();
    {
        const std::lock_guard guard(HistoryLock());
        HistoryReader reader(HistoryFileName(isUsb));
        reader.forEachEntry([&](int index, const HistoryEntryPlace&, const HistoryEntryHead& head) {
            const QString description = platform::FromCp936(head.Entry.Description);
            if (wanted.isEmpty() || description.contains(wanted, Qt::CaseInsensitive))
                lines.push_back({platform::DateTimeFromDayCount(head.Entry.RecordedAt).toString(dateFormat) +
                                     QLatin1Char('_') +
                                     (description.isEmpty() ? QStringLiteral("NULL") : description),
                                 index});
            return true;
        });
    }
    // The list is reversed, so the last entry in the file comes first. Each line keeps its file
    // index for later reads.
    std::reverse(lines.begin(), lines.end());
    return lines;
}

std::optional<HistoryEntry> ReadHistoryEntry(int index, bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    return HistoryReader(HistoryFileName(isUsb)).entry(index);
}

bool LoadHistoryEntry(int index, CodeSet& info) {
    // The code set's own family decides which history file is read. Loading fills macro twins.
    const std::optional<HistoryEntry> entry = ReadHistoryEntry(index, info.IsUsb);
    if (!entry)
        return false;
    ApplyHistoryEntry(info, *entry, true);
    return true;
}

void ApplyHistoryEntry(CodeSet& info, const HistoryEntry& entry, bool macroTwins) {
    for (int p = 0; p < info.PageCount && p < kCodeSetPages; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // Each page of the code set is cleared first, so pages past the entry's page count end up
        // empty.
        ClearPage(info, p, true);
        if (i >= entry.Pages.size())
            continue;
        const HistoryPage& page = entry.Pages[i];
        info.PageSourceIndex[i] = page.ModelIndex;
        info.PageCodeNumber[i] = page.CodeNumber;
        info.PageBrand[i] = platform::CutCp936(page.Brand, kPageTextCapacity);
        info.PageModel[i] = platform::CutCp936(page.Model, kPageTextCapacity);
        info.PageDevice[i] = platform::CutCp936(page.Device, kPageShortCapacity);
        info.PageCode[i] = platform::CutCp936(page.CodeName, kPageShortCapacity);
        info.PageStatus[i] = page.Source;
        for (const HistoryKeyRecord& record : page.Keys)
            ApplyKey(info, info.Keys[i], record, macroTwins);
    }
}

HistoryChange RenameHistoryEntry(int index, const QString& text, bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    return RenameInHistory(HistoryFileName(isUsb), index, platform::ToCp936(text));
}

HistoryChange DeleteHistoryEntry(int index, bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    return DeleteFromHistory(HistoryFileName(isUsb), index);
}

HistoryChange ClearHistory(bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    QFile file(HistoryFileName(isUsb));
    // A history file that does not exist gives the default result. A failed removal hands back the
    // file's error text.
    if (!file.exists())
        return {};
    if (!file.remove())
        return {false, file.errorString()};
    return {true, {}};
}
