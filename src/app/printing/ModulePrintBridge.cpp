/*
 * Prints or designs a template through a print module loaded for that one call. The export is
 * looked up by name and called with the template's path in the file system's encoding, and the
 * module is unloaded once the call returns. While printing, the module asks for values through
 * AnswerPrintRequest, which gets the PrintValueSource as its context and writes texts and pictures
 * into the module's buffer. Faults of loading and of the call come back in a PrintOutcome.
 */
#include "app/printing/ModulePrintBridge.h"

#include "printbridge/PrintCallback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>
#include <utility>

namespace app {
namespace {

// A cap on characters, separate from the byte limit of the module's text block.
constexpr int kMaxTextCharacters = 255;

// The module loaded for one call and unloaded when it goes.
class LoadedModule {
public:
    // A missing file is noted and never handed to QLibrary to load, so resolve can tell a missing
    // module from one that failed to load.
    explicit LoadedModule(const QString& file)
        : file_(file), found_(QFileInfo::exists(file)), library_(file) {
        if (found_)
            library_.load();
    }
    ~LoadedModule() {
        if (library_.isLoaded())
            library_.unload();
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The export, or nothing with the fault in `outcome`.
    template <typename Function> Function resolve(const char* name, PrintOutcome& outcome) {
        outcome.module = QDir::toNativeSeparators(file_);
        if (!found_) {
            outcome.fault = BridgeFault::NotFound;
        } else if (!library_.isLoaded()) {
            outcome.fault = BridgeFault::NotLoadable;
            outcome.detail = library_.errorString();
        } else if (const auto function = reinterpret_cast<Function>(library_.resolve(name))) {
            return function;
        } else {
            outcome.fault = BridgeFault::ExportMissing;
            outcome.detail = QString::fromLatin1(name);
        }
        return nullptr;
    }

    // The outcome of a call: the reason the module gives for a failed one.
    PrintOutcome outcome(int result) {
        if (result == QUZ_PRINT_OK)
            return {};
        // Asked while the module is still loaded; the reason is copied into a QString before the
        // module goes.
        const auto error = reinterpret_cast<QuzPrintErrorFunction>(library_.resolve("QUZ_printError"));
        if (const char* text = error ? error() : nullptr; text && *text)
            return {.reason = QString::fromUtf8(text)};
        return {.reason = QStringLiteral("The print module failed (result %1).").arg(result)};
    }

private:
    QString file_;
    bool found_;
    QLibrary library_;
};

} // namespace

ModulePrintBridge::ModulePrintBridge(QString module) : module_(std::move(module)) {}

QString ModulePrintBridge::moduleFile() const {
    return module_ + QStringLiteral(".so");
}

PrintOutcome ModulePrintBridge::print(const QString& templateFile, PrintValueSource& values) {
    LoadedModule module(moduleFile());
    PrintOutcome fault;
    const auto print = module.resolve<QuzPrintFunction>("QUZ_print", fault);
    if (!print)
        return fault;
    const QByteArray path = QFile::encodeName(templateFile);
    // The value source is the callbacks' context; it stays valid until print returns, and the
    // module is unloaded only after that.
    return module.outcome(print(path.constData(), nullptr, AnswerPrintRequest, &values));
}

PrintOutcome ModulePrintBridge::design(const QString& templateFile) {
    LoadedModule module(moduleFile());
    PrintOutcome fault;
    const auto edit = module.resolve<QuzPrintEditFunction>("QUZ_printEdit", fault);
    if (!edit)
        return fault;
    const QByteArray path = QFile::encodeName(templateFile);
    return module.outcome(edit(path.constData(), nullptr));
}

QByteArray PrintTextBytes(const QString& text) {
    QByteArray bytes;
    int characters = 0;
    // Stops at 255 characters, or when the next character's UTF-8 bytes would leave no room for
    // the terminator in the text block; 300 "a" stop at the 255th, or sooner if the block is
    // smaller.
    for (qsizetype i = 0; i < text.size() && characters < kMaxTextCharacters; ++characters) {
        // One character: a surrogate pair stays whole.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QByteArray utf8 = text.mid(i, length).toUtf8();
        if (bytes.size() + utf8.size() > QUZ_PRINT_TEXT_BLOCK - 1)
            break;
        bytes += utf8;
        i += length;
    }
    return bytes;
}

void AnswerPrintRequest(void* context, const char* name, void** buffer, int* len) {
    // Any null pointer, the buffer included, leaves the request unanswered.
    if (!context || !name || !buffer || !*buffer || !len)
        return;
    auto& values = *static_cast<PrintValueSource*>(context);
    const QString variable = QString::fromUtf8(name);
    try {
        // A length of -1 asks for a picture; any other length asks for text.
        if (*len == -1) {
            const QByteArray picture = values.picture(variable);
            // An empty picture or one larger than the picture block is not written, and *len stays
            // -1.
            if (picture.isEmpty() || picture.size() > QUZ_PRINT_PICTURE_BLOCK)
                return;
            std::memcpy(*buffer, picture.constData(), std::size_t(picture.size()));
            *len = int(picture.size());
            return;
        }
        const QByteArray text = PrintTextBytes(values.text(variable));
        std::memcpy(*buffer, text.constData(), std::size_t(text.size()));
        // PrintTextBytes keeps the text at least one byte short of the block, so the terminator
        // fits.
        static_cast<char*>(*buffer)[text.size()] = '\0';
    } catch (...) {
        // The module takes a failed request as no value.
    }
}

} // namespace app
