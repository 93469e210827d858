#pragma once

#include "app/shared/KeyPictures.h"
#include "data/CodeLibrary.h"
#include "data/CodeSet.h"
#include "data/ProtocolLibrary.h"
#include "userdata/UserDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

// The loaded tables and the state of the run, as a window's logic reaches them.
// A default context points at the program's own objects; a test points the
// members it needs at objects of its own, so it touches no global.
namespace app {

// How the program runs; filled at start-up from the command line and config.ini.
struct RunOptions {
    bool UsbMode = false;      // started for USB remote models
    bool IgnoreKey = true;     // a read skips the second memory area of the remote
    bool AutoIdentify = false; // after a read, identify the model from the data
};

// The options of the running program (main thread only).
extern RunOptions CurrentRunOptions;

struct AppContext {
    CodeSet* codeSet = &CurrentCodeSet;
    std::vector<LibraryFormat>* protocols = &ProtocolTable;
    CodeCatalogue* remoteDb = &RemoteDb;
    std::vector<std::int32_t>* codeNumbers = &CodeNumberList;
    std::string* ignoreChars = &IgnoreChars;
    MyDatabaseCatalogue* myDatabaseIndex = &MyDatabaseIndex;
    RunOptions* options = &CurrentRunOptions;
    KeyPictureList* keyPictures = &ProgramKeyPictures();
};

} // namespace app
