#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// What the two text formats of keys share (key-map text files and ".QUZ"
// exchange files): a key line's name is "<key id>,<label>", read by splitting
// the line at its first "=" and the name at its commas.

// A key's label as a key line can carry it: "=" and "," become the full-width
// "＝" and "，", which look alike and which the readers do not split at, and
// line breaks become blanks. Code page 936 in and out; the other characters
// stay as they are.
std::string KeyLineLabel(std::string_view label);

// The message for lines of a file that could not be read and were left out
// (1-based line numbers); empty when there are none.
QString SkippedLinesText(const QString& fileName, const std::vector<int>& lines);
