#pragma once

#include "platform/BinaryIO.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

// The picture a memo view can carry in place of its text. The bytes are kept as
// they came (from a template or from the host), so that saving writes them back
// unchanged; the decoded image is what gets drawn.

// The kind byte of a stored picture. Kinds above Jpeg exist only in damaged or
// foreign blocks, which load as no picture.
enum class PictureKind : std::uint8_t { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, Jpeg = 4 };

struct MemoPicture {
    PictureKind Kind = PictureKind::None;
    std::uint8_t StoredByte = 0; // kept with the picture, 0 in new views, no meaning of its own
    platform::Bytes Data;        // the picture file's bytes (BMP, metafile, ICO or JPEG)
    QImage Image;                // decoded from Data; null for metafiles and undecodable icons

    // No graphic, or a graphic without bytes: the view shows its text.
    bool IsEmpty() const { return Kind == PictureKind::None || Data.empty(); }

    // Equal kind, stored byte and bytes; the image follows from the bytes.
    bool operator==(const MemoPicture& other) const {
        return Kind == other.Kind && StoredByte == other.StoredByte && Data == other.Data;
    }
};

// A picture of `kind` from the file bytes `data`. Bitmap and JPEG bytes must
// decode (an empty `data` gives an empty graphic); nothing when they do not.
// Metafile and icon bytes are kept whether or not they can be drawn here.
std::optional<MemoPicture> MakeMemoPicture(PictureKind kind, std::span<const std::uint8_t> data);

// Loads the host's picture bytes into a view's picture. Only BMP ("BM") and
// JPEG (FF D8) bytes are taken, recognised by their first bytes; anything
// else, or bytes that do not decode, leave `picture` as it was. The stored
// byte is kept. True when the picture was replaced.
bool LoadMemoPicture(MemoPicture& picture, std::span<const std::uint8_t> data);
