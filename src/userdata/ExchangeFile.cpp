/*
 * Reads and writes exchange files, each holding one history entry as INI text. Import and open
 * both read through ReadQuzEntry from a file opened with the size cap. ReadQuzEntry checks the
 * file's size, its "QUZ" section and its page count, then reads each page section with
 * ReadQuzPage, which turns lines into key records through ReadKeyLine. Export goes the other way:
 * it reads a history entry, builds INI changes in QuzEntryChanges and applies them to the file in
 * one save. Lines that cannot be read are gathered across all pages and handed back sorted in the
 * report.
 */
#include "userdata/ExchangeFile.h"

#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/Digits.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "userdata/History.h"
#include "userdata/KeyLineText.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Each imported key gets this delay, because the key lines carry no delay of their own.
constexpr std::int16_t kImportedDelay = 500;
constexpr int kMaxHexDigits = 16; // an Int64
// Language text numbers that QuzResultText looks up for the two results it words itself.
constexpr int kTextTooManyPages = 1010;
constexpr int kTextTooManyKeys = 1011;

// Pages are numbered from 0, so page 0 is section "PAGE0".
QString PageSection(int page) {
    return QStringLiteral("PAGE") + QString::number(page);
}

// The system's short date form with a four-digit year (a two-digit year would
// read back in the wrong century), and the time to the second.
QString DateFormat() {
    // A short format such as "dd/MM/yy" becomes "dd/MM/yyyy hh:mm:ss". A format that already has
    // "yyyy" is kept as it is, which stops "yyyy" from growing into "yyyyyyyy".
    QString date = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return date + QStringLiteral(" hh:mm:ss");
}

// Text in the system format is tried first, then ISO. Text that neither form reads gives the
// current day count.
double ReadDate(const QString& text) {
    QDateTime date = QLocale::system().toDateTime(text, DateFormat());
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? platform::DayCountFromDateTime(date) : platform::CurrentDayCount();
}

// The number of parameters a key line carries for a protocol; the records
// hold eight.
int LineParamCount(const FormatTree& format) {
    // A protocol with more parameters than the record holds is written and read with only its
    // first ones.
    return std::min(format.ParamCount(), kHistoryParamCount);
}

// A negative index, which is the not-found result of FindFormatByPid, gives null. An entry without
// a tree gives null as well.
const FormatTree* FormatOf(int index) {
    return index < 0 ? nullptr : ProtocolTable[static_cast<std::size_t>(index)].Tree.get();
}

// A key record from a key line; nothing when the line is not one.
std::optional<HistoryKeyRecord> ReadKeyLine(const QString& name, const QString& value) {
    // The name must split on its comma into exactly two parts: "12,Power" gives key 12 and the
    // label "Power". A label that holds a comma makes three parts, and the line is refused. Only
    // the number is trimmed.
    QStringList nameParts;
    SplitStrUntrimmed(name, QLatin1Char(','), nameParts);
    if (nameParts.size() != 2)
        return std::nullopt;
    const std::optional<std::int32_t> number = ParseInt32(platform::ToCp936(nameParts[0].trimmed()));
    if (!number)
        return std::nullopt;
    // The first token is the protocol's digits, and "PID" is put in front of them, so "0123 1A FF"
    // looks up "PID0123".
    const QStringList tokens = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 2)
        return std::nullopt;
    const std::string pid = "PID" + platform::ToCp936(tokens[0].trimmed());
    const int formatIndex = FindFormatByPid(pid);
    const FormatTree* format = FormatOf(formatIndex);
    if (!format)
        return std::nullopt;
    const int paramCount = LineParamCount(*format);
    // Too few values refuse the line. Tokens after the protocol's parameters are ignored.
    if (tokens.size() - 1 < paramCount)
        return std::nullopt;

    HistoryKeyRecord key;
    key.KeyNumber = *number;
    // The label is cut to the record's byte capacity in CP936.
    key.Label = platform::CutCp936(platform::ToCp936(nameParts[1]), kHistoryLabelCapacity);
    key.Pid = pid;
    key.Delay = kImportedDelay;
    for (int i = 0; i < paramCount; ++i) {
        const std::string digits = platform::ToCp936(tokens[i + 1].trimmed());
        // Each value must be 1 to 16 hexadecimal digits. One bad value refuses the whole line, not
        // just that parameter.
        if (digits.empty() || digits.size() > kMaxHexDigits || !IsValidInBase(digits, 16))
            return std::nullopt;
        key.Params[static_cast<std::size_t>(i)] = BaseToInt(digits, 16);
    }
    return key;
}

