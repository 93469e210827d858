#include "userdata/SafeFileSave.h"

#include "data/LanguageTexts.h"
#include "platform/FileBytes.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The text the user is shown, with its two "%s" filled in order.
QString DamagedFileMessage(const QString& path, const QString& kept) {
    QString text = LangText(1001);
    for (const QString& arg : {QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)}) {
        const qsizetype at = text.indexOf(u"%s");
        if (at < 0)
            break;
        text.replace(at, 2, arg);
    }
    return text;
}

} // namespace

QString DamagedFileName(const QString& path, const QDateTime& when) {
    const QString base = path + QStringLiteral(".bad-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString KeepDamagedFile(const QString& path) {
    const QString kept = DamagedFileName(path, QDateTime::currentDateTime());
    return QFile::copy(path, kept) ? kept : QString();
}

bool SaveKeepingDamagedFile(const QString& path, std::span<const std::uint8_t> bytes,
                            const FileCheck& isValid, std::uint64_t maxSize) {
    if (QFileInfo::exists(path)) {
        const std::optional<platform::Bytes> old = platform::ReadFileBytes(path, maxSize);
        if (!old || !isValid(*old)) {
            const QString kept = KeepDamagedFile(path);
            if (kept.isEmpty())
                return false;
            platform::Messages().show(DamagedFileMessage(path, kept), QStringLiteral("File Error"),
                                      platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        }
    }
    return platform::WriteFileBytes(path, bytes);
}
