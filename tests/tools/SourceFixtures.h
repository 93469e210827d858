#pragma once

#include "KeyNumberList.h"

#include <QTemporaryDir>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Text sources of the generators written for a test, as they stand or with one
// edit, and small key numberings.
namespace toolstest {

// In the source named `file`, the first occurrence of `from` becomes `to`; an
// empty `from` changes nothing.
struct SourceEdit {
    std::string file;
    std::string from;
    std::string to;
};

// A row of a table of sources that break a rule.
struct BrokenSource {
    const char* what;
    SourceEdit edit;
};

// Writes every source (file name and text) into `dir` with the edit applied and
// gives the paths in the same order. An edit whose text is not in its source
// fails the test.
std::vector<std::string> WriteSources(const QTemporaryDir& dir,
                                      std::vector<std::pair<std::string, std::string>> sources,
                                      const SourceEdit& edit);

// A key numbering of the given names and numbers.
tools::KeyNumberList NumberingOf(std::initializer_list<std::pair<const char*, int>> keys);

} // namespace toolstest
