#pragma once

#include <QString>

// The data files the program loads at start-up, in their order: the system
// protocol library "data\sys02.lib", the user library "data\MyProtocol.lib"
// (optional), the key database "data\keysData.rif" and the code list
// "data\remote.db" into the program's tables, then the user database index and
// the key-name layouts.
namespace app {

// Caption of the message about a damaged data file.
inline constexpr const char* kFileErrorCaption = "File Error";

// Loads the data files from AppPath. Returns the text of the fatal message when
// a file the program cannot run without fails to load ("Error founded:sys02.lib",
// "Error founded:keysData.rif", "Error founded:remote.db:" and the loader's
// code); an empty text when everything needed was loaded.
QString LoadStartupData();

} // namespace app
