#include "app/printing/ModulePrintBridge.h"

#include "printbridge/PrintCallback.h"

#include <QFile>
#include <QLibrary>

#include <cstring>
#include <utility>

namespace app {
namespace {

constexpr int kMaxTextCharacters = 255;

// The module loaded for one call and unloaded when it goes.
class LoadedModule {
public:
    explicit LoadedModule(const QString& path) : library_(path) { library_.load(); }
    ~LoadedModule() {
        if (library_.isLoaded())
            library_.unload();
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    template <typename Function> Function resolve(const char* name) {
        return library_.isLoaded() ? reinterpret_cast<Function>(library_.resolve(name)) : nullptr;
    }

    // The reason the module gives for a failed call.
    QString failure(int result) {
        if (const auto error = resolve<QuzPrintErrorFunction>("QUZ_printError"))
            if (const char* text = error(); text && *text)
                return QString::fromUtf8(text);
        return QStringLiteral("The print module failed (result %1).").arg(result);
    }

private:
    QLibrary library_;
};

} // namespace

ModulePrintBridge::ModulePrintBridge(QString module) : module_(std::move(module)) {}

QString ModulePrintBridge::print(const QString& templateFile, PrintValueSource& values) {
    LoadedModule module(module_);
    const auto print = module.resolve<QuzPrintFunction>("QUZ_print");
    if (!print)
        return {};
    const QByteArray path = QFile::encodeName(templateFile);
    const int result = print(path.constData(), nullptr, AnswerPrintRequest, &values);
    return result == QUZ_PRINT_OK ? QString() : module.failure(result);
}

QString ModulePrintBridge::design(const QString& templateFile) {
    LoadedModule module(module_);
    const auto edit = module.resolve<QuzPrintEditFunction>("QUZ_printEdit");
    if (!edit)
        return {};
    const QByteArray path = QFile::encodeName(templateFile);
    const int result = edit(path.constData(), nullptr);
    return result == QUZ_PRINT_OK ? QString() : module.failure(result);
}

QByteArray PrintTextBytes(const QString& text) {
    QByteArray bytes;
    int characters = 0;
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
    if (!context || !name || !buffer || !*buffer || !len)
        return;
    auto& values = *static_cast<PrintValueSource*>(context);
    const QString variable = QString::fromUtf8(name);
    try {
        if (*len == -1) {
            const QByteArray picture = values.picture(variable);
            if (picture.isEmpty() || picture.size() > QUZ_PRINT_PICTURE_BLOCK)
                return;
            std::memcpy(*buffer, picture.constData(), std::size_t(picture.size()));
            *len = int(picture.size());
            return;
        }
        const QByteArray text = PrintTextBytes(values.text(variable));
        std::memcpy(*buffer, text.constData(), std::size_t(text.size()));
        static_cast<char*>(*buffer)[text.size()] = '\0';
    } catch (...) {
        // The module takes a failed request as no value.
    }
}

} // namespace app
