/*
 * Tests platform path handling: ResolvePath's case-blind matching of each component against what
 * exists under a base folder, the fallbacks of the XDG folder readers, and how
 * DropUnusableXdgPaths cleans the environment.
 */
#include "platform/AppPaths.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
using testsupport::ScopedEnvironment;

TEST(AppPaths, ResolvesEachComponentWithoutRegardToCase) {
    QTemporaryDir dir;
    QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("data")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Binn")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Help/Images")));
    // Empty files are enough, since only their names matter to resolution.
    for (const char* name : {"data/sys02.lib", "data/Language.sil", "Binn/ColorItems.clr", "config.ini"}) {
        QFile file(base.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Each case pairs a relative path in Windows form with the path expected under the base. A
    // component that exists takes the case found on disk. Once a component is missing, it and
    // every component after it keep the case given.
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
    // The streamed relative path names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(dir.path(), QString::fromLatin1(c.relative)),
                  dir.path() + u'/' + QString::fromLatin1(c.expected))
            << c.relative;
    // A base folder given with its trailing separator gives the same path.
    EXPECT_EQ(ResolvePath(dir.path() + u'/', u"Data\\sys02.lib"),
              dir.path() + QStringLiteral("/data/sys02.lib"));
}

// With both spellings present, the component spelled exactly as given is taken before any
// case-blind match.
TEST(AppPaths, ExactMatchWinsOverAnotherCase) {
    QTemporaryDir dir;
    QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("data")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("Data")));
    EXPECT_EQ(ResolvePath(dir.path(), u"Data\\x"), dir.path() + QStringLiteral("/Data/x"));
    EXPECT_EQ(ResolvePath(dir.path(), u"data\\x"), dir.path() + QStringLiteral("/data/x"));
}

// Each XDG variable the program reads, by what reads it: an absolute path is
// taken; a relative or empty value counts as unset, and nothing is made in the
// working folder for it.
TEST(AppPaths, XdgVariablesCountOnlyWithAnAbsolutePath) {
    // HOME and TMPDIR point at two of these folders for the fallbacks. A third gives the absolute
    // value, and a working folder must stay empty.
    QTemporaryDir home, temporary, given, working;
    ASSERT_TRUE(home.isValid() && temporary.isValid() && given.isValid() && working.isValid());
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
    const ScopedEnvironment temporaryVariable("TMPDIR", QFile::encodeName(temporary.path()));
    // The runtime readers fall back to the temporary folder plus "/runtime-" and the user name;
    // QDir::tempPath() follows the TMPDIR set above.
    const QString runtimeFallback = QDir::tempPath() + QStringLiteral("/runtime-") + UserName();
    const QString savedWorkingFolder = QDir::currentPath();
    // Made current so that a relative value, if it were used, would create its folder here, where
    // the final isEmpty check sees it.
    ASSERT_TRUE(QDir::setCurrent(working.path()));

    const struct {
        const char* variable;
        QString (*folder)();
        QString fromGiven;
        QString fallback;
    } readers[] = {
        {"XDG_DATA_HOME", UserDataFolder, given.path() + QStringLiteral("/quztool/"),
         home.path() + QStringLiteral("/.local/share/quztool/")},
        {"XDG_RUNTIME_DIR", RuntimeFolder, given.path(), runtimeFallback},
        {"XDG_RUNTIME_DIR", PrivateRuntimeFolder, given.path(), runtimeFallback},
    };
    // Compared by value in the loop: only this entry should give fromGiven. "run", "./x", "" and
    // std::nullopt, printed as unset, all expect the fallback.
    const std::optional<QByteArray> absolute = QFile::encodeName(given.path());
    const std::optional<QByteArray> values[] = {absolute, "run", "./x", "", std::nullopt};
    for (const auto& reader : readers) {
        for (const auto& value : values) {
            const ScopedEnvironment variable(reader.variable, value);
            EXPECT_EQ(reader.folder().toStdString(),
                      (value == absolute ? reader.fromGiven : reader.fallback).toStdString())
                << reader.variable << "=" << (value ? value->constData() : "(unset)");
        }
    }
    EXPECT_TRUE(QDir(working.path()).isEmpty());
    QDir::setCurrent(savedWorkingFolder);
}

// The environment Qt and the libraries read at start: what is not absolute is
// taken out, single folders and entries of the folder lists alike.
TEST(AppPaths, UnusableXdgPathsAreDroppedFromTheEnvironment) {
    // Each case sets one variable, cleans the environment, then checks whether it is still set and
    // with what value; a left of nullopt means the variable was removed.
    const struct {
        const char* variable;
        std::optional<QByteArray> value;
        std::optional<QByteArray> left;
    } cases[] = {
        {"XDG_RUNTIME_DIR", "/run/user/1000", "/run/user/1000"},
        {"XDG_RUNTIME_DIR", "run", std::nullopt},
        {"XDG_CONFIG_HOME", "./x", std::nullopt},
        {"XDG_DATA_HOME", "", std::nullopt},
        {"XDG_CACHE_HOME", "~/.cache", std::nullopt}, // no shell expands it
        {"XDG_STATE_HOME", std::nullopt, std::nullopt},
        {"XDG_DATA_DIRS", "/usr/local/share:share::/usr/share", "/usr/local/share:/usr/share"},
        {"XDG_CONFIG_DIRS", "etc/xdg:", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment variable(c.variable, c.value);
        // List variables lose relative and empty entries one by one:
        // "/usr/local/share:share::/usr/share" keeps "/usr/local/share:/usr/share". A list with no
        // absolute entry, such as "etc/xdg:", is removed whole.
        DropUnusableXdgPaths();
        // Whether the variable is set and its value are checked apart, since qgetenv gives an
        // empty value both for an unset variable and for one set to empty.
        EXPECT_EQ(qEnvironmentVariableIsSet(c.variable), c.left.has_value()) << c.variable;
        EXPECT_EQ(qgetenv(c.variable).toStdString(), c.left.value_or(QByteArray()).toStdString())
            << c.variable;
    }
}
