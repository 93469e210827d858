/*
 * Saves a user file only after keeping a damaged copy of what was there, and builds the related
 * messages. SaveKeepingDamagedFile checks the size and validity of the existing file, then calls
 * KeepDamagedFile. That function names the copy with DamagedFileName and streams the old bytes
 * into it. Only after that does the write happen, and a missing old file goes straight to the
 * write.
 */
#include "userdata/SafeFileSave.h"

#include "data/LanguageTexts.h"
#include "platform/FileBytes.h"
#include "platform/MessageService.h"
#include "platform/RandomAccessFile.h"

#include <QDir>
#include <QFileInfo>

QString DamagedFileName(const QString& path, const QDateTime& when) {
    const QString base = path + QStringLiteral(".bad-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Suffixes start at 2 and count up past every name that already exists: when the base and "-2"
    // are taken, the result is "-3".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString KeepDamagedFile(const QString& path) {
    platform::RandomAccessFile from;
    if (!from.open(path, platform::RandomAccessFile::Mode::Read))
        return {};
    const std::uint64_t size = from.size();
    const QString kept = DamagedFileName(path, QDateTime::currentDateTime());
    const bool copied = platform::WriteFileStreamed(kept, [&](platform::FileSink& sink) {
                            platform::CopyFileRange(from, 0, size, sink);
                        }).ok();
    return copied ? kept : QString();
}

platform::FileWriteResult SaveKeepingDamagedFile(const QString& path, std::span<const std::uint8_t> bytes,
                                                 const FileCheck& isValid, std::uint64_t maxSize) {
    if (const QFileInfo old(path); old.exists()) {
        // The size test comes first, so a file over the limit is never handed to isValid.
        if (static_cast<std::uint64_t>(old.size()) > maxSize || !isValid(path)) {
            const QString kept = KeepDamagedFile(path);
            // When the damaged bytes could not be kept, the save stops here and the old file is
            // left untouched.
            if (kept.isEmpty())
                return platform::FileWriteResult::Failed(LangText(1002));
            // The user is told after the copy is made and before the write, whatever the write's
            // outcome.
            platform::Messages().show(FillTextArgs(LangText(1001), {QDir::toNativeSeparators(path),
                                                                    QDir::toNativeSeparators(kept)}),
                                      QStringLiteral("File Error"), platform::MessageButtons::Ok,
                                      platform::MessageIcon::Warning);
        }
    }
    return platform::WriteFileBytes(path, bytes);
}

QString FileNotWrittenText(const QString& path, const QString& reason) {
    return FillTextArgs(LangText(1003), {QDir::toNativeSeparators(path), reason});
}
