#pragma once

#include "KeyNumberList.h"
#include "data/RemoteModels.h"

#include <optional>
#include <string>
#include <vector>

// A remote model as the text source describes it: the record of the model
// list and the layout of the picture drawn for it.
namespace tools {

struct PictureButton {
    std::string label;  // empty: a gap
    bool isKey = false; // false for a button that is no model key
    int keyIndex = -1;  // the model key it stands for, when it is one
};

struct PictureRow {
    std::string caption;                // a caption line when not empty
    std::vector<PictureButton> buttons; // a row of buttons otherwise
};

struct ModelSource {
    RemoteModel record;
    std::vector<PictureRow> rows;
};

// The models of a source file in file order, or nothing (with a message on
// stderr naming the line) when the source is malformed or a model breaks a
// limit of its record.
std::optional<std::vector<ModelSource>> ReadModelSources(const std::string& path,
                                                         const KeyNumberList& numbering);

} // namespace tools
