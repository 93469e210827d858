// Window logic is tested without a screen, so the logic units of the windows
// (named ...Logic, ...Model and ...Port, and the settings, command-line, context
// and prompt units) include no widget header, directly or through the headers
// of src/app they include.
#include "support/TestPaths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kSource = testsupport::SourceQPath(QString()).chopped(1);

QStringList IncludesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = include.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        names.push_back(it.next().captured(1));
    return names;
}

// The file of an "app/..." or "widgets/..." include: the sources first, then the tests' support.
QString AppFile(const QString& include) {
    for (const QString& root : {kSource + QStringLiteral("/src/"), kSource + QStringLiteral("/tests/")})
        if (QFile::exists(root + include))
            return root + include;
    return {};
}

QSet<QString> WidgetHeaders() {
    QSet<QString> names;
    for (const QString& dir : QStringLiteral(QUZ_QT_WIDGET_INCLUDES).split(u'|'))
        if (dir.endsWith(QStringLiteral("/QtWidgets")))
            for (const QString& name : QDir(dir).entryList(QDir::Files))
                names.insert(name);
    return names;
}

bool IsLogicUnit(const QString& fileName) {
    static const QRegularExpression logic(
        QStringLiteral(R"(^(.*(Logic|Model|Port)|Settings|CommandLine|AppContext|Prompts)\.(h|cpp)$)"));
    return logic.match(fileName).hasMatch();
}

// The widget header that `path` reaches, with the chain of includes; empty when none.
QString WidgetInclude(const QString& path, const QSet<QString>& widgets, QSet<QString>& seen) {
    if (seen.contains(path))
        return {};
    seen.insert(path);
    for (const QString& include : IncludesOf(path)) {
        if (widgets.contains(include) || include.startsWith(QStringLiteral("QtWidgets/")))
            return include;
        // The units of src/widgets are followed as those of src/app are: the
        // controls include widget headers, the plain units beside them (the
        // search picture's keys) do not.
        if (!include.startsWith(QStringLiteral("app/")) && !include.startsWith(QStringLiteral("widgets/")))
            continue;
        const QString file = AppFile(include);
        if (file.isEmpty())
            continue;
        const QString found = WidgetInclude(file, widgets, seen);
        if (!found.isEmpty())
            return include + QStringLiteral(" -> ") + found;
    }
    return {};
}

TEST(LogicUnits, IncludeNoWidgetHeader) {
    const QSet<QString> widgets = WidgetHeaders();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget")));
    int checked = 0;
    for (const QString& folder : {QStringLiteral("/src/app"), QStringLiteral("/tests/app/support")}) {
        // The rooms of src/app are its sub folders.
        QDirIterator it(kSource + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!IsLogicUnit(it.fileName()))
                continue;
            ++checked;
            QSet<QString> seen;
            EXPECT_EQ(WidgetInclude(path, widgets, seen), QString()) << qPrintable(path);
        }
    }
    EXPECT_GE(checked, 10);

    // The check itself finds a widget header behind an app include.
    QSet<QString> seen;
    EXPECT_FALSE(WidgetInclude(kSource + QStringLiteral("/tests/app/support/SampleWindow.cpp"), widgets, seen)
                     .isEmpty());
    // A control of src/widgets is a widget header, a plain unit there is not.
    for (const auto& [unit, isWidget] :
         {std::pair{"/src/widgets/KeyAreaPicture.h", true}, std::pair{"/src/widgets/KeyAreas.h", false}}) {
        seen.clear();
        EXPECT_EQ(WidgetInclude(kSource + QString::fromLatin1(unit), widgets, seen).isEmpty(), !isWidget)
            << unit;
    }
}

} // namespace
