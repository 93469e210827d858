// The views of the settings dialog, the brand input dialog, the about box and
// the wait-for-exit window, driven through their controls without a screen.
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/BrandInput.h"
#include "app/dialogs/ExitWaitWindow.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/support/FakePorts.h"

#include "platform/IniFile.h"
#include "platform/Jpeg.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/TypedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs against a fresh directory that ScopedAppPath makes the application's path. init
// rebuilds it before every slot and cleanup drops the scope after it, so files written by one test
// never reach the next.
class SmallDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Held by pointer so that init can replace the scope for each test and cleanup can end it
    // before the directory is wiped again.
    std::unique_ptr<testsupport::ScopedAppPath> appPath_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    // The parent folders are made first, so nested names such as help/images/about.jpg can be
    // written. A failed open records the failure through QVERIFY and only returns from this
    // helper.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QDir(dir_.path()).mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reads one key, falling back to "<missing>" so that an absent key never compares equal to an
    // expected empty or real value.
    static QString Value(const QString& file, const QString& section, const QString& key) {
        return platform::IniFile(file).readString(section, key, QStringLiteral("<missing>"));
    }

private slots:
    void init() {
        // removeRecursively also deletes the directory itself, so mkpath recreates it together
        // with its data folder.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.filePath("data"));
        appPath_ = std::make_unique<testsupport::ScopedAppPath>(dir_.path());
    }
    void cleanup() { appPath_.reset(); }

    void settingsProxyChoiceAndOk() {
        // A config that chooses the proxy (direct=0) with server p.lan and port 81. The lines end
        // in CRLF and the key names are spelled as the dialog reads them.
        writeFile("config.ini", "[Config]\r\ndirect=0\r\nproxySvr=p.lan\r\nproxtPort=81\r\n");
        apptest::FakeTexts texts;
        // The dialog's list has no entry for language 5, so nothing is selected (index -1). After
        // Ok the stored lang reads 0.
        texts.language = 5; // not in the list: no language selected
        testsupport::FakeMessageService prompts;
        app::SettingsDialog dialog({texts, prompts});
        auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
        auto* direct = dialog.findChild<QRadioButton*>("RadioButton1");
        auto* proxy = dialog.findChild<QRadioButton*>("RadioButton2");
        auto* server = dialog.findChild<QLineEdit*>("LabeledEdit3");
        auto* port = dialog.findChild<QLineEdit*>("LabeledEdit4");
        auto* language = dialog.findChild<QComboBox*>("ComboBox1");
        QVERIFY(pages && direct && proxy && server && port && language);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2")); // opens on "Preset"
        QVERIFY(proxy->isChecked() && !direct->isChecked());
        QVERIFY(server->isEnabled() && port->isEnabled());
        QCOMPARE(server->text(), QStringLiteral("p.lan"));
        QCOMPARE(language->currentIndex(), -1);
        QCOMPARE(dialog.findChild<QLineEdit*>("Edit2")->text(), QString()); // print.ini is missing

        // Choosing direct disables the server and port fields, yet Ok below still writes their
        // earlier values back unchanged.
        direct->click();
        QVERIFY(!server->isEnabled() && !port->isEnabled());
        dialog.findChild<QLineEdit*>("Edit2")->setText("Shop");
        dialog.findChild<QPushButton*>("Button1")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Value(path("config.ini"), "Config", "direct"), QStringLiteral("1"));
        QCOMPARE(Value(path("config.ini"), "Config", "proxySvr"), QStringLiteral("p.lan"));
        QCOMPARE(Value(path("config.ini"), "Config", "proxtPort"), QStringLiteral("81"));
        QCOMPARE(Value(path("config.ini"), "Config", "lang"), QStringLiteral("0"));
        // Ok creates data/print.ini, which did not exist before, with the company typed into
        // Edit2.
        QCOMPARE(Value(path("data/print.ini"), "Print", "company"), QStringLiteral("Shop"));
        QCOMPARE(dialog.values().direct, true);
    }

    // Without any config.ini the dialog opens on its defaults: the first language, a direct
    // connection with the proxy fields disabled, and Edit1 holding " -.".
    void settingsCancelWritesNothing() {
        apptest::FakeTexts texts;
        testsupport::FakeMessageService prompts;
        app::SettingsDialog dialog({texts, prompts});
        QCOMPARE(dialog.findChild<QComboBox*>("ComboBox1")->currentIndex(), 0);
        QVERIFY(!dialog.findChild<QLineEdit*>("LabeledEdit3")->isEnabled()); // direct by default
        QCOMPARE(dialog.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral(" -."));
        dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        // Cancel, even after a checkbox was changed, leaves both files unwritten.
        dialog.findChild<QPushButton*>("Button2")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(path("config.ini")));
        QVERIFY(!QFile::exists(path("data/print.ini")));
    }

    void settingsForTheBrowserShowOnlyTheSearchOptions() {
        apptest::FakeTexts texts;
        testsupport::FakeMessageService prompts;
        app::SettingsDialog dialog({texts, prompts});
        // The three tabs stay in the widget; the first two are only hidden, and the third is made
        // current.
        dialog.showSearchOptionsOnly();
        auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet3"));
        QVERIFY(!pages->isTabVisible(0) && !pages->isTabVisible(1) && pages->isTabVisible(2));
    }

    void brandInputStaysOpenUntilFilled() {
        apptest::FakeTexts texts;
        testsupport::FakeMessageService prompts;
        app::RemoteInfoRequest start;
        start.device = " TV";
        start.brand = "Brand";
        // A model made only of blanks counts as not filled, while the device and brand given here
        // do.
        start.model = "   ";
        app::BrandInput dialog({texts, prompts}, start);
        auto* model = dialog.findChild<QLineEdit*>("iptedtModel");
        auto* ok = dialog.findChild<QPushButton*>("btnOk");
        QVERIFY(model && ok && dialog.findChild<QLineEdit*>("iptcmbDev") &&
                dialog.findChild<QLineEdit*>("iptedtBrand"));
        QCOMPARE(model->maxLength(), 20);
        // Set to -1 so that a click which does not close can be told from a rejected dialog.
        dialog.setResult(-1);
        ok->click();
        QCOMPARE(dialog.result(), -1);
        // The refused Ok shows exactly one prompt, and its text is default text 13.
        QCOMPARE(prompts.shown.size(), std::size_t(1));
        QCOMPARE(prompts.shown[0].text, apptest::FakeTexts::DefaultText(13));

        model->setText(" X1 ");
        // Once the model holds a non-blank text, Ok accepts, and texts() gives back every field
        // without trimming.
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const app::RemoteInfoRequest typed = dialog.texts();
        QCOMPARE(typed.device, QStringLiteral(" TV")); // as typed, blanks included
        QCOMPARE(typed.model, QStringLiteral(" X1 "));
    }

    // Each edit takes what its field holds in bytes of code page 936, whatever
    // is typed or pasted; a stored name already longer shows whole and may be
    // shortened.
    void brandInputTakesWhatItsFieldsHold() {
        apptest::FakeTexts texts;
        testsupport::FakeMessageService prompts;
        app::RemoteInfoRequest start;
        start.device = QStringLiteral("SATELLITE");
        // Byte limits for device, brand and model in that order. The stored device name is nine
        // bytes, one more than its field holds, yet it shows whole.
        start.fields = {8, 16, 16};
        app::BrandInput dialog({texts, prompts}, start);
        dialog.show();
        auto* device = dialog.findChild<QLineEdit*>("iptcmbDev");
        auto* brand = dialog.findChild<QLineEdit*>("iptedtBrand");
        auto* model = dialog.findChild<QLineEdit*>("iptedtModel");
        QCOMPARE(device->text(), QStringLiteral("SATELLITE"));
        // Backspace brings the device to eight bytes. A typed E would make nine, so it is refused
        // and the text stays the same.
        QTest::keyClick(device, Qt::Key_Backspace);
        QCOMPARE(device->text(), QStringLiteral("SATELLIT"));
        QTest::keyClicks(device, QStringLiteral("E"));
        QCOMPARE(device->text(), QStringLiteral("SATELLIT"));

        const struct {
            QLineEdit* edit;
            QString typed;
            QString taken;
        } cases[] = {
            {device, QStringLiteral("PROJECTRXYZ"), QStringLiteral("PROJECTR")},
            {device, QStringLiteral("电视机顶盒"), QStringLiteral("电视机顶")},
            {device, QStringLiteral("TVX电视机"), QStringLiteral("TVX电视")},
            {brand, QStringLiteral("长虹电器有限公司X"), QStringLiteral("长虹电器有限公司")},
            {model, QStringLiteral("KDL-40W705B-Bedroom"), QStringLiteral("KDL-40W705B-Bedr")},
        };
        // Each case starts from a cleared field, so the byte count begins at zero. Typing takes
        // characters until the next one would pass the limit. In code page 936 each Chinese
        // character is two bytes: TVX plus two of them is 3 + 4 = 7 bytes, and a third would make
        // 9 in the 8-byte device field.
        for (const auto& c : cases) {
            c.edit->clear();
            testsupport::TypeText(c.edit, c.typed);
            QCOMPARE(c.edit->text(), c.taken);
            // A paste that does not fit is refused whole.
            c.edit->clear();
            // insert puts in the whole text at once, and since no case's full text fits, the field
            // stays empty.
            c.edit->insert(c.typed);
            QVERIFY2(c.edit->text().isEmpty(), qPrintable(c.typed));
        }
    }

    void aboutBoxSizeAndTexts() {
        apptest::FakeTexts texts;
        // Texts 90 and 91 are the words placed before the release date and before the code count
        // in the two labels.
        texts.texts[90] = ", released:";
        texts.texts[91] = ", codes:";
        testsupport::FakeMessageService prompts;
        apptest::FakeShell shell;
        CodeCatalogue db;
        app::AppContext context;
        context.remoteDb = &db;
        {
            app::AboutBox box(context, {texts, prompts, shell}, QString());
            QCOMPARE(box.size(), QSize(644, 220));
            QCOMPARE(box.findChild<QLabel*>("labUpdate")->text(),
                     QStringLiteral("15/03/2010, codes:") + QString::number(TotalCodeCount(db)));
            QCOMPARE(box.findChild<QLabel*>("labVersions")->text(), QStringLiteral(", released:12/06/2012"));
            // Without help/images/about.jpg the box has no picture and keeps its fixed 644 by 220
            // size.
            QVERIFY(box.findChild<QLabel*>("imglogin")->pixmap().isNull());
            auto* label2 = box.findChild<QLabel*>("Label2");
            // QRect::right() is left + width - 1, so the label starts 4 pixels past Label2's right
            // edge. For example, Label2 at x 10 and width 50 has right() 59, which puts labUpdate
            // at 64.
            QCOMPARE(box.findChild<QLabel*>("labUpdate")->x(), label2->geometry().right() + 1 + 4);
            box.show();
            auto* net = box.findChild<QLabel*>("labNetAddress");
            // A click on the net address label makes exactly one shell call, and its target is the
            // label's own text.
            QTest::mouseClick(net, Qt::LeftButton);
            QCOMPARE(shell.calls.size(), std::size_t(1));
            QCOMPARE(shell.calls[0].target, net->text());
            QVERIFY(box.findChild<QLabel*>("labemail")->isHidden());
        }
        // A file that does not decode as a JPEG is ignored, and the box keeps its default size.
        writeFile("help/images/about.jpg", "not a picture");
        QCOMPARE(app::AboutBox(context, {texts, prompts, shell}, QString()).size(), QSize(644, 220));
        const auto jpeg = platform::EncodeJpeg({300, 100, platform::Bytes(300 * 100 * 3, 0x30)});
        writeFile("help/images/about.jpg",
                  QByteArray(reinterpret_cast<const char*>(jpeg->data()), qsizetype(jpeg->size())));
        // A picture that decodes sets the box to the picture's own 300 by 100 size and shows it.
        app::AboutBox pictured(context, {texts, prompts, shell}, QString());
        QCOMPARE(pictured.size(), QSize(300, 100));
        QVERIFY(!pictured.findChild<QLabel*>("imglogin")->pixmap().isNull());
    }

    // The counter's handler is installed before the window exists. Of the two changes plugged
    // below, only one reaches it, so previous ends at 1.
    void exitWaitClosesOnADeviceChange() {
        apptest::FakeDevice device;
        int previous = 0;
        device.setChangeHandler([&](bool) { ++previous; });
        app::ExitWaitWindow window(device);
        window.show();
        QVERIFY(window.isVisible());
        device.plug(true);
        // QTRY_VERIFY polls the event loop, so a close that happens later than the plug call is
        // still seen. The window ends rejected.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        device.plug(false);
        QCOMPARE(previous, 1);
    }
};

QTEST_MAIN(SmallDialogsTest)
#include "SmallDialogsTest.moc"
