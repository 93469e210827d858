#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

TEST(AppPaths, ResolvesEachComponentWithoutRegardToCase) {
    QTemporaryDir dir;
    QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("data")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Binn")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Help/Images")));
    for (const char* name : {"data/sys02.lib", "data/Language.sil", "Binn/ColorItems.clr", "config.ini"}) {
        QFile file(base.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const struct {
        const char* relative;
        const char* expected;
    } cases[] = {
        {"data\\sys02.lib", "data/sys02.lib"},
        {"Data\\Language.sil", "data/Language.sil"},
        {"DATA\\language.SIL", "data/Language.sil"},
        {"binn\\colorITEMS.clr", "Binn/ColorItems.clr"},
        {"\\data\\\\print.ini", "data/print.ini"},       // new file: given case, doubled separators dropped
        {"Data\\MyProtocol.lib", "data/MyProtocol.lib"}, // folder found, file kept as named
        {"help\\images\\Start.JPG", "Help/Images/Start.JPG"},
        {"Update\\New\\a.txt", "Update/New/a.txt"}, // nothing exists: every component as given
        {"data/sys02.lib", "data/sys02.lib"},
        {"CONFIG.INI", "config.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(dir.path(), QString::fromLatin1(c.relative)),
                  dir.path() + u'/' + QString::fromLatin1(c.expected))
            << c.relative;
    // A base folder given with its trailing separator gives the same path.
    EXPECT_EQ(ResolvePath(dir.path() + u'/', u"Data\\sys02.lib"),
              dir.path() + QStringLiteral("/data/sys02.lib"));
}

TEST(AppPaths, ExactMatchWinsOverAnotherCase) {
    QTemporaryDir dir;
    QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("data")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Data")));
    EXPECT_EQ(ResolvePath(dir.path(), u"Data\\x"), dir.path() + QStringLiteral("/Data/x"));
    EXPECT_EQ(ResolvePath(dir.path(), u"data\\x"), dir.path() + QStringLiteral("/data/x"));
}
