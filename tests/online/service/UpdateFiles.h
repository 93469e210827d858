#pragma once

#include "TestService.h"

#include <QString>

// The update service's files, for the tests and for trying the program by
// hand: the files of a folder (one case of tests/online/fixtures/update) under
// the update service's path, and every file the folder does not hold, such as
// the data files its index names, from a data folder (the build's data set).
namespace testservice {

// The path the update service's files are served under.
inline const QString kUpdateFilesPath = QStringLiteral("/upld/Wendlefirn/V5/");

// The folder of an update case: `name` itself when it is a folder, else the
// case of that name in tests/online/fixtures/update.
QString UpdateCaseFolder(const QString& name);

// The data set of the build the service belongs to ("bin/data").
QString BuiltDataFolder();

// Serves `folder` and, behind it, `dataFolder` under kUpdateFilesPath.
void ServeUpdateFiles(TestService& service, const QString& folder, const QString& dataFolder);

} // namespace testservice
