#pragma once

#include "platform/BinaryIO.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

// Picture files of the search picture: read whole into memory by their
// extension, and decoded from those bytes.

enum class PictureKind : std::uint8_t { Jpeg = 0, Png = 1, Bmp = 2 };

enum class PictureFileStatus : std::int8_t {
    Read = 0,
    Missing = -1,     // no such file
    UnknownKind = -2, // an extension other than .jpg, .jpeg, .png, .bmp
    TooLarge = -3,    // more bytes than the caller allows
    Unreadable = -4,  // there, but it could not be read
};

struct PictureFile {
    PictureFileStatus Status = PictureFileStatus::Missing;
    PictureKind Kind = PictureKind::Jpeg; // set from the extension for Read and TooLarge
    platform::Bytes Data;                 // the whole file when Read
};

// Reads a picture file of at most `maxSize` bytes; the kind comes from the
// extension, compared without letter case.
PictureFile LoadPictureFile(const QString& path, std::int64_t maxSize);

// The picture held in JPEG or PNG bytes; a null image for any other kind or
// for bytes that do not hold a picture of that kind.
QImage DecodePictureBytes(std::span<const std::uint8_t> data, PictureKind kind);
