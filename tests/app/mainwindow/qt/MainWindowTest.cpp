// The main window's view, on the default models and the fixture code library:
// every default model loads with its picture, marks on the keys that hold a
// code, and the rows its key table should have; a code typed into a page tab
// reaches the logic. (The pictures of the window come from whole sessions:
// MainWindowPicturesTest.)
#include "app/mainwindow/MainWindow.h"
#include "KeyNumberList.h"
#include "ModelSource.h"
#include "RemotePicture.h"
#include "app/mainwindow/WindowWidths.h"
#include "app/shared/KeyPictures.h"
#include "app/support/MainWindowFakes.h"
#include "app/support/ProgramFolder.h"
#include "app/transfer/TransferDialog.h"

#include "data/CodeLibrary.h"
#include "data/KeySpots.h"
#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "support/ShownToolTip.h"
#include "support/TestPaths.h"
#include "support/WidgetPictures.h"
#include "widgets/DeviceTabStrip.h"
#include "widgets/RemotePictureView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Slots build their own windows, libraries and folders; nothing is kept between them.
class MainWindowTest : public QObject {
    Q_OBJECT

    using Ports = apptest::MainWindowFakes;

    // The rows the key table lists on page 0: a split model's first keys, else
    // the visible keys, as many shift rows, and the macro keys.
    static int ExpectedRows(const RemoteModel& model) {
        // A split model lists exactly SplitCount rows, whatever its keys.
        if (model.SplitCount > 0)
            return model.SplitCount;
        int visible = 0, macros = 0;
        for (const ModelKey& key : model.Keys) {
            visible += key.Hidden ? 0 : 1;
            macros += key.PageAssign == kPageAssignMacro ? 1 : 0;
        }
        // For example, 10 visible keys on a model with shift and 3 macro keys give 10 × 2 + 3 = 23
        // rows.
        return visible * (model.HasShift ? 2 : 1) + macros;
    }

    // A window over a code set of its own in USB-model mode, showing the
    // default model 0x0A0B with its pages cleared once opened.
    struct UsbModelWindow {
        // Static, so headingsAndStatusTextsFitInEveryLanguage can build the same context for its
        // own window.
        static app::AppContext ContextOf(CodeSet& codes, app::RunOptions& options) {
            app::AppContext context;
            context.codeSet = &codes;
            context.options = &options;
            return context;
        }
        // The lambda captures the caller's vector by reference, so that vector must outlive the
        // window.
        explicit UsbModelWindow(const std::vector<RemoteModel>& models)
            : window(
                  context, fakes.ports(), [&models] { return models; }, fakes.transferParts()) {}
        // Returns false when model 0x0A0B can't be selected; only then are the pages left
        // untouched.
        bool open() {
            if (!window.logic().SelectRemoteModel(0x0A0B, true, false))
                return false;
            window.logic().ResetDevicePages();
            return true;
        }

        // Declaration order matters: codes and options must exist before context is made from
        // them, and fakes before window, which stays last.
        CodeSet codes;
        app::RunOptions options{true, true, false};
        app::AppContext context = ContextOf(codes, options);
        Ports fakes;
        app::MainWindow window;
    };

    // The USB-model window over the fixture library, in a program folder of
    // its own for the config.ini it writes.
    struct FixtureUsbWindow {
        // The library is loaded before usb builds its window, since the members are constructed in
        // order; they are also destroyed in reverse, with the window first.
        bool open() { return library.Loaded() && usb.open(); }

        testsupport::ScopedFixtureLibrary library;
        QTemporaryDir dir;
        testsupport::ScopedAppPath app{dir.path()};
        UsbModelWindow usb{library.Models()};
    };

private slots:
    void everyDefaultModelShowsItsPictureMarksAndRows();
    void typedCodeFillsThePage();
    void clickOnAButtonSelectsItsKey();
    void programActionAndTransmitButtonReachTheRemote();
    void headingsAndStatusTextsFitInEveryLanguage();
    void sizesTheUserChoseAreKept();
    void modelNamesShowAsTheyStandInTheTooltips();
};

