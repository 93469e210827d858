/*
 * Runs LoadStartupData against a copy of the built data folder, with one file in it removed or cut
 * to 5 bytes in each case, and compares the fatal text it returns. SavedTables holds the global
 * tables for the whole test and puts them back afterwards. Each case copies the files again into a
 * fresh temporary directory and points the application path there. An empty expected text means
 * the start goes on, and the loaded protocol and brand tables must then be filled. A trailing
 * colon asks only for a prefix match, because the loader adds its own code after it.
 */
#include "app/session/StartupData.h"

#include "data/CodeLibrary.h"
#include "data/ProtocolLibrary.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program's tables as they were, put back after the test.
struct SavedTables {
    // Moving ProtocolTable out leaves it empty, so the check that it is non-empty after a load
    // shows that the loader filled it again.
    std::vector<LibraryFormat> protocols = std::move(ProtocolTable);
    std::vector<std::int32_t> codes = CodeNumberList;
    CodeCatalogue remoteDb = RemoteDb;
    platform::Bytes keyImage = KeyDbImage;
    // The destructor puts back all four globals. It then calls KeyDbImageReplaced, so anything
    // that depends on the key image follows the restored bytes.
    ~SavedTables() {
        ProtocolTable = std::move(protocols);
        CodeNumberList = codes;
        RemoteDb = remoteDb;
        KeyDbImage = keyImage;
        KeyDbImageReplaced();
    }
};

TEST(StartupData, EachDamagedFileNeededGivesItsFatalTextAndAMissingUserLibraryIsIgnored) {
    const SavedTables saved;
    const struct {
        const char* file; // in data/
        bool remove;      // removed, else cut to a few bytes
        QString fatal;    // empty: the start goes on
    } cases[] = {
        {nullptr, false, {}},
        {"MyProtocol.lib", true, {}},
        {"sys02.lib", false, QStringLiteral("Error founded:sys02.lib")},
        {"sys02.lib", true, QStringLiteral("Error founded:sys02.lib")},
        {"keysData.rif", false, QStringLiteral("Error founded:keysData.rif")},
        {"remote.db", true, QStringLiteral("Error founded:remote.db:")},
    };
    const QString built = testsupport::BuiltAppDir() + QStringLiteral("data/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
        // keyname.ini is copied but no case damages it.
        for (const char* name : {"sys02.lib", "MyProtocol.lib", "keysData.rif", "remote.db", "keyname.ini"})
            QFile::copy(built + QLatin1String(name),
                        dir.path() + QStringLiteral("/data/") + QLatin1String(name));
        if (c.file) {
            const QString path = dir.path() + QStringLiteral("/data/") + QLatin1String(c.file);
            if (c.remove) {
                ASSERT_TRUE(QFile::remove(path));
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Cutting the file to 5 bytes keeps it present but unreadable, which tests the
                // damaged-file path apart from the missing-file path.
                ASSERT_TRUE(file.resize(5));
            }
        }
        // The scoped path sends the loader to this iteration's copy only, and is undone at the end
        // of the loop body.
        testsupport::ScopedAppPath app(dir.path());
        const QString fatal = app::LoadStartupData();
        // For example "Error founded:remote.db:" must start the result and be shorter than it,
        // since some code must follow the colon.
        if (c.fatal.endsWith(QLatin1Char(':'))) { // followed by the loader's code
            EXPECT_TRUE(fatal.startsWith(c.fatal)) << fatal.toStdString();
            EXPECT_GT(fatal.size(), c.fatal.size());
        } else {
            EXPECT_EQ(fatal, c.fatal);
        }
        if (fatal.isEmpty()) {
            EXPECT_FALSE(ProtocolTable.empty());
            EXPECT_FALSE(RemoteDb.Brands.empty());
        }
    }
}

} // namespace
