/*
 * Checks the translation of forms from Data/Language.sil: FormTranslationFile applies one
 * language's section to a form, and LocalizeForm, LanguageCount and FillLanguageNames do the same
 * through AppPath and CurLanguage. A section is named by a 0-based language number and the form's
 * object name. Each line of it sets a property of a widget found by object name, or of the form
 * itself. Each slot writes its own file with writeSil, builds a TestForm and compares the widgets
 * afterwards. Slots that set AppPath end with it pointing at a missing folder.
 */
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "support/ShownToolTip.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// A widget of the program's own that publishes a text, as the waveform view
// publishes its title.
class TitledView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER title)

public:
    using QWidget::QWidget;
    // Read and written through the Title property, so a line View1.Title reaches this field.
    QString title = "Old";
};

// A small form with the kinds of widgets the program's forms translate.
struct TestForm {
    QWidget form;
    QLabel* label = new QLabel("Label", &form);
    QPushButton* button = new QPushButton("Button", &form);
    QListWidget* list = new QListWidget(&form);
    QComboBox* combo = new QComboBox(&form);
    QPlainTextEdit* memo = new QPlainTextEdit(&form);
    QLineEdit* edit = new QLineEdit(&form);
    QTableWidget* grid = new QTableWidget(2, 3, &form);
    QTabWidget* tabs = new QTabWidget(&form);
    // Has no parent until addTab below makes it the second tab.
    QWidget* page = new QWidget;
    TitledView* view = new TitledView(&form);

    TestForm() {
        form.setObjectName("frmTest");
        label->setObjectName("Label1");
        button->setObjectName("Button1");
        list->setObjectName("ListBox1");
        combo->setObjectName("ComboBox1");
        memo->setObjectName("Memo1");
        edit->setObjectName("Edit1");
        grid->setObjectName("tsGrid1");
        page->setObjectName("TabSheet1");
        view->setObjectName("View1");
        // The first tab has no object name, so only the second tab's text can change.
        tabs->addTab(new QWidget, "First");
        tabs->addTab(page, "Second");
        list->addItems({"a", "b", "c", "d"});
        // The current row, the combo index, the edit's font size and the bold header font are set
        // so the tests can see what translation keeps.
        list->setCurrentRow(2);
        combo->addItems({"x", "y"});
        combo->setCurrentIndex(1);
        memo->setPlainText("old");
        QFont big = edit->font();
        big.setPointSize(20);
        edit->setFont(big);
        QFont headerFont = grid->horizontalHeader()->font();
        headerFont.setBold(true);
        grid->horizontalHeader()->setFont(headerFont);
        grid->setHorizontalHeaderLabels({"A", "B", "C"});
    }
};

class LocalizeFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A UTF-8 byte-order mark precedes the body; the QFile closes when it goes out of scope,
    // before the file is read. A failed open ends only this helper, not the slot.
    void writeSil(const QByteArray& body) {
        QDir().mkpath(dir_.filePath("Data"));
        QFile file(dir_.filePath("Data/Language.sil"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF" + body);
    }

    // Ends in a slash, the form AppPath takes here.
    QString appPath() const { return dir_.path() + "/"; }

private slots:
    void appliesTextsListsAndGridHeadings() {
        // Keys match in any letter case, as button1.caption shows. Column headings count from 1:
        // COL[2] sets the second of three headings, while COL[0] and COL[4], outside the grid,
        // change nothing. Edit1.Left=abc leaves the edit where it was, and Label1.objectName
        // leaves the name as it is.
        writeSil("[0_frmTest]\r\n"
                 "Caption=Test form\r\n"
                 "Label1.Caption=Hello\r\n"
                 "button1.caption=Go\r\n"
                 "Button1.Hint=Press it\r\n"
                 "ListBox1.Items=one,two,three\r\n"
                 "ComboBox1.Items=only\r\n"
                 "Memo1.Lines=line a,line b\r\n"
                 "Memo1.Text=\r\n"
                 "Edit1.Text=typed\r\n"
                 "TabSheet1.Caption=Page two\r\n"
                 "tsGrid1.COL[2].Heading=Second\r\n"
                 "tsGrid1.COL[4].Heading=None\r\n"
                 "tsGrid1.COL[0].Heading=None\r\n"
                 "NoSuchWidget.Caption=Ignored\r\n"
                 "Label1.Color=255\r\n"
                 "Width=321\r\n"
                 "Edit1.Left=abc\r\n"
                 "View1.Title=Shown\r\n"
                 "Label1.objectName=Renamed\r\n"
                 "[1_frmTest]\r\n"
                 "Label1.Caption=Hallo\r\n");
        TestForm f;
        const QPoint editPos = f.edit->pos();
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);

        QCOMPARE(f.form.windowTitle(), QString("Test form"));
        QCOMPARE(f.label->text(), QString("Hello"));
        QCOMPARE(f.button->text(), QString("Go"));
        QCOMPARE(f.button->toolTip(), QString("Press it"));
        QCOMPARE(f.list->count(), 3);
        QCOMPARE(f.list->item(2)->text(), QString("three"));
        QCOMPARE(f.list->currentRow(), 2); // the position survives the new texts
        QCOMPARE(f.combo->count(), 1);
        QCOMPARE(f.combo->currentIndex(), -1);                      // the old position is gone
        QCOMPARE(f.memo->toPlainText(), QString("line a\nline b")); // the empty Text line is skipped
        QCOMPARE(f.edit->text(), QString("typed"));
        QCOMPARE(f.edit->pos(), editPos);
        QCOMPARE(f.tabs->tabText(1), QString("Page two"));
        QCOMPARE(f.tabs->tabText(0), QString("First"));
        QCOMPARE(f.grid->horizontalHeaderItem(1)->text(), QString("Second"));
        QCOMPARE(f.grid->horizontalHeaderItem(0)->text(), QString("A"));
        QCOMPARE(f.grid->horizontalHeaderItem(2)->text(), QString("C"));
        // Width has no widget prefix, so it sets the form's own width.
        QCOMPARE(f.form.width(), 321);
        QCOMPARE(f.view->title, QString("Shown"));
        QCOMPARE(f.label->objectName(), QString("Label1")); // Qt's own properties are no texts
    }

    // A hint with markup in it, on a widget or on an action its button shows,
    // reads in the tooltip as the language file has it; a plain hint is set
    // as it is.
    void hintsShowAsTheLanguageFileHasThem() {
        const QString link = QStringLiteral("Open <a href=\"x\">y</a> now");
        // The double space and the tab must reach the tooltip as written.
        const QString bold = QStringLiteral("<b>Go</b>  on\tand on");
        writeSil("[0_frmTest]\r\n"
                 "Button1.Hint=" +
                 link.toUtf8() +
                 "\r\n"
                 "actGo.Hint=" +
                 bold.toUtf8() +
                 "\r\n"
                 "Label1.Hint=Press <it>\r\n");
        TestForm f;
        auto* go = new QAction("Go", &f.form);
        go->setObjectName("actGo");
        auto* goButton = new QToolButton(&f.form);
        goButton->setDefaultAction(go);
        // The form is shown and exposed before the hints are read back through ShownToolTip.
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);

        QCOMPARE(testsupport::ShownToolTip(f.button, {2, 2}), link);
        // The hint set on the action reaches the tool button that shows the action.
        QCOMPARE(testsupport::ShownToolTip(goButton, {2, 2}), bold);
        QCOMPARE(f.label->toolTip(), QString("Press <it>")); // no markup to Qt
        QCOMPARE(testsupport::ShownToolTip(f.label, {2, 2}), QString("Press <it>"));
    }

    void appliesOtherLanguagesOnceEach() {
        writeSil("[0_frmTest]\r\nLabel1.Caption=Hello\r\n[1_frmTest]\r\nLabel1.Caption=Hallo\r\n");
        TestForm f;
        FormTranslationFile lang(&f.form, appPath());
        lang.SetLanguage(1);
        QCOMPARE(f.label->text(), QString("Hallo"));
        f.label->setText("changed");
        lang.SetLanguage(1); // the same language is not applied again
        QCOMPARE(f.label->text(), QString("changed"));
        // A different language is applied again and puts language 0's text over the manual change.
        lang.SetLanguage(0);
        QCOMPARE(f.label->text(), QString("Hello"));
    }

    void fontNameReachesEveryWidgetAndSizeOnlyTheForm() {
        writeSil("[0_frmTest]\r\nfont.name=DejaVu Serif\r\nFONT.Size=15\r\n");
        TestForm f;
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);

        // Both name and size reach the form; below, only the name reaches the child widgets and
        // both grid headers.
        QCOMPARE(f.form.font().family(), QString("DejaVu Serif"));
        QCOMPARE(f.form.font().pointSize(), 15);
        for (QWidget* w : {static_cast<QWidget*>(f.label), static_cast<QWidget*>(f.edit),
                           static_cast<QWidget*>(f.grid->horizontalHeader()),
                           static_cast<QWidget*>(f.grid->verticalHeader())})
            QCOMPARE(w->font().family(), QString("DejaVu Serif"));
        QVERIFY(f.grid->horizontalHeader()->font().bold()); // the rest of a widget's own font stays
        QCOMPARE(f.edit->font().pointSize(), 20);
    }

    void programWideRoutinesUseTheApplicationFolderAndCurrentLanguage() {
        // Language names_1 holds the names in language 1's own words. With CurLanguage 2, it and
        // section 1_frmTest are used, so CurLanguage counts from 1 and the sections from 0.
        writeSil("[Language names]\r\nLanguage_1=English\r\nLanguage_2=Chinese\r\n"
                 "[Language names_1]\r\nLanguage_1=Englisch\r\nLanguage_2=Chinesisch\r\n"
                 "[0_frmTest]\r\nLabel1.Caption=Hello\r\n[1_frmTest]\r\nLabel1.Caption=Hallo\r\n");
        AppPath = appPath();
        CurLanguage = 2;
        TestForm f;
        LocalizeForm(&f.form);
        QCOMPARE(f.label->text(), QString("Hallo"));
        QCOMPARE(LanguageCount(), 2);
        // The stale entry shows that FillLanguageNames replaces the list rather than appending to
        // it.
        QStringList names{"stale"};
        FillLanguageNames(names);
        QCOMPARE(names, QStringList({"Englisch", "Chinesisch"}));
        CurLanguage = 1;
        // With no language file under the new folder, the count is 0 and the names list is
        // emptied.
        AppPath = dir_.filePath("nowhere") + "/";
        QCOMPARE(LanguageCount(), 0);
        FillLanguageNames(names);
        QVERIFY(names.isEmpty());
    }

    void tabBarTakesItsTabsInOrder() {
        // TabBar1 has three tabs and TabBar2 none; each list sets its bar to the list's own
        // length.
        writeSil("[0_frmTest]\r\nTabBar1.Tabs=One,Two\r\nTabBar2.Tabs=Alone\r\n");
        TestForm f;
        auto* bar = new QTabBar(&f.form);
        bar->setObjectName("TabBar1");
        for (const char* tab : {"a", "b", "c"})
            bar->addTab(tab);
        // Index 1 still lies within two tabs, so it is expected to stay.
        bar->setCurrentIndex(1);
        auto* grown = new QTabBar(&f.form);
        grown->setObjectName("TabBar2");
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);
        QCOMPARE(bar->count(), 2);
        QCOMPARE(bar->tabText(0), QString("One"));
        QCOMPARE(bar->tabText(1), QString("Two"));
        QCOMPARE(bar->currentIndex(), 1);
        QCOMPARE(grown->count(), 1);
        QCOMPARE(grown->tabText(0), QString("Alone"));
    }

    // A form shown inside another (a search embedded in a panel) and a panel of
    // another form docked into it keep their widgets: names they share with the
    // outer form are not the outer form's. The docked panel takes its own form's
    // section wherever it is.
    void formsInsideFormsKeepTheirWidgets() {
        writeSil("[Language names]\r\nLanguage_1=English\r\n"
                 "[0_frmTest]\r\nLabel1.Caption=Outer\r\nLabel2.Caption=Outer\r\n"
                 "[0_frmInner]\r\nLabel1.Caption=Inner\r\n"
                 "[0_frmDocked]\r\nLabel2.Caption=Docked\r\n");
        AppPath = appPath();
        CurLanguage = 1;
        auto* inner = new QWidget;
        inner->setObjectName("frmInner");
        auto* innerLabel = new QLabel("inner", inner);
        innerLabel->setObjectName("Label1");
        auto* docked = new QWidget;
        docked->setObjectName("pnlDocked");
        auto* dockedLabel = new QLabel("docked", docked);
        dockedLabel->setObjectName("Label2");
        // Ties the panel, whose own name is pnlDocked, to the frmDocked section wherever it is
        // placed.
        SetFormOfPart(docked, "frmDocked");
        // Alone, inner is a form and takes its own section.
        LocalizeForm(inner);
        QCOMPARE(innerLabel->text(), QString("Inner"));

        TestForm f;
        auto* place = new QWidget(&f.form); // created first: found first by a plain search
        inner->setParent(place);
        docked->setParent(place);
        // Reparenting moves the outer Label1 after place among the form's children, so a plain
        // search by name would reach inner's Label1 first.
        f.label->setParent(nullptr);
        f.label->setParent(&f.form);
        // Reset so that any change made by the outer form's section would show.
        innerLabel->setText("inner");
        LocalizeForm(&f.form);
        QCOMPARE(f.label->text(), QString("Outer"));
        QCOMPARE(innerLabel->text(), QString("inner"));
        // The docked panel's Label2 also ignores the outer section's Label2 line.
        QCOMPARE(dockedLabel->text(), QString("docked"));
        // Localizing the panel itself uses frmDocked's section.
        LocalizeForm(docked);
        QCOMPARE(dockedLabel->text(), QString("Docked"));
        AppPath = dir_.filePath("nowhere") + "/";
    }

    // Windows share the parsed file; one whose text changed since is read again,
    // also at the same size and within the same moment.
    void changedFileIsReadAgain() {
        writeSil("[0_frmTest]\r\nLabel1.Caption=Before\r\n");
        TestForm f;
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);
        QCOMPARE(f.label->text(), QString("Before"));
        // After! has as many bytes as Before, so only the content tells the two files apart.
        writeSil("[0_frmTest]\r\nLabel1.Caption=After!\r\n");
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);
        QCOMPARE(f.label->text(), QString("After!"));
    }

    void missingFileOrSectionLeavesTheFormAlone() {
        TestForm f;
        // There is no file in that folder, and the form is left as built.
        FormTranslationFile(&f.form, dir_.filePath("nowhere") + "/").SetLanguage(0);
        // The file now exists but has no section for frmTest.
        writeSil("[0_otherForm]\r\nCaption=Other\r\n");
        FormTranslationFile(&f.form, appPath()).SetLanguage(0);
        QCOMPARE(f.form.windowTitle(), QString());
        QCOMPARE(f.label->text(), QString("Label"));
    }
};

QTEST_MAIN(LocalizeFormTest)
#include "LocalizeFormTest.moc"
