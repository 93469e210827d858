// Where the print module's file dialogs start in a session.
#include "printbridge/FileDialogFolder.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The working folder is the program's: the first dialog starts in the home
// folder whatever the working folder is.
TEST(FileDialogFolder, TheFirstDialogStartsInTheHomeFolderNotTheWorkingOne) {
    QTemporaryDir working;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    FileDialogFolder folders;
    QString asked;
    folders.choose([&](const QString& folder) {
        asked = folder;
        return QString();
    });
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(asked, QDir::homePath());
    EXPECT_NE(asked, working.path());
}

// Each dialog starts where the last file was chosen; a cancelled one moves nothing.
TEST(FileDialogFolder, LaterDialogsStartInTheFolderOfTheLastFileChosen) {
    const struct {
        const char* answer;
        const char* nextFolder;
    } steps[] = {
        {"", "/home/first"},
        {"/data/reports/keys.pdf", "/data/reports"},
        {"", "/data/reports"},
        {"/pictures/remote.jpg", "/pictures"},
        {"/pictures/more/key.bmp", "/pictures/more"},
    };
    FileDialogFolder folders(QStringLiteral("/home/first"));
    QStringList asked;
    for (const auto& step : steps) {
        const QString chosen = folders.choose([&](const QString& folder) {
            asked.push_back(folder);
            return QString::fromLatin1(step.answer);
        });
        EXPECT_EQ(chosen, QString::fromLatin1(step.answer)) << "the file chosen is given back";
        EXPECT_EQ(folders.folder(), QString::fromLatin1(step.nextFolder)) << step.answer;
    }
    EXPECT_EQ(asked,
              QStringList({"/home/first", "/home/first", "/data/reports", "/data/reports", "/pictures"}));
}

} // namespace
