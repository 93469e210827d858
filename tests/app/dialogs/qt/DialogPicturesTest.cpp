// Paints the settings dialog, the about box, the model selector and the
// macro key editor in a
// typical state, with Chinese texts among them. With QUZ_SCREENSHOT_DIR set,
// the pictures are written there (docs/images holds the ones the developer
// notes show).
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/MacroKeyEditor.h"
#include "app/dialogs/ModelSelector.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/support/FakePorts.h"

#include "data/RemoteModels.h"
#include "platform/TextCodec.h"
#include "support/CodeSets.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// A Qt Test class: each private slot is one test, run after initTestCase.
class DialogPicturesTest : public QObject {
    Q_OBJECT

    void keep(QWidget& widget, const QString& name) {
        widget.show();
        QVERIFY(testsupport::KeepPicture(widget, name));
    }

private slots:
    void initTestCase() {
        // Fails the setup when no font that can draw Chinese is available, so no picture is
        // painted without one.
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
    }

    void settingsDialog() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("data"));
        testsupport::ScopedAppPath app(dir.path());
        // The print title is stored in the temporary program folder before the dialog is built, so
        // the dialog reads it on creation.
        QVERIFY(app::PrintSettings().setTitle({"遥控器服务中心", "Street 12", "010-1234567"}));
        apptest::FakeTexts texts;
        texts.names = {QStringLiteral("English"), QStringLiteral("简体中文")};
        testsupport::FakeMessageService prompts;
        app::SettingsDialog dialog({texts, prompts});
        keep(dialog, "settings-dialog.png");
    }

    void aboutBox() {
        // The program folder's about picture, under the texts of the box.
        QTemporaryDir userFolder;
        // The built program folder supplies the about picture.
        testsupport::ScopedAppPath app(testsupport::BuiltAppDir(), userFolder.path());
        apptest::FakeTexts texts;
        texts.texts[90] = ", released:";
        texts.texts[91] = ", codes in the database:";
        testsupport::FakeMessageService prompts;
        apptest::FakeShell shell;
        CodeCatalogue db;
        app::AppContext context;
        context.remoteDb = &db;
        app::AboutBox box(context, {texts, prompts, shell}, QApplication::applicationFilePath());
        // The label named imglogin must have a pixmap, which shows the picture was found and
        // loaded.
        const auto* picture = box.findChild<QLabel*>(QStringLiteral("imglogin"));
        QVERIFY(picture && !picture->pixmap().isNull());
        keep(box, "about-box.png");
    }

    void modelSelector() {
        testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        app::RunOptions options;
        options.UsbMode = true;
        app::AppContext context;
        context.options = &options;
        // Uses USB mode and the built program's model file, and requires at least one row before
        // painting.
        app::ModelSelector selector(context);
        QVERIFY(selector.logic().models().rowCount() > 0);
        keep(selector, "model-selector.png");
    }

    void macroKeyEditor() {
        // Six keys, the last renamed M1 and marked as the macro key.
        CodeSet codes = testsupport::CodeSetWithKeys(6, true);
        const char* names[] = {"POWER", "VOL+", "VOL-", "MUTE", "MENU"};
        for (std::size_t k = 0; k < 5; ++k)
            codes.KeyList[k].Name = names[k];
        codes.KeyList[5].Name = "M1";
        codes.KeyList[5].PageAssign = kPageAssignMacro;
        codes.PageCount = 3;
        codes.PageNames = {"TV", "DVD", platform::ToCp936(QStringLiteral("卫星"))};
        for (std::size_t p = 0; p < 3; ++p) {
            codes.Keys[p].resize(12);
            // The bound k + p < 5 gives page 0 five captions, page 1 four and page 2 three.
            for (std::size_t k = 0; k + p < 5; ++k) {
                codes.Keys[p][k].FormatIndex = 0;
                codes.Keys[p][k].Caption = names[k];
            }
        }
        codes.Keys[0][6].FormatIndex = 0;
        codes.Keys[0][6].Caption = platform::ToCp936(QStringLiteral("静音"));
        // Fills the macro key's column (key 5) on one page with a caption and a delay; page 2 gets
        // an empty caption.
        const auto step = [&](std::size_t page, const char* caption, std::int16_t pause) {
            ColumnCode& entry = codes.Keys[page][5];
            entry.FormatIndex = 0;
            entry.Caption = caption;
            entry.Delay = pause;
        };
        step(0, "TV\\POWER", 500);
        step(1, "DVD\\POWER", 1000);
        step(2, "", 500);
        // Opens the editor on key 5, the macro key.
        app::MacroKeyEditor editor(codes, 5);
        keep(editor, "macro-key-editor.png");
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DialogPicturesTest)
#include "DialogPicturesTest.moc"
