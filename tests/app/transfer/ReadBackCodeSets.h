#pragma once

#include "data/CodeSet.h"
#include "data/RemoteModels.h"

#include <cstdint>
#include <string>
#include <vector>

// Code sets for the read-back tests of the main window's actions, on the
// default data set (loaded by the caller).
namespace readbacktest {

// Model `id` of the default list with three kinds of pages: library pages
// (every page but 1 and 2, each with a factory code the head names by its
// number), page 1 a factory code with its first key cleared (a changed page:
// its keys travel in the key code area) and page 2 another factory code taken
// from the user database (also in the key code area).
CodeSet ProgrammedCodeSet(const std::vector<RemoteModel>& models, std::int32_t id);

// The pages whose code the head names; the other pages come from the key code area.
bool IsLibraryPage(const CodeSet& written, int page);

// Where the keys of page `page` differ in format or parameter values (all
// eight, unused ones included), in plain words; empty when they are the same.
std::string PageDifferences(const CodeSet& expected, const CodeSet& actual, int page);

// No key of the page holds a code.
bool PageIsEmpty(const CodeSet& codes, int page);

// Where `actual` holds more or other than the library pages of `written`
// (every page without a code when `named` is false), in plain words.
std::string HeadPagesOnly(const CodeSet& written, const CodeSet& actual, bool named = true);

} // namespace readbacktest