// The entries of a page section that are no key lines.
bool IsPageValue(const QString& name) {
    // These names are skipped before key parsing, so they are neither keys nor reported as skipped
    // lines. The match ignores case.
    for (const char* key : {"ButtonsCounts", "Device", "Brand", "Model", "Code"})
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "ButtonsCounts" must be present, but its value is not used: the keys come from the lines
// themselves.
QuzResult ReadQuzPage(const platform::IniFile& file, int n, HistoryPage& page, std::vector<int>& skipped) {
    const QString section = PageSection(n);
    if (!file.valueExists(section, u"ButtonsCounts"))
        return QuzResult::MissingButtonsCount;
    const auto text = [&](QStringView key, std::size_t capacity) {
        return platform::ToCp936Fixed(file.readString(section, key), capacity);
    };
    // The file carries no model index or code number, so both are set to -1.
    page.ModelIndex = -1;
    page.CodeNumber = -1;
    page.Brand = text(u"Brand", 16);
    page.Model = text(u"Model", 16);
    page.Device = text(u"Device", 8);
    page.CodeName = text(u"Code", 8);
    page.Source = kSourceImported;
    QSet<QString> names;
    // Lines that are not entries fall through to the skipped list along with key lines that fail
    // to parse.
    for (const platform::IniFile::SectionLine& line : file.readSectionLines(section)) {
        if (line.entry && IsPageValue(line.name))
            continue;
        // Of a repeated name only the first line counts, as with any INI value.
        const QString folded = line.name.toCaseFolded();
        // A second "12,Power" line, or one that differs only in case, is reported as skipped even
        // when it would parse.
        const bool first = line.entry && !names.contains(folded);
        names.insert(folded);
        std::optional<HistoryKeyRecord> key = first ? ReadKeyLine(line.name, line.value) : std::nullopt;
        if (!key) {
            skipped.push_back(line.number);
            continue;
        }
        // The check comes before the push, so a page that already holds the full count of valid
        // keys refuses the next valid one and fails the whole file. Skipped lines do not count.
        if (page.Keys.size() == kHistoryKeysPerPage)
            return QuzResult::TooManyKeys;
        page.Keys.push_back(std::move(*key));
    }
    return QuzResult::Ok;
}

// The changes that write an entry into an exchange file: section "QUZ" and
// each page's section, erased first.
platform::IniChanges QuzEntryChanges(const HistoryEntry& entry) {
    // The date is written in DateFormat, so ReadDate reads it back under the same system locale.
    platform::IniChanges changes;
    changes.setInteger(u"QUZ", u"PageCounts", static_cast<int>(entry.Pages.size()))
        .setString(u"QUZ", u"Description", platform::FromCp936(entry.Description))
        .setString(
            u"QUZ", u"Date",
            QLocale::system().toString(platform::DateTimeFromDayCount(entry.RecordedAt), DateFormat()));
    for (std::size_t n = 0; n < entry.Pages.size(); ++n) {
        const HistoryPage& page = entry.Pages[n];
        const QString section = PageSection(static_cast<int>(n));
        // The page section is erased first, so no key lines of a page already in the file are left
        // beside the new ones.
        changes.eraseSection(section)
            .setInteger(section, u"ButtonsCounts", static_cast<int>(page.Keys.size()))
            .setString(section, u"Device", platform::FromCp936(page.Device))
            .setString(section, u"Brand", platform::FromCp936(page.Brand))
            .setString(section, u"Model", platform::FromCp936(page.Model))
            .setString(section, u"Code", platform::FromCp936(page.CodeName));
        for (const HistoryKeyRecord& key : page.Keys) {
            // A key whose protocol is not in the table is left out of the file.
            const std::string pid(TrimBlanks(key.Pid));
            const FormatTree* format = FormatOf(FindFormatByPid(pid));
            if (!format)
                continue;
            // This drops the "PID" prefix and keeps up to four digits: "PID0123" gives "0123". The
            // min keeps substr from being asked to start past the end of a short pid.
            std::string line = pid.substr(std::min<std::size_t>(3, pid.size()), 4);
            for (int i = 0; i < LineParamCount(*format); ++i)
                line += ' ' + IntToBase(16, 0, key.Params[static_cast<std::size_t>(i)]);
            changes.setString(section,
                              QString::number(key.KeyNumber) + QLatin1Char(',') +
                                  platform::FromCp936(KeyLineLabel(key.Label)),
                              platform::FromCp936(line));
        }
    }
    return changes;
}

} // namespace

