// The program folder the build makes holds the program and its data, and not
// the generators that made the data; the data set holds the pictures of the
// splash and the about box.
#include "platform/FileBytes.h"
#include "platform/Jpeg.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QSize>

#include <gtest/gtest.h>

TEST(ProgramFolder, HoldsNoGenerator) {
    const QDir tools(QStringLiteral(QUZ_TOOLS_DIR));
    const QStringList generators = tools.entryList(QDir::Files | QDir::Executable);
    ASSERT_TRUE(generators.contains(QStringLiteral("gen_protocol_library"))) << QUZ_TOOLS_DIR;
    const QDir program(testsupport::BuiltAppDir());
    ASSERT_TRUE(program.exists(QStringLiteral("data")));
    for (const QString& generator : generators)
        EXPECT_FALSE(program.exists(generator)) << generator.toStdString();
}

TEST(ProgramFolder, HoldsTheSplashAndAboutPictures) {
    const struct {
        const char* file;
        QSize size;
    } pictures[] = {{"help/images/Start.JPG", {646, 303}}, {"help/images/about.jpg", {644, 220}}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        const auto bytes = platform::ReadFileBytes(testsupport::BuiltAppDir() + QLatin1String(picture.file));
        ASSERT_TRUE(bytes);
        const auto image = platform::DecodeJpeg(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(QSize(image->width, image->height), picture.size);
    }
}
