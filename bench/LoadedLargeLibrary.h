#pragma once

#include "data/CodeLibrary.h"
#include "userdata/UserDatabase.h"

#include <string>

// The large generated library (seed 1) as the program reads it: written to a
// temporary folder by the generator and loaded back through the program's
// loaders, the search names built over `ignored` and the user database indexed.
// Throws std::runtime_error when it cannot be written or does not load.
struct LoadedLargeLibrary {
    CodeCatalogue factory;
    MyDatabaseCatalogue myDatabase;
};

LoadedLargeLibrary LoadLargeLibrary(const std::string& ignored);
