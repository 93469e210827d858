// The print module: two C exports that the program resolves by name after
// loading the module for one request (in the original interface they were
// also reachable as ordinals 1 and 2). Both run a modal window on the
// program's own QApplication and return 0 once it has closed; nothing of the
// module outlives the call, so the program can unload it right afterwards.

#include "printbridge/CallbackHost.h"
#include "printbridge/PrintCallback.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/TemplateFile.h"
#include "printbridge/ui/PreviewDialog.h"
#include "printbridge/ui/TemplateDesigner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>
#include <type_traits>

#define QUZ_PRINT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Windows can be opened: there is a QApplication and this is its thread.
bool CanShowWindows() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::optional<ReportTemplate> LoadTemplate(const char* file, QString& path) {
    if (!file)
        return std::nullopt;
    path = QFile::decodeName(file);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return LoadTemplateFile(path);
}

// Runs `body` so that nothing is thrown out of the module and no object of it
// is left waiting for deletion when the module is unloaded.
template <typename Body> void RunGuarded(Body body) {
    try {
        body();
    } catch (...) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

QUZ_PRINT_EXPORT int QUZ_print(const char* templateFile, void* /*appHandle*/, QuzPrintGetData callback,
                               void* context) {
    RunGuarded([&] {
        if (!CanShowWindows())
            return;
        QString path;
        const auto report = LoadTemplate(templateFile, path);
        if (!report)
            return;
        CallbackHost host(callback, context);
        PreviewDialog preview(PrepareReport(*report, &host));
        preview.exec();
    });
    return 0;
}

QUZ_PRINT_EXPORT int QUZ_printEdit(const char* templateFile, void* /*appHandle*/) {
    RunGuarded([&] {
        if (!CanShowWindows())
            return;
        QString path;
        auto report = LoadTemplate(templateFile, path);
        if (!report)
            return;
        TemplateDesigner designer(path, std::move(*report));
        designer.exec();
    });
    return 0;
}

// The exports must have the types the program resolves them as.
static_assert(std::is_same_v<decltype(&QUZ_print), QuzPrintFunction>);
static_assert(std::is_same_v<decltype(&QUZ_printEdit), QuzPrintEditFunction>);