void MainWindowTest::everyDefaultModelShowsItsPictureMarksAndRows() {
    testsupport::ScopedFixtureLibrary library;
    QVERIFY(library.Loaded());
    // A program folder of its own for the config.ini the window writes, with the hot maps.
    QTemporaryDir dir;
    // Copies the hot maps, the language files and hh.img from the built data folder into the
    // temporary one.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QDir built(testsupport::BuiltAppDir() + QStringLiteral("data"));
    for (const QString& map :
         built.entryList({QStringLiteral("*.hmt"), QStringLiteral("Language.*"), QStringLiteral("hh.img")}))
        QVERIFY(QFile::copy(built.filePath(map), dir.filePath(QStringLiteral("data/") + map)));
    testsupport::ScopedAppPath app(dir.path());
    app::LoadProgramKeyPictures(); // the generated key pictures, with the has-code mark
    CodeSet codes;
    app::RunOptions options;
    app::AppContext context;
    context.codeSet = &codes;
    context.options = &options;
    Ports fakes;
    app::LanguageFileTexts texts; // the picture shows the real headings
    app::MainWindow window(
        context, {texts, fakes.prompts, fakes.device, fakes.waitBox, fakes.dialogs},
        [&] { return library.Models(); }, fakes.transferParts());
    auto* picture = window.findChild<RemotePictureView*>(QStringLiteral("Image1"));
    auto* panel = window.findChild<QWidget*>(QStringLiteral("Panel2"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    QVERIFY(picture && panel && table);

    for (const RemoteModel& model : library.Models()) {
        const QByteArray name = QByteArray::fromStdString(model.Name);
        // USB mode is set from each model before it is selected.
        options.UsbMode = model.IsUsb;
        QVERIFY2(window.logic().SelectRemoteModel(model.ModelId, true, false), name);
        // The code set is replaced directly, outside the logic, so the key grid is refreshed
        // afterwards to show it.
        codes = testsupport::DefaultModelWithCodes(library.Models(), model);
        window.logic().RefreshKeyGrid();

        QVERIFY2(panel->isVisibleTo(&window), name);
        QVERIFY2(!picture->Picture().isNull(), name);
        QCOMPARE(table->model()->rowCount(), ExpectedRows(model));
        QVERIFY2(table->isEnabled(), name);
        // Each area of a key shown on page 0 is marked when its key holds a code.
        int marked = 0;
        // Only the areas shown on page 0, plain or split, are checked; other roles are skipped.
        for (const KeySpot& spot : PictureKeySpots(codes.KeyList, codes.SplitCount, codes.ModelId, 0)) {
            if (spot.Role != KeySpotRole::Shown && spot.Role != KeySpotRole::Split)
                continue;
            const int index = picture->HotSpots().IndexOfKey(spot.KeyId);
            QVERIFY2(index >= 0, name);
            // A split area whose entry is at or beyond SplitCount belongs to page 1. For example,
            // with SplitCount 4, entry 6 is entry 2 of page 1.
            const int page = spot.Role == KeySpotRole::Split && spot.Entry >= codes.SplitCount ? 1 : 0;
            const int entry = page == 1 ? spot.Entry - codes.SplitCount : spot.Entry;
            // A key counts as holding a code when its FormatIndex is 0 or more.
            const bool coded = codes.Keys[std::size_t(page)][std::size_t(entry)].FormatIndex >= 0;
            QCOMPARE(picture->HotSpots().Mark(index, false) != 0, coded);
            marked += coded;
        }
        // Every model must have at least one marked key, so a model with no codes can't pass
        // unnoticed.
        QVERIFY2(marked > 0, name);
        // The key table marks the same keys with the has-code picture.
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex cell = table->model()->index(row, app::KeyTableModel::HasCode);
            // The has-code cell shows a picture exactly when its HasCodeRole is true.
            QCOMPARE(!cell.data(Qt::DecorationRole).value<QImage>().isNull(),
                     cell.data(app::KeyTableModel::HasCodeRole).toBool());
        }
    }

    // A family-1 model with a factory code on page 0.
    options.UsbMode = true;
    // After the loop, the family-1 model is opened in USB mode, and page 0 is filled from code
    // number 0.
    QVERIFY(window.logic().SelectRemoteModel(0x0A0B, true, false));
    window.logic().ResetDevicePages();
    QVERIFY(window.logic().SetPageFromCodeNumber(0, 0));
    window.logic().RefreshDeviceTabs();
    window.logic().RefreshKeyGrid();
    QVERIFY(PageProgrammedKeyCount(codes, 0) > 0);
}

void MainWindowTest::typedCodeFillsThePage() {
    FixtureUsbWindow fixture;
    QVERIFY(fixture.open());
    UsbModelWindow& usb = fixture.usb;
    app::MainWindow& window = usb.window;
    CodeSet& codes = usb.codes;

    auto* tabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab1"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    QVERIFY(tabs && table);
    // Six page tabs; activating tab 2 makes page 2 the logic's current page.
    QCOMPARE(tabs->tabCount(), 6);
    tabs->setTabActive(2);
    QCOMPARE(window.logic().CurPage(), 2);
    // A "9" followed by the first code number's encoding, padded with zeros to four digits; an
    // encoding of 12 gives "90012".
    const QString code =
        QStringLiteral("9%1").arg(EncodeCodeNumber(CodeNumberList.at(0)), 4, 10, QChar(u'0'));
    QTest::keyClicks(tabs->codeEdit(2), code);
    // Typing reaches the logic key by key, so the page code equals the whole typed text.
    QCOMPARE(QString::fromStdString(codes.PageCode[2]), code);
    QCOMPARE(tabs->infoText(2), "Code." + code);
    QVERIFY(PageProgrammedKeyCount(codes, 2) > 0);

    tabs->codeEdit(2)->clear();
    QTest::keyClicks(tabs->codeEdit(2), QStringLiteral("x"));
    QCOMPARE(tabs->infoText(2), QStringLiteral("????"));
    QCOMPARE(PageProgrammedKeyCount(codes, 2), 0);
    QCOMPARE(table->model()->rowCount(), int(codes.VisibleKeyCount));
}

void MainWindowTest::clickOnAButtonSelectsItsKey() {
    testsupport::ScopedFixtureLibrary library;
    QVERIFY(library.Loaded());
    // The key numbering and the model list are read from the source tree, so the buttons are laid
    // out as the picture for 0x0A0B was made.
    const auto numbering = tools::ReadKeyNumberList(testsupport::SourcePath("tools/common/keynumbers.txt"));
    QVERIFY(numbering);
    const auto sources =
        tools::ReadModelSources(testsupport::SourcePath("tools/models/models.txt"), *numbering);
    QVERIFY(sources);
    const auto source = std::find_if(sources->begin(), sources->end(),
                                     [](const tools::ModelSource& m) { return m.record.ModelId == 0x0A0B; });
    QVERIFY(source != sources->end());

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    // Only the hot map of model 0x0A0B is copied, which is all the picture needs for hit-testing.
    QVERIFY(QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/Model0A0B.hmt"),
                        dir.filePath(QStringLiteral("data/Model0A0B.hmt"))));
    testsupport::ScopedAppPath app(dir.path());
    UsbModelWindow usb(library.Models());
    QVERIFY(usb.open());
    app::MainWindow& window = usb.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* picture = window.findChild<RemotePictureView*>(QStringLiteral("Image1"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    QVERIFY(picture && table);
    const auto& rows = window.logic().keys().rows();
    int clicked = 0;
    for (const tools::PlacedButton& placed : tools::LayOutButtons(*source)) {
        // Only buttons that are keys are clicked.
        if (!placed.button.isKey)
            continue;
        // The selection is cleared before each click, so exactly one selected row afterwards must
        // come from that click. Its Key must equal the button's keyIndex.
        table->clearSelection();
        QTest::mouseClick(picture, Qt::LeftButton, {}, placed.face.center());
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QVERIFY2(selected.size() == 1, placed.button.label.c_str());
        QCOMPARE(rows[std::size_t(selected[0].row())].Key, placed.button.keyIndex);
        ++clicked;
    }
    // More than 20 keys must be clicked, so an empty layout can't pass.
    QVERIFY(clicked > 20);
}

void MainWindowTest::programActionAndTransmitButtonReachTheRemote() {
    FixtureUsbWindow fixture;
    QVERIFY(fixture.open());
    UsbModelWindow& usb = fixture.usb;
    app::MainWindow& window = usb.window;
    QVERIFY(window.logic().SetPageFromCodeNumber(0, 0));
    // Marks the fake device open, so a transmit goes out instead of being refused.
    usb.fakes.device.open = true;

    auto* program = window.findChild<QAction*>(QStringLiteral("actWrite"));
    auto* read = window.findChild<QAction*>(QStringLiteral("actRead"));
    QVERIFY(program && read);
    // Checks the program action's F9 shortcut and both tooltips as the window sets them.
    QCOMPARE(program->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(program->toolTip(), QStringLiteral("Programming"));
    QCOMPARE(read->toolTip(), QStringLiteral("Read Infomation"));

    // The write ends as soon as the dialog has started it.
    QTimer finish;
    // As soon as the dialog has started a run, the timer ends it with the full image size, no
    // error and 0. It is polled every 5 ms while trigger waits.
    connect(&finish, &QTimer::timeout, [&] {
        if (apptest::FakeTransferRun* run = usb.fakes.transfers.current())
            emit run->finished(int(usb.codes.ImageData.size()), {}, 0);
    });
    finish.start(5);
    program->trigger();
    finish.stop();
    // One family-1 image build, one write request that is not a read, carrying the code set's
    // image, and one history entry.
    QCOMPARE(usb.fakes.builders.family1Builds, 1);
    QCOMPARE(usb.fakes.transfers.requests.size(), std::size_t(1));
    QVERIFY(!usb.fakes.transfers.requests[0].readMode);
    QCOMPARE(usb.fakes.transfers.requests[0].image, usb.codes.ImageData);
    QCOMPARE(usb.fakes.history.recorded.size(), std::size_t(1));
    QVERIFY(!window.transferDialog().isVisible());
    auto* readTabs = window.findChild<DeviceTabStrip*>(QStringLiteral("IRDeviceTab2"));
    QVERIFY(readTabs);
    // After the write, the read tab for page 0 shows the page's code as "Code." followed by it.
    QCOMPARE(readTabs->infoText(0), QString::fromStdString("Code." + usb.codes.PageCode[0]));

    // The "Transmit" button of the first row with a code sends one packet.
    auto* table = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    QVERIFY(table);
    const auto& rows = window.logic().keys().rows();
    const auto coded = std::find_if(rows.begin(), rows.end(),
                                    [&](const app::KeyTableRow& row) { return RowHasCode(usb.codes, row); });
    QVERIFY(coded != rows.end());
    // Clicking the name cell sends nothing; only the Transmit cell of the same row sends.
    emit table->clicked(table->model()->index(int(coded - rows.begin()), app::KeyTableModel::Name));
    QVERIFY(usb.fakes.device.sent.empty());
    emit table->clicked(table->model()->index(int(coded - rows.begin()), app::KeyTableModel::Transmit));
    QCOMPARE(usb.fakes.device.sent.size(), std::size_t(1));
    // The single packet is packetSize counting bytes from the fake builders.
    QCOMPARE(usb.fakes.device.sent[0], apptest::CountingBytes(usb.fakes.builders.packetSize));
}

void MainWindowTest::headingsAndStatusTextsFitInEveryLanguage() {
    QVERIFY(testsupport::UseScreenshotFont());
    testsupport::ScopedFixtureLibrary library;
    QVERIFY(library.Loaded());
    apptest::ProgramFolder folder; // with the language files
    QVERIFY(folder.ok());
    testsupport::ScopedAppPath app(folder.path());
    app::LanguageFileTexts texts;
    // At least two languages, so the loop checks more than one set of texts.
    QVERIFY(texts.languageCount() >= 2);
    const QList<int> columns{app::KeyTableModel::Number,  app::KeyTableModel::Name,
                             app::KeyTableModel::Caption, app::KeyTableModel::HasCode,
                             app::KeyTableModel::Learned, app::KeyTableModel::Transmit};

    // A new window for each language, since the headings and status texts are set when it is
    // built.
    for (int language = 1; language <= texts.languageCount(); ++language) {
        texts.setCurrentLanguage(language);
        CodeSet codes;
        app::RunOptions options{true, true, false};
        app::AppContext context = UsbModelWindow::ContextOf(codes, options);
        Ports fakes;
        app::MainWindow window(
            context, {texts, fakes.prompts, fakes.device, fakes.waitBox, fakes.dialogs},
            [&] { return library.Models(); }, fakes.transferParts());
        QVERIFY(window.logic().SelectRemoteModel(0x0A0B, true, false));
        window.logic().ResetDevicePages();
        QVERIFY(window.logic().SetPageFromCodeNumber(0, 0));
        window.logic().RefreshKeyGrid();
        fakes.device.open = true;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A heading that a column narrowed on this small screen cuts short
        // shows whole as its tooltip; once the window has room, every heading
        // fits its column: text and the header's margins.
        auto* table = window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
        QVERIFY(table);
        const QHeaderView* header = table->horizontalHeader();
        // The header's margin on both sides of the text. With a PM_HeaderMargin of 4, a heading
        // needs 8 pixels beyond its text width.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const auto headingFits = [&](int column) {
            const QString heading = table->model()->headerData(column, Qt::Horizontal).toString();
            return header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(heading) + margins;
        };
        // On the first, small size, a heading that does not fit must carry its whole text as its
        // tooltip.
        for (const int column : columns) {
            if (!headingFits(column))
                QCOMPARE(table->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole),
                         table->model()->headerData(column, Qt::Horizontal));
        }
        const QSize small = window.size();
        // 600 pixels more width gives every column room; processEvents lets the layout follow
        // before measuring.
        window.resize(small.width() + 600, small.height());
        QCoreApplication::processEvents();
        for (const int column : columns)
            QVERIFY2(headingFits(column),
                     qPrintable(table->model()->headerData(column, Qt::Horizontal).toString()));
        window.resize(small); // the status bar's texts on the small screen
        QCoreApplication::processEvents();

        // While the remote is programmed, the status bar says so in full;
        // after Cancel it names the page again.
        const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>();
        // The status bar holds four labels, and the third is the activity text.
        QCOMPARE(panels.size(), 4);
        QLabel* activity = panels[2];
        auto* cancel = window.transferDialog().findChild<QPushButton*>(QStringLiteral("Button1"));
        QVERIFY(cancel);
        QString shown;
        bool fits = false;
        QTimer whileOpen;
        // Runs once while the dialog is visible: it records the activity text and whether it fits
        // the label, then presses Cancel. A non-empty shown stops any further run.
        connect(&whileOpen, &QTimer::timeout, [&] {
            if (!window.transferDialog().isVisible() || !shown.isEmpty())
                return;
            shown = activity->text();
            fits = activity->contentsRect().width() >= activity->fontMetrics().horizontalAdvance(shown);
            cancel->click();
        });
        whileOpen.start(5);
        window.findChild<QAction*>(QStringLiteral("actWrite"))->trigger();
        whileOpen.stop();
        // During programming the activity label shows language text 4 in full; after Cancel it
        // returns to page 0's name.
        QCOMPARE(shown, texts.text(4));
        QVERIFY2(fits, qPrintable(shown));
        QCOMPARE(activity->text(), QString::fromStdString(codes.PageNames[0]));
    }
}

// A model name that looks like markup reads in the picture's tooltip and in
// the key name column's tooltip as the model list has it.
void MainWindowTest::modelNamesShowAsTheyStandInTheTooltips() {
    testsupport::ScopedFixtureLibrary library;
    QVERIFY(library.Loaded());
    std::vector<RemoteModel> models = library.Models();
    const auto model =
        std::find_if(models.begin(), models.end(), [](const RemoteModel& m) { return m.ModelId == 0x0A0B; });
    QVERIFY(model != models.end());
    // A name with tags and a link; both tooltips must show it as written, not as rendered markup.
    model->Name = "<b>RC</b> <a href=\"x\">y</a>";
    QTemporaryDir dir;
    // An empty temporary folder as the program folder, so the config.ini the window writes goes
    // there.
    testsupport::ScopedAppPath app(dir.path());
    UsbModelWindow usb(models);
    QVERIFY(usb.open());
    usb.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&usb.window));

    // The picture's tooltip is the model name, a comma and a space, then language text 89.
    const QString hint =
        QString::fromStdString(model->Name) + QStringLiteral(", ") + usb.fakes.texts.text(89);
    auto* picture = usb.window.findChild<RemotePictureView*>(QStringLiteral("Image1"));
    QVERIFY(picture);
    QCOMPARE(testsupport::ShownToolTip(picture, {1, 1}), hint);
    auto* table = usb.window.findChild<QTableView*>(QStringLiteral("tsGrid3"));
    QVERIFY(table && table->model()->rowCount() > 0);
    const QRect name = table->visualRect(table->model()->index(0, app::KeyTableModel::Name));
    // The name cell's tooltip is language text 37, then " of ", then the picture's tooltip.
    QCOMPARE(testsupport::ShownToolTip(table->viewport(), name.center()),
             usb.fakes.texts.text(37) + QStringLiteral(" of ") + hint);
}

