#pragma once

#include "ModelSource.h"
#include "platform/Jpeg.h"

// Draws the picture of a remote: its body, the model name and its buttons in
// the rows of the model's layout. Needs a QGuiApplication for the fonts.
namespace tools {

platform::RgbImage DrawRemote(const ModelSource& model);

} // namespace tools
