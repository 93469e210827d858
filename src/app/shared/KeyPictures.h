#pragma once

#include "app/shared/KeyPictureFile.h"
#include "data/KeyNames.h"

#include <QImage>
#include <QString>

#include <vector>

// The key pictures the windows and reports show, by name: "0" marks a key that
// holds a code in the key table, "D" and two digits is the picture of the key
// with that key number, and other names are pictures of custom key names.
namespace app {

// The picture of a record as a 32-bit image with alpha: a transparent
// picture has its transparent colour (the stored one, or the bottom-left
// pixel's) made fully transparent. A null image when the bytes are not a BMP
// picture or it is larger than 1024 x 1024.
QImage DecodeKeyPicture(const KeyPictureRecord& record);

class KeyPictureList final : public KeyPictureLookup {
public:
    // The two built-in pictures: "0" (the has-code mark) and "1".
    KeyPictureList();

    // Replaces the whole list with the pictures of a key picture file, in file
    // order; a picture that does not decode is left out. A missing or unreadable
    // file changes nothing and gives false.
    bool loadFile(const QString& path);
    void setRecords(const std::vector<KeyPictureRecord>& records);

    int count() const { return int(entries_.size()); }
    QString name(int index) const;
    QImage picture(int index) const;
    // The first picture of that name (exact match); -1 when none.
    int indexOf(const QString& name) const;
    // A null image when no picture has that name.
    QImage picture(const QString& name) const;

    bool HasKeyPicture(const QString& name) const override { return indexOf(name) >= 0; }

private:
    struct Entry {
        QString name;
        QImage picture;
    };
    std::vector<Entry> entries_;
};

// The program's key pictures (main thread only), made with the built-in
// pictures on first use.
KeyPictureList& ProgramKeyPictures();

// Loads AppPath + "data\hh.img" into the program's key pictures; a missing
// file leaves the built-in pictures.
void LoadProgramKeyPictures();

} // namespace app