// Expands to the main function, which runs every slot of MainWindowTest in declaration order.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

// A model loaded again keeps a maximised window maximised, and the key table
// and the history keep the widths the user gave them by moving the handle
// between them, also when the window grows.
void MainWindowTest::sizesTheUserChoseAreKept() {
    FixtureUsbWindow fixture;
    QVERIFY(fixture.open());
    UsbModelWindow& usb = fixture.usb;
    app::MainWindow& window = usb.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* lower = window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
    QVERIFY(lower);

    // handle(2) sits between the key table and the history. Dragging it 80 pixels left gives that
    // width to the history, which is section 2.
    QSplitterHandle* handle = lower->handle(2); // between the key table and the history
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(80, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(80, 0));
    const QList<int> chosen = lower->sizes();
    // The drag must leave the history at least 60 pixels wider than kHistoryWidth.
    QVERIFY(chosen[2] >= app::kHistoryWidth + 60);
    QVERIFY(window.logic().SelectRemoteModel(0x0A0B, true, false));
    QCoreApplication::processEvents();
    // Loading the model again must leave the split exactly as the user set it.
    QCOMPARE(lower->sizes(), chosen);
    window.resize(window.width() + 100, window.height()); // the user widens the window
    // Widening the window changes the sizes, and the history grows beyond the width chosen.
    QTRY_VERIFY(lower->sizes() != chosen);
    QVERIFY(lower->sizes()[2] > chosen[2]);

    const QSize normal = window.size();
    window.showMaximized();
    // Maximising is asynchronous, so the check polls until the window is maximised and resized.
    QTRY_VERIFY(window.isMaximized() && window.size() != normal);
    const QSize maximised = window.size();
    // Loading the model again must neither restore nor resize a maximised window.
    QVERIFY(window.logic().SelectRemoteModel(0x0A0B, true, false));
    QCoreApplication::processEvents();
    QVERIFY(window.isMaximized());
    QCOMPARE(window.size(), maximised);
}
