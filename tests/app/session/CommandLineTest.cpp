/*
 * Checks how ReadCommandLine turns the program's arguments into a USB-mode flag and an exchange
 * file. A table of argument lists runs over real files, a missing name and a folder, all in one
 * temporary directory. It shows these rules: "usb" in any case counts only as the first argument
 * and then names no file. Otherwise the file is the last argument ending in .quz in any case, and
 * it counts only if it exists as a file. A second test shows that a relative name comes back as an
 * absolute path.
 */
#include "app/session/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, UsbModeAndExchangeFile) {
    QTemporaryDir dir;
    // Creates an empty file in the temporary directory and returns its full path, so each case can
    // name a file that really exists.
    const auto touch = [&](const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    const QString upper = touch(QStringLiteral("Remote One.QUZ"));
    const QString lower = touch(QStringLiteral("living room.quz"));
    const QString mixed = touch(QStringLiteral("Mixed.Quz"));
    const QString notQuz = touch(QStringLiteral("codes.txt"));
    const QString missing = dir.filePath(QStringLiteral("Missing.QUZ"));
    // A directory whose name ends in .quz, to show that the extension alone does not make an
    // exchange file.
    const QString folder = dir.filePath(QStringLiteral("folder.quz"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // Each case gives its arguments with the expected flag and file; an empty QString means no
    // file was chosen.
    const struct {
        const char* what;
        QStringList arguments;
        bool usbMode;
        QString file;
    } cases[] = {
        {"no argument", {}, false, {}},
        {"usb", {QStringLiteral("usb")}, true, {}},
        {"USB, any case", {QStringLiteral("USB")}, true, {}},
        {"usb names no file", {QStringLiteral("Usb"), upper}, true, {}},
        {"usb only first", {upper, QStringLiteral("usb")}, false, upper},
        {"upper-case extension, case kept", {upper}, false, upper},
        {"lower-case extension", {lower}, false, lower},
        {"several, the last exists", {missing, upper, mixed}, false, mixed},
        {"several, the last is missing", {upper, missing}, false, {}},
        {"the last .quz counts, other arguments after it",
         {lower, notQuz, QStringLiteral("-x")},
         false,
         lower},
        {"not a .quz file", {notQuz}, false, {}},
        {"a folder is no file", {folder}, false, {}},
        {"missing file", {missing}, false, {}},
    };
    // Every case runs on its own and names itself in any failure, so one wrong case does not hide
    // the rest.
    for (const auto& c : cases) {
        const app::CommandLine line = app::ReadCommandLine(c.arguments);
        EXPECT_EQ(line.usbMode, c.usbMode) << c.what;
        EXPECT_EQ(line.exchangeFile, c.file) << c.what;
    }
}

TEST(CommandLine, RelativePathBecomesAbsolute) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Rel.QUZ")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The working directory is changed so that "Rel.QUZ" resolves into the temporary directory,
    // and it is put back before the checks run.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const app::CommandLine line = app::ReadCommandLine({QStringLiteral("Rel.QUZ")});
    QDir::setCurrent(saved);
    EXPECT_EQ(line.exchangeFile, QFileInfo(dir.filePath(QStringLiteral("Rel.QUZ"))).absoluteFilePath());
}

} // namespace
