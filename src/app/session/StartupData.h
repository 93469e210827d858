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

// What the first window needs that no window makes: the language and the run
// options (IgnoreKey, AutoIdentify) of config.ini,
// the data files (LoadStartupData), the ignored characters of config.ini with the
// model search names made without them, and the key pictures (on a thread of
// their own, beside the rest). It runs on a worker thread while the splash is on
// the screen: nothing else may touch these tables meanwhile. Returns the fatal
// message, or an empty text.
QString PrepareStartupData();

} // namespace app
