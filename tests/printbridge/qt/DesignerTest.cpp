// The template designer on a copy of a default template.

#include "platform/Jpeg.h"
#include "printbridge/FileDialogFolder.h"
#include "printbridge/TemplateFile.h"
#include "printbridge/ui/TemplateDesigner.h"
#include "support/TestPaths.h"
#include "support/WindowOnScreen.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Writes a small JPEG file and returns its path.
QString WriteJpeg(const QString& path) {
    // An 8 by 6 RGB image with three bytes per pixel: 144 bytes, all set to 200.
    platform::RgbImage image{8, 6, std::vector<std::uint8_t>(8 * 6 * 3, 200)};
    const auto bytes = platform::EncodeJpeg(image, 90);
    QFile file(path);
    // When encoding fails or the file cannot be opened, the result is an empty path, so the
    // chooser then offers no picture.
    if (!bytes || !file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char*>(bytes->data()), qint64(bytes->size()));
    return path;
}

} // namespace

// Each test works on a fresh copy of a shipped template inside dir_. The temporary folder is
// removed together with the test object.
class DesignerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString copyDefault(const QString& name = QStringLiteral("quzPrintModel4")) {
        const QString copy = dir_.filePath(name + QStringLiteral(".frf"));
        // QFile::copy does not overwrite an existing file. Removing the copy first lets a test
        // copy the same template again.
        QFile::remove(copy);
        QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/%1.frf").arg(name), copy);
        // Makes the copy readable and writable by its owner, whatever the source's permissions
        // are, so that save() can rewrite it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }

private slots:
    void addedMemoIsSavedAsEdited() {
        const QString path = copyDefault();
        const auto loaded = LoadTemplateFile(path);
        QVERIFY(loaded.has_value());
        TemplateDesigner designer(path, *loaded);
        const std::size_t before = designer.report().Pages[0].Memos.size();

        // The new memo is appended, so its index equals the previous count, and it becomes the
        // selected memo.
        const int index = designer.addMemo();
        QCOMPARE(std::size_t(index), before);
        QCOMPARE(designer.selectedMemo(), index);
        auto* lines = designer.findChild<QPlainTextEdit*>(QStringLiteral("lines"));
        auto* centre = designer.findChild<QCheckBox*>(QStringLiteral("centre"));
        QVERIFY(lines && centre);
        designer.insertVariable(QStringLiteral("QUZM"));
        // Unchecking the box must clear the memo's centre-picture flag at once; the box is checked
        // again afterwards, and that state is what gets saved.
        centre->setChecked(false);
        QVERIFY(!(designer.report().Pages[0].Memos[std::size_t(index)].Flags & kMemoCentrePicture));
        centre->setChecked(true);
        // Resets the folder memory that is shared between dialogs, so the first chooser call is
        // offered the home folder.
        PrintDialogFolder() = FileDialogFolder();
        QStringList folders;
        // Each call records the folder it was offered, writes key.jpg again and returns its path.
        designer.setPicturePathChooser([&](QWidget*, const QString& folder) {
            folders.push_back(folder);
            return WriteJpeg(dir_.filePath(QStringLiteral("key.jpg")));
        });
        QVERIFY(designer.loadPicture());
        // The second load is expected to start in the folder of the first picture, which is dir_.
        QVERIFY(designer.loadPicture());
        // The first picture is asked for in the home folder, not the program's.
        QCOMPARE(folders, QStringList({QDir::homePath(), QDir(dir_.path()).absolutePath()}));

        const MemoView& memo = designer.report().Pages[0].Memos[std::size_t(index)];
        QCOMPARE(memo.Lines, QStringList{QStringLiteral("[QUZM]")});
        QVERIFY(memo.Flags & kMemoCentrePicture);
        QCOMPARE(memo.Picture.Kind, PictureKind::Jpeg);
        // The edits mark the designer as modified; the save below must clear that mark again.
        QVERIFY(designer.isModified());

        QVERIFY(designer.save());
        QVERIFY(!designer.isModified());
        const auto reloaded = LoadTemplateFile(path);
        QVERIFY(reloaded.has_value());
        // The reloaded file equals the report held in memory, so every edit survived the round
        // trip through the file.
        QCOMPARE(*reloaded, designer.report());
        QCOMPARE(reloaded->Pages[0].Memos.size(), before + 1);
    }

