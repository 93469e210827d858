/*
 * Checks LangText, which looks up numbered message texts in Data/LANGUAGE.INI under AppPath for
 * the language in CurLanguage. The first slot runs with no file, and the second writes one into
 * the same folder, so a failed load must not stop a later one from reading the file.
 */
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

// The program-wide message texts, in a process of their own so that the first load
// is really the first.
class LangTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void missingFileGivesTheErrorText() {
        AppPath = dir_.path() + "/";
        QCOMPARE(LangText(7), QString("error in language.ini"));
    }

    void concurrentFirstLoadsGiveEveryThreadItsText() {
        QDir().mkpath(dir_.filePath("Data"));
        QFile file(dir_.filePath("Data/LANGUAGE.INI")); // letter case does not matter
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::u16string text = QString::fromUtf8("[1]\r\ncon_str007=Seven\r\ncon_str010=Ten\r\n"
                                                      "[2]\r\ncon_str010=十\r\n")
                                        .toStdU16String();
        // FF FE marks the text as UTF-16 little-endian; the code units follow as raw bytes.
        file.write("\xFF\xFE", 2);
        file.write(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * 2));
        file.close();

        CurLanguage = 2;
        std::vector<QString> seven(8), ten(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seven.size(); ++i)
            threads.emplace_back([&, i] {
                for (int n = 0; n < 100; ++n) {
                    seven[i] = LangText(7);
                    ten[i] = LangText(10);
                }
            });
        for (std::thread& t : threads)
            t.join();
        for (std::size_t i = 0; i < seven.size(); ++i) {
            QCOMPARE(seven[i], QString("Seven")); // blank in language 2: language 1's text
            QCOMPARE(ten[i], QString::fromUtf8("十"));
        }
        CurLanguage = 1;
        // The language is read at each call: switching to 1 gives that language's own text.
        QCOMPARE(LangText(10), QString("Ten"));
    }
};

QTEST_MAIN(LangTextTest)
#include "LangTextTest.moc"
