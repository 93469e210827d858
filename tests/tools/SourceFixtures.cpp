/*
 * Writes test source files into a temporary directory, with at most one text replacement applied
 * to one named source, and builds two-way key numberings from name and number pairs. WriteSources
 * reports a missing edit text or a failed open as a non-fatal expectation, so every source is
 * still attempted.
 */
#include "SourceFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace toolstest {

std::vector<std::string> WriteSources(const QTemporaryDir& dir,
                                      std::vector<std::pair<std::string, std::string>> sources,
                                      const SourceEdit& edit) {
    std::vector<std::string> paths;
    for (auto& [name, text] : sources) {
        // Only the first occurrence is replaced; if the search text is absent, the failure is
        // recorded and the file is written unchanged.
        if (name == edit.file && !edit.from.empty()) {
            const auto at = text.find(edit.from);
            EXPECT_NE(at, std::string::npos) << edit.from;
            if (at != std::string::npos)
                text.replace(at, edit.from.size(), edit.to);
        }
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << name;
        out.write(text.data(), static_cast<qint64>(text.size()));
        paths.push_back(path.toStdString());
    }
    return paths;
}

tools::KeyNumberList NumberingOf(std::initializer_list<std::pair<const char*, int>> keys) {
    tools::KeyNumberList numbering;
    for (const auto& [name, number] : keys) {
        // A repeated name or number overwrites only its own map, so a name given twice keeps its
        // earlier number's entry in nameOf.
        numbering.numberOf[name] = number;
        numbering.nameOf[number] = name;
    }
    return numbering;
}

} // namespace toolstest
