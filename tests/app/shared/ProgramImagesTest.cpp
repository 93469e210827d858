// Every small image of the program is built in, 32 x 32, with a see-through
// background around a drawing; its icon draws the same picture.
#include "app/shared/ProgramImages.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

TEST(ProgramImages, EveryImageIsBuiltIn) {
    using app::ProgramImage;
    for (ProgramImage image :
         {ProgramImage::DeviceConnected, ProgramImage::NoDevice, ProgramImage::Print, ProgramImage::Model,
          ProgramImage::Settings, ProgramImage::Update, ProgramImage::Help, ProgramImage::About,
          ProgramImage::Exit, ProgramImage::Language1, ProgramImage::Language2}) {
        const QImage picture = app::ProgramPixmap(image).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << int(image);
        EXPECT_EQ(qAlpha(picture.pixel(0, 31)), 0) << int(image);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(picture.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 40) << int(image);
        // The icon, read when first drawn, draws the same picture.
        const QIcon icon = app::ProgramIcon(image);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), picture)
            << int(image);
    }
    // The two device marks differ.
    EXPECT_NE(app::ProgramPixmap(ProgramImage::DeviceConnected).toImage(),
              app::ProgramPixmap(ProgramImage::NoDevice).toImage());
}
