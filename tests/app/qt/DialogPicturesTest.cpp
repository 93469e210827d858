// Paints the settings dialog, the about box and the model selector in a
// typical state, with Chinese texts among them. With QUZ_SCREENSHOT_DIR set,
// the pictures are written there (docs/images holds the ones the developer
// notes show).
#include "app/AboutBox.h"
#include "app/ModelSelector.h"
#include "app/SettingsDialog.h"
#include "app/support/FakePorts.h"

#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Each test slot except initTestCase builds its widget over fakes, with the application path
// pointed at a folder of its own, and hands it to keep.
class DialogPicturesTest : public QObject {
    Q_OBJECT

    void keep(QWidget& widget, const QString& name) {
        widget.show();
        // A failed QVERIFY inside keep only returns from keep, so the calling slot runs on to its
        // end, but the test is already counted as failed.
        QVERIFY(testsupport::KeepPicture(widget, name));
    }

private slots:
    void initTestCase() {
        // If initTestCase fails, Qt runs none of the other slots, so without the font no picture
        // is painted.
        QVERIFY2(testsupport::UseScreenshotFont(), "no Chinese font: run scripts/setup.sh");
    }

    void settingsDialog() {
        QTemporaryDir dir;
        // The data folder is made first, so that the title stored by setTitle below has a place
        // under the temporary application path.
        QDir().mkpath(dir.filePath("data"));
        testsupport::ScopedAppPath app(dir.path());
        QVERIFY(app::PrintSettings().setTitle({"遥控器服务中心", "Street 12", "010-1234567"}));
        apptest::FakeTexts texts;
        texts.names = {QStringLiteral("English"), QStringLiteral("简体中文")};
        testsupport::FakeMessageService prompts;
        app::SettingsDialog dialog({texts, prompts});
        keep(dialog, "settings-dialog.png");
    }

    void aboutBox() {
        QTemporaryDir dir;
        testsupport::ScopedAppPath app(dir.path());
        apptest::FakeTexts texts;
        texts.texts[90] = ", released:";
        texts.texts[91] = ", codes in the database:";
        apptest::FakeShell shell;
        // The about box is given an empty catalogue through context.remoteDb.
        CodeCatalogue db;
        app::AppContext context;
        context.remoteDb = &db;
        app::AboutBox box(context, {texts, shell}, QApplication::applicationFilePath());
        keep(box, "about-box.png");
    }

    void modelSelector() {
        testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        app::RunOptions options;
        options.UsbMode = true;
        app::AppContext context;
        context.options = &options;
        app::ModelSelector selector(context);
        // At least one model must be listed, so that the picture does not show an empty selector.
        QVERIFY(selector.logic().models().rowCount() > 0);
        keep(selector, "model-selector.png");
    }
};

QTEST_MAIN(DialogPicturesTest)
#include "DialogPicturesTest.moc"
