#pragma once

#include "app/shared/KeyPictureFile.h"

#include <optional>
#include <vector>

// Writes key picture files ("data\hh.img").
namespace tools {

// The file image, or nothing when a name is longer than 8 bytes or a bitmap
// is larger than an Int32 length can say.
std::optional<platform::Bytes> EncodeKeyPictureFile(const std::vector<app::KeyPictureRecord>& records);

} // namespace tools
