#pragma once

#include <QString>

#include <string>

namespace testsupport {

// The folder the built program runs from, with the generated data files
// (data/sys02.lib and the rest), ending in "/".
QString BuiltAppDir();

// The folder of the tests' fixture code library (remote.db and keysData.rif,
// written from tools/codes/fixture), ending in "/".
QString FixtureCodeLibraryDir();

// A path under the project's source tree, given relative to its root
// ("tools/protocols/sys02.txt").
std::string SourcePath(const std::string& relative);
QString SourceQPath(const QString& relative);

} // namespace testsupport
