// Where the file dialogs open: the user's home at first, then the folder a file
// of the same kind was last chosen in, in this run and the next.
#include "app/shared/FileDialogs.h"

#include "support/ScopedAppPath.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::FileDialogRequest;
using app::FileFolder;
using app::MakeFileDialogRequest;

TEST(FileDialogFolders, HomeAtFirstThenTheFolderLastUsedForTheKindOfFile) {
    QTemporaryDir user;
    const testsupport::ScopedAppPath app(user.path());
    EXPECT_EQ(app::KeyTextSaveRequest().folder, QDir::homePath());
    EXPECT_EQ(MakeFileDialogRequest(FileDialogRequest::Kind::Open, FileFolder::Exchange).folder,
              QDir::homePath());

    // A folder whose name the settings file's code page cannot hold.
    const QString remotes = user.filePath(QStringLiteral("Fernbedienungen \u00d6 \u9065\u63a7 \u0107"));
    ASSERT_TRUE(QDir().mkpath(remotes));
    FileDialogRequest chosen = app::KeyTextSaveRequest();
    chosen.fileName = remotes + QStringLiteral("/tv.txt");
    app::RememberChosenFolder(chosen);
    // Each request reads config.ini afresh, as the next run would.
    EXPECT_EQ(MakeFileDialogRequest(FileDialogRequest::Kind::Open, FileFolder::KeyText).folder, remotes);
    EXPECT_EQ(MakeFileDialogRequest(FileDialogRequest::Kind::Save, FileFolder::Exchange).folder,
              QDir::homePath())
        << "each kind of file has its own folder";

    ASSERT_TRUE(QDir(remotes).removeRecursively());
    EXPECT_EQ(app::KeyTextSaveRequest().folder, QDir::homePath()) << "the folder is gone since";
}

} // namespace
