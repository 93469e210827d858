/*
 * Chooses the print template and makes the language's variant where needed. Templates are read
 * from the program folder through AppFilePath, and variants are written through UserFilePath.
 */
#include "app/printing/PrintTemplateChoice.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"

#include <QFileInfo>

namespace app {
namespace {

// Template files are small; a larger file is not copied.
constexpr std::uint64_t kMaxCopiedTemplate = 64 * 1024 * 1024;

bool Exists(const QString& relative) {
    return QFileInfo(AppFilePath(relative)).isFile();
}

// Copies the template `from` to `to` in the user's folder; the reason when it failed.
QString CopyTemplate(const QString& from, const QString& to) {
    const QString source = AppFilePath(from);
    // An empty result, for an unreadable file or one past the cap, becomes the reason text and
    // nothing is written.
    const auto bytes = platform::ReadFileBytes(source, kMaxCopiedTemplate);
    if (!bytes)
        return QStringLiteral("%1 cannot be read").arg(source);
    const QString target = UserFilePath(to);
    const auto saved = platform::WriteFileBytes(target, *bytes);
    // The empty string means success, and ChoosePrintTemplate tests exactly that.
    return saved ? QString() : QStringLiteral("%1: %2").arg(target, saved.error());
}

} // namespace

QString PrintTemplateBase(int pageCount) {
    return pageCount < 5 ? QStringLiteral("quzPrintModel4") : QStringLiteral("quzPrintModel6");
}

PrintTemplate ChoosePrintTemplate(int pageCount, int language, TemplateUse use) {
    const QString base = QStringLiteral("data/") + PrintTemplateBase(pageCount);
    const QString plain = base + QStringLiteral(".frf");
    // For a 4-page model in language 3 this gives "data/quzPrintModel4_03.frf"; the field width of
    // 2 pads with zeros.
    const QString variant = base + QStringLiteral("_%1.frf").arg(language, 2, 10, QLatin1Char('0'));
    PrintTemplate chosen;
    QString relative = plain;
    if (Exists(variant)) {
        relative = variant;
    } else if (!Exists(plain)) {
        chosen.plainMissing = true;
        // The program-folder path is returned for both uses, so the bridge receives a name that
        // does not exist.
        chosen.path = AppFilePath(plain);
        return chosen;
    } else if (language != 1) {
        chosen.copyError = CopyTemplate(plain, variant);
        if (chosen.copyError.isEmpty())
            relative = variant;
    }
    chosen.path = use == TemplateUse::Design ? UserFilePath(relative) : AppFilePath(relative);
    return chosen;
}

} // namespace app
