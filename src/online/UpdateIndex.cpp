#include "online/UpdateIndex.h"

#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <QSet>
#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <cctype>

namespace online {
namespace {

// The data files an update may replace, in the spelling they are saved under.
constexpr std::array kKnownDataFiles{"sys02.lib",   "keysData.rif", "remote.db",    "model.mod",
                                     "keyname.ini", "hh.img",       "Language.sil", "Language.ini"};

// Kinds of data file known by their ending: model pictures and print templates.
constexpr std::array kDataFileEndings{".hmt", ".frf"};

bool IsPlainFileName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.toUtf8().size() > kMaxUpdateNameBytes)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control;
    });
}

// The one form a kept build is recorded and compared in: blanks at the ends
// dropped and a run of blanks inside made one. A config.ini value reads back
// without its outer blanks and with blanks for line breaks, so this form reads
// back as it was written, and an older record ("27 " for an index without
// "setupdate", read back as "27") takes the same form.
QString KeptBuildForm(const QString& build) {
    return build.simplified();
}

QString Cut(const QString& text, qsizetype chars) {
    return text.size() > chars ? text.left(chars) : text;
}

} // namespace

UpdateIndex UpdateIndex::Read(const QByteArray& body) {
    UpdateIndex index;
    const QString text =
        platform::FromCp936(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    index.blank_ = text.trimmed().isEmpty();
    index.values_.reserve(text.count(u'\n') + 1);
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        ++index.lineCount_;
        QString name = line.left(equals).toString().toCaseFolded();
        if (!index.values_.contains(name)) // the first line of a name counts
            index.values_.insert(std::move(name), line.mid(equals + 1).toString());
    }
    return index;
}

QString UpdateIndex::value(QStringView name) const {
    return values_.value(name.toString().toCaseFolded());
}

UpdateIndex::FileEntry UpdateIndex::fileEntry(int i) const {
    // Both names are folded already.
    const QString number = QString::number(i);
    return {values_.value(QStringLiteral("filename") + number),
            values_.value(QStringLiteral("filedate") + number)};
}

std::optional<int> UpdateIndex::fileCount() const {
    const std::optional<int> count = ParseInt32(value(u"filecount").toStdString());
    if (count && *count > lineCount_)
        return std::nullopt;
    return count;
}

QString UpdateIndex::offeredBuild() const {
    return KeptBuildForm(value(u"softid") + u' ' + value(u"setupdate"));
}

std::optional<QByteArray> UpdateIndex::installerSha256() const {
    const QString text = value(u"setupsha256").trimmed();
    if (text.size() != 64 || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0;
        }))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

std::optional<QString> UpdatableDataFileName(QStringView name) {
    if (!IsPlainFileName(name))
        return std::nullopt;
    for (const char* known : kKnownDataFiles)
        if (name.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known);
    for (const char* ending : kDataFileEndings)
        if (name.size() > 4 && name.endsWith(QLatin1StringView(ending), Qt::CaseInsensitive))
            return name.toString();
    return std::nullopt;
}

OfferedFiles ChangedDataFiles(const UpdateIndex& index, int fileCount, const RecordedUpdateDate& recorded) {
    OfferedFiles offered;
    QSet<QString> named;
    // An entry past the last line has neither name nor date, which never differs
    // from the nothing recorded for no name.
    const int entries = std::min(fileCount, index.lineCount());
    for (int i = 0; i < entries; ++i) {
        const UpdateIndex::FileEntry entry = index.fileEntry(i);
        const QString& sent = entry.name;
        const QString date = Cut(entry.date, kMaxUpdateDateChars);
        if (sent.isEmpty() && date.isEmpty())
            continue;
        const std::optional<QString> name = UpdatableDataFileName(sent);
        if (!name) {
            offered.refused.push_back(sent);
            continue;
        }
        // The first entry of a name counts: a file is fetched once.
        if (named.contains(*name))
            continue;
        named.insert(*name);
        if (date != recorded(*name))
            offered.files.push_back({*name, date});
    }
    return offered;
}

UpdateCheck CheckNeedUpdate(const UpdateIndex& index, const RecordedUpdateDate& recorded) {
    UpdateCheck check;
    const QString build = index.value(u"softid");
    if (index.blank() || build.isEmpty())
        return check;
    check.message = index.value(u"msg");
    if (build != QLatin1StringView(kThisProgramBuild)) {
        check.needUpdate =
            KeptBuildForm(recorded(QString::fromUtf16(kKeptBuildRecord))) != index.offeredBuild();
        return check;
    }
    const std::optional<int> count = index.fileCount();
    check.needUpdate = count && !ChangedDataFiles(index, *count, recorded).files.empty();
    return check;
}

UpdatePlan PlanUpdate(const UpdateIndex& index, const RecordedUpdateDate& recorded) {
    UpdatePlan plan;
    if (index.value(u"remoteCount").trimmed().isEmpty())
        return plan;
    if (index.value(u"softid") != QLatin1StringView(kThisProgramBuild)) {
        plan.kind = UpdateKind::NewProgram;
        plan.files.push_back({QString::fromLatin1(kInstallerName), {}});
        plan.installerSha256 = index.installerSha256();
        plan.offeredBuild = index.offeredBuild();
        return plan;
    }
    const std::optional<int> count = index.fileCount();
    if (!count) {
        plan.kind = UpdateKind::BadFileCount;
        return plan;
    }
    plan.kind = UpdateKind::DataFiles;
    OfferedFiles offered = ChangedDataFiles(index, *count, recorded);
    plan.files = std::move(offered.files);
    plan.refused = std::move(offered.refused);
    return plan;
}

} // namespace online
