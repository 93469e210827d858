#pragma once

#include <QString>

namespace testsupport {

// The folder the built program runs from, with the generated data files
// (data/sys02.lib and the rest), ending in "/".
QString BuiltAppDir();

} // namespace testsupport
