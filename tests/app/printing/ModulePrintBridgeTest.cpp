// The program's print bridge when the module cannot serve at all: a module
// that is missing, does not load or lacks the function, each named with its
// file and reason by "Print" and "Print Template Editor", also when the
// template is missing as well.
#include "app/printing/ModulePrintBridge.h"
#include "app/printing/PrintActions.h"
#include "app/support/FakePorts.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// The file of a loaded library that is no print module: zlib's.
QString LibraryWithoutThePrintFunctions() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&zlibVersion), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFile::decodeName(info.dli_fname);
}

TEST(ModulePrintBridge, AModuleThatCannotServeIsNamedWithWhy) {
    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath(folder.path()); // no print template either
    const QString zlib = LibraryWithoutThePrintFunctions();
    ASSERT_FALSE(zlib.isEmpty());
    ASSERT_TRUE(QFile::link(zlib, folder.filePath("zlib.so")));
    QFile junk(folder.filePath("junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a module") > 0);
    junk.close();

    const struct {
        QString module;
        app::BridgeFault fault;
        QString shown; // after the module's file
    } cases[] = {
        {folder.filePath("missing"), app::BridgeFault::NotFound, " was not found."},
        {folder.filePath("junk"), app::BridgeFault::NotLoadable, " could not be loaded: "},
        {folder.filePath("zlib"), app::BridgeFault::ExportMissing, " lacks "},
    };
    apptest::FakeTexts texts;
    texts.texts[1110] = QStringLiteral("The print module %s was not found.");
    texts.texts[1111] = QStringLiteral("The print module %s could not be loaded: %s");
    texts.texts[1112] = QStringLiteral("The print module %s lacks %s");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        app::ModulePrintBridge bridge(c.module);
        const QString file = QDir::toNativeSeparators(bridge.moduleFile());
        const app::PrintOutcome designed = bridge.design(folder.filePath("none.frf"));
        EXPECT_EQ(designed.fault, c.fault);
        EXPECT_EQ(designed.module, file);
        EXPECT_TRUE(designed.reason.isEmpty());
        if (c.fault == app::BridgeFault::ExportMissing)
            EXPECT_EQ(designed.detail, "QUZ_printEdit");
        if (c.fault == app::BridgeFault::NotLoadable)
            EXPECT_FALSE(designed.detail.isEmpty()) << "the loader's reason";

        CodeSet codes;
        codes.PageCount = 4;
        app::AppContext context;
        context.codeSet = &codes;
        testsupport::FakeMessageService prompts;
        app::PrintActions actions(context, {texts, prompts});
        actions.setBridge(&bridge);
        actions.actPrintExecute(QStringLiteral("URC-4"));
        actions.mnuPrtEditorClick();
        // Each command: the missing template, then the module.
        ASSERT_EQ(prompts.shown.size(), 4u);
        for (const std::size_t at : {1u, 3u}) {
            const QString prefix = QStringLiteral("The print module ") + file + c.shown;
            EXPECT_TRUE(prompts.shown[at].text.startsWith(prefix)) << prompts.shown[at].text.toStdString();
            EXPECT_EQ(prompts.shown[at].icon, platform::MessageIcon::Error);
        }
        if (c.fault == app::BridgeFault::ExportMissing) {
            EXPECT_TRUE(prompts.shown[1].text.endsWith("QUZ_print"));
            EXPECT_TRUE(prompts.shown[3].text.endsWith("QUZ_printEdit"));
        }
    }
}

} // namespace
