// The rooms of src/app include only themselves and the rooms below them, so each
// builds as a library over the rooms it stands on. The table is the order that
// docs/DEVELOPING.md gives; a new room takes its place here.
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Each room maps to the rooms it may include, and every set holds all the rooms listed before it,
// so the order is a single chain. For example, codes may include shared, dialogs and transfer,
// while dialogs and transfer may not include each other. The table is built once, on the first
// call.
const std::map<QString, std::set<QString>>& RoomsBelow() {
    static const std::map<QString, std::set<QString>> below = {
        {QStringLiteral("shared"), {}},
        {QStringLiteral("dialogs"), {QStringLiteral("shared")}},
        {QStringLiteral("transfer"), {QStringLiteral("shared")}},
        {QStringLiteral("codes"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer")}},
        {QStringLiteral("online"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes")}},
        {QStringLiteral("codedb"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online")}},
        {QStringLiteral("search"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online"), QStringLiteral("codedb")}},
        {QStringLiteral("browser"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online"), QStringLiteral("codedb"),
          QStringLiteral("search")}},
        {QStringLiteral("printing"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online"), QStringLiteral("codedb"),
          QStringLiteral("search"), QStringLiteral("browser")}},
        {QStringLiteral("mainwindow"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online"), QStringLiteral("codedb"),
          QStringLiteral("search"), QStringLiteral("browser"), QStringLiteral("printing")}},
        {QStringLiteral("session"),
         {QStringLiteral("shared"), QStringLiteral("dialogs"), QStringLiteral("transfer"),
          QStringLiteral("codes"), QStringLiteral("online"), QStringLiteral("codedb"),
          QStringLiteral("search"), QStringLiteral("browser"), QStringLiteral("printing"),
          QStringLiteral("mainwindow")}},
    };
    return below;
}

// The rooms named by the "app/<room>/..." includes of a file.
QStringList IncludedRooms(const QString& path) {
    // A file that cannot be opened yields no rooms and so passes unchecked.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only quoted includes are matched, and the capture is the first folder after app/: #include
    // "app/codes/Foo.h" gives codes. Angle-bracket includes are not counted.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"app/([^/"]+)/)"),
                                            QRegularExpression::MultilineOption);
    QStringList rooms;
    for (auto it = include.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        rooms.push_back(it.next().captured(1));
    return rooms;
}

// Walks every file of every room under src/app and fails for each include of a room that is
// neither the file's own room nor one listed below it.
TEST(Rooms, IncludeOnlyTheRoomsBelow) {
    const QString app = testsupport::SourceQPath(QStringLiteral("src/app"));
    const QDir appDir(app);
    // Only rooms: no unit lies loose in src/app.
    EXPECT_EQ(appDir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files), QStringList());

    int checked = 0;
    // Each folder in src/app is a room. The ASSERT stops the whole test at the first room missing
    // from the table.
    for (const QString& room : appDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (room == QStringLiteral("quztoolLite")) // the program's main, above every room
            continue;
        const auto below = RoomsBelow().find(room);
        ASSERT_NE(below, RoomsBelow().end()) << "room without a place in the order: " << qPrintable(room);
        QDirIterator it(appDir.filePath(room), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++checked;
            // A file may always include its own room.
            for (const QString& included : IncludedRooms(path))
                EXPECT_TRUE(included == room || below->second.count(included))
                    << qPrintable(path) << " includes the room " << qPrintable(included);
        }
    }
    // The lower limit catches a wrong source path, where no files would be found and the test
    // would pass with nothing checked.
    EXPECT_GE(checked, 60);
}

} // namespace
