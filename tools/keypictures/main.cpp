// Writes the default key pictures data/hh.img: the has-code mark "0" and a key
// cap "D00".."D42" with the name of every normal-layer key of the numbering.
//   gen_keypictures <keynumbers.txt> <output hh.img>

#include "DefaultKeyPictures.h"
#include "KeyPictureWriter.h"

#include "platform/FileBytes.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_keypictures <keynumbers.txt> <hh.img>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const auto numbering = tools::ReadKeyNumberList(argv[1]);
    if (!numbering)
        return 1;
    const auto records = tools::EncodeKeyPictures(tools::DrawDefaultKeyPictures(*numbering));
    const auto bytes = records ? tools::EncodeKeyPictureFile(*records) : std::nullopt;
    if (!bytes || !platform::WriteFileBytes(QString::fromLocal8Bit(argv[2]), *bytes)) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
