#include "widgets/ColorSchemes.h"

#include "platform/FileBytes.h"
#include "support/ScopedAppPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedAppPath;

ColorScheme Scheme(const char* name, std::uint32_t background) {
    ColorScheme scheme = DefaultColorScheme();
    scheme.Name = name;
    scheme.Colors[0] = background;
    return scheme;
}

TEST(ColorSchemesTest, FreshFolderGetsTheDefaultFileWhichRoundTrips) {
    QTemporaryDir dir;
    ScopedAppPath app(dir.path());
    EXPECT_EQ(GetCurrentColorScheme(), DefaultColorScheme());

    const QString path = dir.path() + "/Binn/ColorItems.clr";
    ASSERT_TRUE(QFileInfo::exists(path));
    const auto bytes = platform::ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 172u);
    EXPECT_EQ((*bytes)[66], 1); // one scheme
    EXPECT_EQ((*bytes)[68], 0); // the current one is the first
    EXPECT_EQ((*bytes)[72], 7); // "Default"
    EXPECT_EQ((*bytes)[92], 0x80);
    EXPECT_EQ((*bytes)[93], 0x80);

    ColorFileHeader header;
    std::vector<ColorScheme> schemes;
    ASSERT_TRUE(ReadColorFile(*bytes, header, schemes));
    EXPECT_EQ(header.Author, "");
    EXPECT_EQ(header.Origin, "system");
    EXPECT_GT(header.Created, 40000.0);
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_EQ(schemes[0], DefaultColorScheme());
    EXPECT_EQ(WriteColorFile(header, schemes), *bytes);

    // An existing file is read, not replaced.
    header.Current = 1;
    ASSERT_TRUE(SaveColorItems(header, {DefaultColorScheme(), Scheme("Night", 0x202020)}));
    EXPECT_FALSE(LoadColorItems(header, schemes));
    EXPECT_EQ(header.Count, 2);
    EXPECT_EQ(GetCurrentColorScheme(), Scheme("Night", 0x202020));
}

// The scheme taken from files that do not hold the scheme they name.
TEST(ColorSchemesTest, DamagedFilesGiveTheDefaultOrWhatTheyHold) {
    ColorFileHeader header;
    header.Current = 1;
    const platform::Bytes two = WriteColorFile(header, {Scheme("One", 1), Scheme("Two", 2)});

    struct Case {
        const char* what;
        platform::Bytes bytes;
        ColorScheme current;
    };
    platform::Bytes countTooHigh = two;
    countTooHigh[66] = 0xFF;
    platform::Bytes cutShort = two;
    cutShort.resize(72 + 150);
    platform::Bytes indexPast = two;
    indexPast[68] = 2;
    platform::Bytes none = WriteColorFile(ColorFileHeader{}, {});
    const Case cases[] = {
        {"intact", two, Scheme("Two", 2)},
        {"count beyond the schemes held", countTooHigh, Scheme("Two", 2)},
        {"second scheme cut short", cutShort, DefaultColorScheme()},
        {"current index past the schemes", indexPast, DefaultColorScheme()},
        {"no scheme", none, DefaultColorScheme()},
        {"shorter than the header", platform::Bytes(40, 1), DefaultColorScheme()},
        {"empty", {}, DefaultColorScheme()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ScopedAppPath app(dir.path());
        ASSERT_TRUE(QDir(dir.path()).mkdir("Binn"));
        ASSERT_TRUE(platform::WriteFileBytes(dir.path() + "/Binn/ColorItems.clr", c.bytes));
        EXPECT_EQ(GetCurrentColorScheme(), c.current);
        // The file is left as it was.
        EXPECT_EQ(*platform::ReadFileBytes(dir.path() + "/Binn/ColorItems.clr"), c.bytes);
    }
}

// A folder where the file can be neither read nor created still gives the
// default scheme, without an error.
TEST(ColorSchemesTest, UnwritableOrUnreadableFileGivesTheDefault) {
    QTemporaryDir dir;
    // The program folder is a file, so nothing can be created below it.
    QFile blocker(dir.path() + "/program");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        ScopedAppPath app(dir.path() + "/program");
        ColorFileHeader header;
        std::vector<ColorScheme> schemes;
        EXPECT_TRUE(LoadColorItems(header, schemes));
        EXPECT_EQ(schemes, std::vector<ColorScheme>{DefaultColorScheme()});
        EXPECT_EQ(GetCurrentColorScheme(), DefaultColorScheme());
        EXPECT_FALSE(SaveColorItems(header, schemes));
    }
    // The file's name is taken by a folder: it exists but cannot be read.
    ScopedAppPath app(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Binn/ColorItems.clr"));
    EXPECT_EQ(GetCurrentColorScheme(), DefaultColorScheme());
}

} // namespace
