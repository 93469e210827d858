#include "userdata/ExchangeFile.h"

#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/Digits.h"
#include "ircode/TextFields.h"
#include "platform/DayCount.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "userdata/History.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::int16_t kImportedDelay = 500;
constexpr int kMaxHexDigits = 16; // an Int64
constexpr int kTextTooManyPages = 1010;
constexpr int kTextTooManyKeys = 1011;

QString PageSection(int page) {
    return QStringLiteral("PAGE") + QString::number(page);
}

// The system's short date form with a four-digit year (a two-digit year would
// read back in the wrong century), and the time to the second.
QString DateFormat() {
    QString date = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return date + QStringLiteral(" hh:mm:ss");
}

double ReadDate(const QString& text) {
    QDateTime date = QLocale::system().toDateTime(text, DateFormat());
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? platform::DayCountFromDateTime(date) : platform::CurrentDayCount();
}

// The number of parameters a key line carries for a protocol; the records
// hold eight.
int LineParamCount(const FormatTree& format) {
    return std::min(format.ParamCount(), kHistoryParamCount);
}

const FormatTree* FormatOf(int index) {
    return index < 0 ? nullptr : ProtocolTable[static_cast<std::size_t>(index)].Tree.get();
}

// A key record from a key line; nothing when the line is not one.
std::optional<HistoryKeyRecord> ReadKeyLine(const QString& name, const QString& value) {
    QStringList nameParts;
    SplitStrUntrimmed(name, QLatin1Char(','), nameParts);
    if (nameParts.size() != 2)
        return std::nullopt;
    const std::optional<std::int32_t> number = ParseInt32(platform::ToCp936(nameParts[0].trimmed()));
    if (!number)
        return std::nullopt;
    const QStringList tokens = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 2)
        return std::nullopt;
    const std::string pid = "PID" + platform::ToCp936(tokens[0].trimmed());
    const int formatIndex = FindFormatByPid(pid);
    const FormatTree* format = FormatOf(formatIndex);
    if (!format)
        return std::nullopt;
    const int paramCount = LineParamCount(*format);
    if (tokens.size() - 1 < paramCount)
        return std::nullopt;

    HistoryKeyRecord key;
    key.KeyNumber = *number;
    key.Label = platform::CutCp936(platform::ToCp936(nameParts[1]), kHistoryLabelCapacity);
    key.Pid = pid;
    key.Delay = kImportedDelay;
    for (int i = 0; i < paramCount; ++i) {
        const std::string digits = platform::ToCp936(tokens[i + 1].trimmed());
        if (digits.empty() || digits.size() > kMaxHexDigits || !IsValidInBase(digits, 16))
            return std::nullopt;
        key.Params[static_cast<std::size_t>(i)] = BaseToInt(digits, 16);
    }
    return key;
}

QuzResult ReadQuzPage(const platform::IniFile& file, int n, HistoryPage& page) {
    const QString section = PageSection(n);
    if (!file.valueExists(section, u"ButtonsCounts"))
        return QuzResult::MissingButtonsCount;
    const auto text = [&](QStringView key, std::size_t capacity) {
        return platform::ToCp936Fixed(file.readString(section, key), capacity);
    };
    page.ModelIndex = -1;
    page.CodeNumber = -1;
    page.Brand = text(u"Brand", 16);
    page.Model = text(u"Model", 16);
    page.Device = text(u"Device", 8);
    page.CodeName = text(u"Code", 8);
    page.Source = kSourceImported;
    for (const auto& [name, value] : file.readSectionValues(section)) {
        std::optional<HistoryKeyRecord> key = ReadKeyLine(name, value);
        if (!key)
            continue;
        if (page.Keys.size() == kHistoryKeysPerPage)
            return QuzResult::TooManyKeys;
        page.Keys.push_back(std::move(*key));
    }
    return QuzResult::Ok;
}