// Only TooManyPages and TooManyKeys get text, and every "%s" in it becomes the file name. All
// other results give an empty string.
QString QuzResultText(QuzResult result, const QString& fileName) {
    QString text;
    if (result == QuzResult::TooManyPages)
        text = LangText(kTextTooManyPages);
    else if (result == QuzResult::TooManyKeys)
        text = LangText(kTextTooManyKeys);
    return text.replace(QStringLiteral("%s"), fileName);
}

QuzResult ReadQuzEntry(const platform::IniFile& file, HistoryEntry& entry, QuzReport* report) {
    // The file was opened with a size cap, and a file over it is refused here before any section
    // is read.
    if (file.tooLarge())
        return QuzResult::TooLarge;
    if (!file.sectionExists(u"QUZ"))
        return QuzResult::NoQuzSection;
    const int pageCount = file.readInteger(u"QUZ", u"PageCounts", 0);
    // A missing "PageCounts" reads as 0. That passes, and gives an entry with no pages.
    if (pageCount < 0 || pageCount > kHistoryPages)
        return QuzResult::TooManyPages;
    // The entry is read into a local, so on any failure the caller's entry and the report's
    // skipped lines stay unchanged.
    HistoryEntry read;
    // "Nil" is used when the file has no description.
    read.Description = platform::ToCp936Fixed(file.readString(u"QUZ", u"Description", QStringLiteral("Nil")),
                                              kHistoryDescriptionCapacity);
    read.RecordedAt = ReadDate(file.readString(u"QUZ", u"Date"));
    read.Pages.resize(static_cast<std::size_t>(pageCount));
    std::vector<int> skipped;
    for (int n = 0; n < pageCount; ++n) {
        const QuzResult result = ReadQuzPage(file, n, read.Pages[static_cast<std::size_t>(n)], skipped);
        if (result != QuzResult::Ok)
            return result;
    }
    // Skipped lines are gathered section by section in page order, which need not match the order
    // in the file. Sorting puts them back in file order.
    std::sort(skipped.begin(), skipped.end());
    if (report)
        report->SkippedLines = std::move(skipped);
    entry = std::move(read);
    return QuzResult::Ok;
}

QuzResult ExportHistoryEntry(const QString& fileName, int index, bool isUsb, QuzReport* report) {
    const std::optional<HistoryEntry> entry = ReadHistoryEntry(index, isUsb);
    if (!entry)
        return QuzResult::NoSuchEntry;
    platform::IniFile file(fileName);
    // The result converts to true on success. Otherwise its error text goes into the report.
    const platform::FileWriteResult written = file.apply(QuzEntryChanges(*entry));
    if (written)
        return QuzResult::Ok;
    if (report)
        report->WriteError = written.error();
    return QuzResult::WriteFailed;
}

QuzResult ImportQuzFile(const QString& fileName, bool isUsb, QuzReport* report) {
    HistoryEntry entry;
    // Nothing is added to the history when the read fails.
    const QuzResult result = ReadQuzEntry(platform::IniFile(fileName, kMaxExchangeFileSize), entry, report);
    if (result != QuzResult::Ok)
        return result;
    const HistoryChange added = AddHistoryEntry(entry, isUsb);
    if (added)
        return QuzResult::Ok;
    if (report)
        report->WriteError = added.Error;
    return QuzResult::WriteFailed;
}

QuzResult OpenQuzFile(const QString& fileName, CodeSet& info, QuzReport* report) {
    HistoryEntry entry;
    const QuzResult result = ReadQuzEntry(platform::IniFile(fileName, kMaxExchangeFileSize), entry, report);
    // The entry is applied without filling macro twins, unlike loading from the history.
    if (result == QuzResult::Ok)
        ApplyHistoryEntry(info, entry, false);
    return result;
}
