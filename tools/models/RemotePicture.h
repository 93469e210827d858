#pragma once

#include "ModelSource.h"
#include "platform/Jpeg.h"

#include <QRect>

#include <vector>

// Draws the picture of a remote: its body, the model name and its buttons in
// the rows of the model's layout. Needs a QGuiApplication for the fonts.
namespace tools {

// A button where the picture draws it: round buttons are a circle of the
// face's size, the others a rounded rectangle filling the face.
struct PlacedButton {
    PictureButton button;
    QRect face;
    bool round = false;
};

// The buttons of the picture in drawing order, gaps left out.
std::vector<PlacedButton> LayOutButtons(const ModelSource& model);

// The size of the picture.
QSize PictureSize(const ModelSource& model);

platform::RgbImage DrawRemote(const ModelSource& model);

} // namespace tools
