// The print module: C exports that a host resolves by name after loading the
// module for one request (in the original interface QUZ_print and
// QUZ_printEdit were also reachable as ordinals 1 and 2). The windows run on
// the host's QApplication when it has one on the calling thread; a host
// without Qt gets an application object of the module's own for the call. A
// request the module cannot serve returns its result at once, with the reason
// in QUZ_printError. Nothing of the module outlives the call, so the host can
// unload it right afterwards.

#include "printbridge/CallbackHost.h"
#include "printbridge/PrintCallback.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/ReportPrinting.h"
#include "printbridge/TemplateFile.h"
#include "printbridge/ui/PreviewDialog.h"
#include "printbridge/ui/TemplateDesigner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#define QUZ_PRINT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The reason of the last failed call on each thread, UTF-8 and zero-terminated.
// A plain array: a thread-local object with a destructor would keep the module
// from being unloaded.
constexpr std::size_t kErrorCapacity = 1024;
thread_local char lastError[kErrorCapacity];

void SetLastError(const QString& reason) {
    QByteArray utf8 = reason.toUtf8();
    qsizetype size = std::min<qsizetype>(utf8.size(), kErrorCapacity - 1);
    while (size > 0 && size < utf8.size() && (utf8[size] & 0xC0) == 0x80) // not inside a character
        --size;
    std::memcpy(lastError, utf8.constData(), std::size_t(size));
    lastError[size] = '\0';
}

// A failed request: its result and the reason in words.
struct Failure {
    int result;
    QString reason;
};

// What a request needs of the application object.
enum class Need { Windows, Painting };

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The application object of one call: the host's, or one of the module's own
// made on the calling thread and deleted when the call ends.
class ApplicationScope {
public:
    std::optional<Failure> open(Need need) {
        QCoreApplication* host = QCoreApplication::instance();
        if (host) {
            const bool usable = need == Need::Windows ? qobject_cast<QApplication*>(host) != nullptr
                                                      : qobject_cast<QGuiApplication*>(host) != nullptr;
            if (!usable || host->thread() != QThread::currentThread())
                return Failure{QUZ_PRINT_WRONG_THREAD,
                               QStringLiteral("The print module must be called on the thread of the "
                                              "program's windows.")};
            return std::nullopt;
        }
        if (!HasDisplay()) {
            if (need == Need::Windows)
                return Failure{QUZ_PRINT_NO_DISPLAY,
                               QStringLiteral("There is no display to show the print window on.")};
            // Painting into a file needs no screen.
            arguments_.push_back(platformOption_.data());
            arguments_.push_back(offscreen_.data());
            argc_ = 3;
        }
        own_ = std::make_unique<QApplication>(argc_, arguments_.data());
        return std::nullopt;
    }

    ~ApplicationScope() {
        // No object of the module may wait for deletion once the module is gone.
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        own_.reset();
    }

private:
    std::string name_ = "QUZPrint";
    std::string platformOption_ = "-platform";
    std::string offscreen_ = "offscreen";
    std::vector<char*> arguments_{name_.data()};
    int argc_ = 1;
    std::unique_ptr<QApplication> own_;
};

// The template of `file`, or why there is none.
std::optional<ReportTemplate> LoadTemplate(const char* file, QString& path, std::optional<Failure>& failure) {
    path = file ? QFile::decodeName(file) : QString();
    if (!file || !QFileInfo(path).isFile()) {
        failure = Failure{QUZ_PRINT_NO_TEMPLATE,
                          QStringLiteral("The print template \"%1\" does not exist.").arg(path)};
        return std::nullopt;
    }
    QString why;
    auto report = LoadTemplateFile(path, &why);
    if (!report)
        failure = Failure{QUZ_PRINT_BAD_TEMPLATE,
                          QStringLiteral("The print template \"%1\" cannot be read: %2").arg(path, why)};
    return report;
}

// Runs one request on the template `file`: `body` gets its path and the
// template and gives its failure, if any. Nothing is thrown out of the module.
template <typename Body> int ServeTemplate(Need need, const char* file, Body body) {
    std::optional<Failure> failure;
    try {
        ApplicationScope application;
        failure = application.open(need);
        QString path;
        if (!failure)
            if (auto report = LoadTemplate(file, path, failure))
                failure = body(path, *report);
    } catch (...) {
        failure = Failure{QUZ_PRINT_FAILED, QStringLiteral("The print module failed.")};
    }
    SetLastError(failure ? failure->reason : QString());
    return failure ? failure->result : QUZ_PRINT_OK;
}

} // namespace

QUZ_PRINT_EXPORT int QUZ_print(const char* templateFile, void* /*appHandle*/, QuzPrintGetData callback,
                               void* context) {
    return ServeTemplate(Need::Windows, templateFile,
                         [&](const QString&, const ReportTemplate& report) -> std::optional<Failure> {
                             CallbackHost host(callback, context);
                             PreviewDialog preview(PrepareReport(report, &host));
                             preview.exec();
                             return std::nullopt;
                         });
}

QUZ_PRINT_EXPORT int QUZ_printEdit(const char* templateFile, void* /*appHandle*/) {
    return ServeTemplate(Need::Windows, templateFile,
                         [&](const QString& path, ReportTemplate& report) -> std::optional<Failure> {
                             TemplateDesigner designer(path, std::move(report));
                             designer.exec();
                             return std::nullopt;
                         });
}

QUZ_PRINT_EXPORT int QUZ_printPdf(const char* templateFile, const char* pdfFile, QuzPrintGetData callback,
                                  void* context) {
    return ServeTemplate(Need::Painting, templateFile,
                         [&](const QString&, const ReportTemplate& report) -> std::optional<Failure> {
                             const QString pdf = pdfFile ? QFile::decodeName(pdfFile) : QString();
                             CallbackHost host(callback, context);
                             if (pdf.isEmpty() || !ExportReportPdf(PrepareReport(report, &host), pdf))
                                 return Failure{
                                     QUZ_PRINT_NOT_WRITTEN,
                                     QStringLiteral("The PDF file \"%1\" cannot be written.").arg(pdf)};
                             return std::nullopt;
                         });
}

QUZ_PRINT_EXPORT const char* QUZ_printError() {
    return lastError;
}

// The exports must have the types the host resolves them as.
static_assert(std::is_same_v<decltype(&QUZ_print), QuzPrintFunction>);
static_assert(std::is_same_v<decltype(&QUZ_printEdit), QuzPrintEditFunction>);
static_assert(std::is_same_v<decltype(&QUZ_printPdf), QuzPrintPdfFunction>);
static_assert(std::is_same_v<decltype(&QUZ_printError), QuzPrintErrorFunction>);
