#include "userdata/History.h"

#include "userdata/SafeFileSave.h"

#include "data/AppGlobals.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <functional>
#include <mutex>

namespace {

// Far above any real history (an entry with all keys is about 300 KB).
constexpr std::uint64_t kMaxHistorySize = 256u << 20;

std::mutex& HistoryLock() {
    static std::mutex lock;
    return lock;
}

enum class Missing { Fail, StartAnew };

// Keeps a file that is not a valid history file under a name of its own, so
// that starting a new history loses nothing. False when it could not be moved.
bool KeepInvalidFile(const QString& path) {
    return QFile::rename(path, DamagedFileName(path, QDateTime::currentDateTime()));
}

// Reads the family's history, lets `edit` change its bytes and saves them
// whole. A missing or empty file, and with StartAnew an invalid one (kept
// aside first), is edited as a new empty history; otherwise those fail.
bool EditHistory(bool isUsb, Missing missing, const std::function<bool(platform::Bytes&)>& edit) {
    const std::lock_guard guard(HistoryLock());
    const QString path = HistoryFileName(isUsb);
    platform::Bytes bytes;
    if (QFileInfo::exists(path)) {
        std::optional<platform::Bytes> read = platform::ReadFileBytes(path, kMaxHistorySize);
        if (!read)
            return false;
        if (read->empty())
            bytes = NewHistoryFile();
        else if (IsValidHistory(*read))
            bytes = std::move(*read);
        else if (missing == Missing::StartAnew && KeepInvalidFile(path))
            bytes = NewHistoryFile();
        else
            return false;
    } else if (missing == Missing::StartAnew) {
        bytes = NewHistoryFile();
    } else {
        return false;
    }
    return edit(bytes) && platform::WriteFileBytes(path, bytes);
}

std::optional<HistoryContent> ReadFamilyHistory(bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    const std::optional<platform::Bytes> bytes =
        platform::ReadFileBytes(HistoryFileName(isUsb), kMaxHistorySize);
    if (!bytes)
        return std::nullopt;
    return ReadHistory(*bytes);
}

bool AllPagesAreTests(const CodeSet& info) {
    for (int p = 0; p < info.PageCount && p < kCodeSetPages; ++p)
        if (!EqualsIgnoringCase(info.PageCode[static_cast<std::size_t>(p)], "TEST"))
            return false;
    return true;
}

// The date of a list line: day, month and two-digit year with the system's
// date separator.
QString ListDate(double recordedAt) {
    const QString shortFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('/');
    for (QChar c : shortFormat)
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    return platform::DateTimeFromDayCount(recordedAt).toString(QStringLiteral("dd%1MM%1yy").arg(separator));
}

bool IsMacroKeyCode(std::uint8_t code) {
    return code >= 20 && code <= 23;
}

void ApplyKey(CodeSet& info, std::vector<ColumnCode>& keys, const HistoryKeyRecord& record, bool macroTwins) {
    const int column = ColumnOfKeyNumber(info, record.KeyNumber);
    if (column < 0 || static_cast<std::size_t>(column) >= keys.size())
        return;
    const std::string pid(TrimBlanks(record.Pid));
    const int formatIndex = FindFormatByPid(pid);
    if (formatIndex < 0)
        return;
    const FormatTree* format = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree.get();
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
    if (!macroTwins || !info.HasMac || c >= info.KeyList.size() || !IsMacroKeyCode(info.KeyList[c].KeyCode))
        return;
    key.MacroSet = true;
    // The twin exists only on a page with a shift layer.
    const std::size_t twin = c + info.KeyCount;
    if (twin >= keys.size())
        return;
    keys[twin].FormatIndex = formatIndex;
    keys[twin].Params = record.Params;
    keys[twin].Delay = record.Delay;
}

} // namespace

QString HistoryFileName(bool isUsb) {
    return UserFilePath(isUsb ? u"data\\HistoryEx1.dat" : u"data\\HistoryEx0.dat");
}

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
        for (const ColumnCode& key : info.Keys[i]) {
            if (key.FormatIndex < 0)
                continue;
            page.Keys.push_back({key.KeyNumber, key.Caption, key.Pid, key.Params, key.Delay});
        }
        entry.Pages.push_back(std::move(page));
    }
    entry.Description = platform::CutCp936(BuildHistoryDescription(entry), kHistoryDescriptionCapacity);
    return entry;
}

bool AppendHistoryEntry(const CodeSet& info, bool checkHistoryIndex) {
    if (info.PageCount == 0 || AllPagesAreTests(info))
        return false;
    if (checkHistoryIndex && info.HistoryIndex == 0)
        return false;
    return AddHistoryEntry(HistoryEntryFromCodeSet(info, platform::CurrentDayCount()), info.IsUsb);
}

bool AddHistoryEntry(const HistoryEntry& entry, bool isUsb) {
    return EditHistory(isUsb, Missing::StartAnew, [&](platform::Bytes& bytes) {
        AppendHistoryBytes(bytes, entry);
        return true;
    });
}

std::vector<HistoryListLine> LoadHistoryList(const QString& filter, bool isUsb) {
    std::vector<HistoryListLine> lines;
    const std::optional<HistoryContent> content = ReadFamilyHistory(isUsb);
    if (!content)
        return lines;
    const QString wanted = filter.trimmed();
    for (std::size_t i = content->Entries.size(); i-- > 0;) {
        const HistoryEntry& entry = content->Entries[i].Entry;
        const QString description = platform::FromCp936(entry.Description);
        if (!wanted.isEmpty() && !description.contains(wanted, Qt::CaseInsensitive))
            continue;
        lines.push_back({ListDate(entry.RecordedAt) + QLatin1Char('_') +
                             (description.isEmpty() ? QStringLiteral("NULL") : description),
                         static_cast<int>(i)});
    }
    return lines;
}

std::optional<HistoryEntry> ReadHistoryEntry(int index, bool isUsb) {
    std::optional<HistoryContent> content = ReadFamilyHistory(isUsb);
    if (!content || index < 0 || static_cast<std::size_t>(index) >= content->Entries.size())
        return std::nullopt;
    return std::move(content->Entries[static_cast<std::size_t>(index)].Entry);
}

bool LoadHistoryEntry(int index, CodeSet& info) {
    const std::optional<HistoryEntry> entry = ReadHistoryEntry(index, info.IsUsb);
    if (!entry)
        return false;
    ApplyHistoryEntry(info, *entry, true);
    return true;
}

void ApplyHistoryEntry(CodeSet& info, const HistoryEntry& entry, bool macroTwins) {
    for (int p = 0; p < info.PageCount && p < kCodeSetPages; ++p) {
        const auto i = static_cast<std::size_t>(p);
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

bool RenameHistoryEntry(int index, const QString& text, bool isUsb) {
    const std::string description = platform::ToCp936(text);
    return EditHistory(isUsb, Missing::Fail,
                       [&](platform::Bytes& bytes) { return RenameHistoryBytes(bytes, index, description); });
}

bool DeleteHistoryEntry(int index, bool isUsb) {
    return EditHistory(isUsb, Missing::Fail,
                       [&](platform::Bytes& bytes) { return DeleteHistoryBytes(bytes, index); });
}

bool ClearHistory(bool isUsb) {
    const std::lock_guard guard(HistoryLock());
    return QFile::remove(HistoryFileName(isUsb));
}