bool WriteQuzEntry(platform::IniFile& file, const HistoryEntry& entry) {
    bool ok = file.writeInteger(u"QUZ", u"PageCounts", static_cast<int>(entry.Pages.size())) &&
              file.writeString(u"QUZ", u"Description", platform::FromCp936(entry.Description)) &&
              file.writeString(
                  u"QUZ", u"Date",
                  QLocale::system().toString(platform::DateTimeFromDayCount(entry.RecordedAt), DateFormat()));
    for (std::size_t n = 0; ok && n < entry.Pages.size(); ++n) {
        const HistoryPage& page = entry.Pages[n];
        const QString section = PageSection(static_cast<int>(n));
        ok = file.eraseSection(section) &&
             file.writeInteger(section, u"ButtonsCounts", static_cast<int>(page.Keys.size())) &&
             file.writeString(section, u"Device", platform::FromCp936(page.Device)) &&
             file.writeString(section, u"Brand", platform::FromCp936(page.Brand)) &&
             file.writeString(section, u"Model", platform::FromCp936(page.Model)) &&
             file.writeString(section, u"Code", platform::FromCp936(page.CodeName));
        for (std::size_t k = 0; ok && k < page.Keys.size(); ++k) {
            const HistoryKeyRecord& key = page.Keys[k];
            const std::string pid(TrimBlanks(key.Pid));
            const FormatTree* format = FormatOf(FindFormatByPid(pid));
            if (!format)
                continue;
            std::string line = pid.substr(std::min<std::size_t>(3, pid.size()), 4);
            for (int i = 0; i < LineParamCount(*format); ++i)
                line += ' ' + IntToBase(16, 0, key.Params[static_cast<std::size_t>(i)]);
            ok = file.writeString(
                section, QString::number(key.KeyNumber) + QLatin1Char(',') + platform::FromCp936(key.Label),
                platform::FromCp936(line));
        }
    }
    return ok;
}

// Writes the exchange file into a copy beside it and puts the copy in its
// place once it is complete, so a failed export leaves the old file whole.
bool SaveQuzEntry(const QString& fileName, const HistoryEntry& entry) {
    QTemporaryFile copy(fileName + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return false;
    if (QFileInfo::exists(fileName)) {
        const std::optional<platform::Bytes> old = platform::ReadFileBytes(fileName);
        if (!old || copy.write(reinterpret_cast<const char*>(old->data()),
                               static_cast<qint64>(old->size())) != static_cast<qint64>(old->size()))
            return false;
    }
    copy.close();
    platform::IniFile file(copy.fileName());
    if (!WriteQuzEntry(file, entry))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(copy.fileName()).toStdString(),
                            QFile::encodeName(fileName).toStdString(), error);
    if (error)
        return false;
    copy.setAutoRemove(false);
    return true;
}

} // namespace

QString QuzResultText(QuzResult result, const QString& fileName) {
    QString text;
    if (result == QuzResult::TooManyPages)
        text = LangText(kTextTooManyPages);
    else if (result == QuzResult::TooManyKeys)
        text = LangText(kTextTooManyKeys);
    return text.replace(QStringLiteral("%s"), fileName);
}

QuzResult ReadQuzEntry(const platform::IniFile& file, HistoryEntry& entry) {
    if (!file.sectionExists(u"QUZ"))
        return QuzResult::NoQuzSection;
    const int pageCount = file.readInteger(u"QUZ", u"PageCounts", 0);
    if (pageCount < 0 || pageCount > kHistoryPages)
        return QuzResult::TooManyPages;
    HistoryEntry read;
    read.Description = platform::ToCp936Fixed(file.readString(u"QUZ", u"Description", QStringLiteral("Nil")),
                                              kHistoryDescriptionCapacity);
    read.RecordedAt = ReadDate(file.readString(u"QUZ", u"Date"));
    read.Pages.resize(static_cast<std::size_t>(pageCount));
    for (int n = 0; n < pageCount; ++n) {
        const QuzResult result = ReadQuzPage(file, n, read.Pages[static_cast<std::size_t>(n)]);
        if (result != QuzResult::Ok)
            return result;
    }
    entry = std::move(read);
    return QuzResult::Ok;
}

QuzResult ExportHistoryEntry(const QString& fileName, int index, bool isUsb) {
    const std::optional<HistoryEntry> entry = ReadHistoryEntry(index, isUsb);
    if (!entry)
        return QuzResult::NoSuchEntry;
    return SaveQuzEntry(fileName, *entry) ? QuzResult::Ok : QuzResult::WriteFailed;
}

QuzResult ImportQuzFile(const QString& fileName, bool isUsb) {
    HistoryEntry entry;
    const QuzResult result = ReadQuzEntry(platform::IniFile(fileName), entry);
    if (result != QuzResult::Ok)
        return result;
    return AddHistoryEntry(entry, isUsb) ? QuzResult::Ok : QuzResult::WriteFailed;
}

QuzResult OpenQuzFile(const QString& fileName, CodeSet& info) {
    HistoryEntry entry;
    const QuzResult result = ReadQuzEntry(platform::IniFile(fileName), entry);
    if (result == QuzResult::Ok)
        ApplyHistoryEntry(info, entry, false);
    return result;
}
