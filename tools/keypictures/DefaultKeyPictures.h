#pragma once

#include "KeyNumberList.h"
#include "app/shared/KeyPictureFile.h"

#include <QImage>

#include <optional>
#include <vector>

// The default key pictures: the has-code mark "0" and a picture "Dnn" of
// every normal-layer key number nn, a small key cap with the key's name.
namespace tools {

// The colour that stands for "no picture here" in the drawn pictures (magenta).
inline constexpr std::int32_t kKeyPictureBackground = 0x00FF00FF;

struct DrawnKeyPicture {
    app::KeyPictureRecord record; // Bitmap empty until encoded
    QImage image;                 // 24-bit, background kKeyPictureBackground
};

// "0" first, then "D00".."D42" for the key numbers the numbering names.
// The mark stores its transparent colour; the key caps take it from their
// bottom-left pixel. Needs a QGuiApplication (text is drawn).
std::vector<DrawnKeyPicture> DrawDefaultKeyPictures(const KeyNumberList& numbering);

// The records with each picture encoded as a BMP file; nothing when one fails.
std::optional<std::vector<app::KeyPictureRecord>>
EncodeKeyPictures(const std::vector<DrawnKeyPicture>& pictures);

} // namespace tools