    void pictureThatIsNotBmpOrJpegIsRefused() {
        const QString path = copyDefault();
        TemplateDesigner designer(path, *LoadTemplateFile(path));
        designer.addMemo();
        const QString gif = dir_.filePath(QStringLiteral("key.gif"));
        QFile file(gif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A ten-byte GIF header, neither BMP nor JPEG.
        file.write("GIF89a\x01\x00\x01\x00", 10);
        file.close();
        designer.setPicturePathChooser([gif](QWidget*, const QString&) { return gif; });
        // The refusal opens a modal message box. This zero-time timer fires once the box's own
        // event loop runs and closes it, so that loadPicture can return.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        QVERIFY(!designer.loadPicture());
        // back() is the memo added above; the refused file must leave its picture empty.
        QVERIFY(designer.report().Pages[0].Memos.back().Picture.IsEmpty());
    }

    void closingWithChangesAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // Each row gives the prompt's answer, whether the window then closes, and whether the file
        // then holds the edits.
        QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("no") << int(QMessageBox::No) << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    }

    void closingWithChangesAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        const QString path = copyDefault();
        const auto original = LoadTemplateFile(path);
        TemplateDesigner designer(path, *original);
        int asked = 0;
        // Replaces the question box: it counts each call and returns the row's answer.
        designer.setPrompt([&](QWidget*, const QString&) {
            ++asked;
            return QMessageBox::StandardButton(answer);
        });
        designer.show();
        designer.close(); // unchanged: closes without a question
        QCOMPARE(asked, 0);
        QVERIFY(!designer.isVisible());

        designer.show();
        designer.selectMemo(0);
        // Duplicating memo 0 marks the report as modified, so this close has to ask.
        designer.duplicateMemo();
        designer.close();
        QCOMPARE(asked, 1);
        QCOMPARE(!designer.isVisible(), closes);
        // Only the answer Yes writes the duplicate to the file; No and Cancel leave the file equal
        // to the original.
        QCOMPARE(*LoadTemplateFile(path) == designer.report(), saved);
        QCOMPARE(*LoadTemplateFile(path) == *original, !saved);
    }

    // A window narrowed below its tool bar's width keeps every command and
    // choice of the bar in its extension button's menu: the sheets of a
    // template of three and the variables to insert.
    void aNarrowWindowReachesEverySheetAndVariable() {
        // This template is used because it has three sheets.
        const QString path = copyDefault(QStringLiteral("quzPrintModel6"));
        TemplateDesigner designer(path, *LoadTemplateFile(path));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* bar = designer.findChild<QToolBar*>();
        QVERIFY(bar != nullptr);
        // An empty string means that no command of the bar was out of reach.
        QCOMPARE(testsupport::NarrowedToolBarOutOfReach(designer, *bar), QString());

        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 3")));
        // currentPage counts from 0 while the labels count from 1, so "Page 3" gives 2. No "Page
        // 4" exists on a three-sheet template.
        QCOMPARE(designer.currentPage(), 2);
        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 1")));
        QCOMPARE(designer.currentPage(), 0);
        QVERIFY(!testsupport::ChooseOnToolBar(*bar, QStringLiteral("Page 4")));

        designer.selectMemo(0);
        // Choosing the variable inserts [Brand0] into the selected memo 0.
        QVERIFY(testsupport::ChooseOnToolBar(*bar, QStringLiteral("Brand0")));
        QVERIFY(designer.report().Pages[0].Memos[0].Lines.join(u'\n').contains(QStringLiteral("[Brand0]")));
    }

    void editsOfTheSelectedMemo() {
        const QString path = copyDefault();
        TemplateDesigner designer(path, *LoadTemplateFile(path));
        // Each call re-reads the report, so no reference to the memo vector is held across the
        // edits below.
        const auto& memos = [&]() -> const std::vector<MemoView>& {
            return designer.report().Pages[0].Memos;
        };
        const std::size_t count = memos().size();
        designer.selectMemo(1);
        const QString name = memos()[1].Name;
        // Bringing to front moves the memo to the end of the list, and the selection follows it to
        // index count - 1.
        designer.bringToFront();
        QCOMPARE(memos().back().Name, name);
        QCOMPARE(designer.selectedMemo(), int(count) - 1);
        designer.sendToBack();
        // Sending to back moves the same memo to index 0.
        QCOMPARE(memos().front().Name, name);
        designer.deleteMemo();
        QCOMPARE(memos().size(), count - 1);
        // Deleting the memo clears the selection to -1.
        QCOMPARE(designer.selectedMemo(), -1);
        designer.deleteMemo(); // nothing selected: nothing happens
        QCOMPARE(memos().size(), count - 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(DesignerTest)
#include "DesignerTest.moc"
