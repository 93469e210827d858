// The default print templates that the build generates into the data folder.

#include "PdfPages.h"
#include "PictureFixtures.h"
#include "printbridge/PageRenderer.h"
#include "printbridge/ReportPreparation.h"
#include "printbridge/ReportPrinting.h"
#include "printbridge/TemplateFile.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Answers every variable the program knows: "<name>" for texts, and a
// picture for every third key; records what was asked.
class AnsweringHost : public ReportHost {
public:
    // Counts requests per name, so tests can check that a variable is asked once per report or
    // once per device page.
    std::map<QString, int> textRequests;
    std::map<QString, int> pictureRequests;

    QString TextValue(const QString& name) override {
        ++textRequests[name];
        // Echoes the name in angle brackets, so a memo's lines show which variable filled them,
        // for example "<Page2>".
        return u'<' + name + u'>';
    }

    std::optional<platform::Bytes> PictureValue(const QString& name) override {
        ++pictureRequests[name];
        static const QRegularExpression key(QStringLiteral("^Deskey(\\d+)$"));
        const auto match = key.match(name);
        // Only Deskey followed by a multiple of 3 gets a picture: Deskey0 and Deskey3 do, while
        // Deskey1 and Company do not.
        if (!match.hasMatch() || match.captured(1).toInt() % 3 != 0)
            return std::nullopt;
        return printtest::SolidJpeg(40, 30, QColor(40, 90, 160));
    }
};

// Returns the first memo with this name, or null; the pointer stays valid only as long as the
// page.
const MemoView* FindMemo(const ReportPage& page, const QString& name) {
    for (const MemoView& memo : page.Memos)
        if (memo.Name == name)
            return &memo;
    return nullptr;
}

struct DefaultTemplate {
    const char* file;
    // devicePages is how many device pages the template lays out, and sheets is how many printed
    // sheets remain when none is left out.
    int devicePages;
    int sheets; // with every page coded
};

// Every key of the largest default model (43) fits into a section's cells.
constexpr int kKeyCells = 48;
constexpr int kLargestModelKeys = 43;

// The four-page template prints on one sheet, and the ten-page one on three, when every page is
// coded.
const DefaultTemplate kTemplates[] = {{"quzPrintModel4.frf", 4, 1}, {"quzPrintModel6.frf", 10, 3}};

ReportTemplate LoadDefault(const DefaultTemplate& t) {
    const auto report = LoadTemplateFile(testsupport::BuiltAppDir() + "data/" + t.file);
    // EXPECT rather than ASSERT, because the helper returns a value; a file that does not load
    // gives an empty template, and the callers' sheet-count checks then fail.
    EXPECT_TRUE(report.has_value());
    return report.value_or(ReportTemplate{});
}

// The generated template filled by `host`; no page when it does not load.
ReportTemplate PrepareDefault(const DefaultTemplate& t, ReportHost& host) {
    return PrepareReport(LoadDefault(t), &host);
}

QRect RectOf(const MemoView& memo) {
    return QRect(memo.Left, memo.Top, memo.Width, memo.Height);
}

// Searches every sheet, since a device page's memos may sit on any sheet after preparation.
const MemoView* FindMemoOnPages(const ReportTemplate& report, const QString& name) {
    for (const ReportPage& page : report.Pages)
        if (const MemoView* memo = FindMemo(page, name))
            return memo;
    return nullptr;
}

// Answers as a program does for a model of `pages` pages and `keys` keys whose
// pages in `coded` hold codes: labels only on coded pages.
class ModelHost : public ReportHost {
public:
    ModelHost(int pages, int keys, std::set<int> coded)
        : pages_(pages), keys_(keys), coded_(std::move(coded)) {}

    QString TextValue(const QString& name) override {
        // Splits a name into its word and trailing digits; for Custom and Shift the digits are the
        // page and then the key, so Custom312 is page 3, key 12.
        static const QRegularExpression pattern(QStringLiteral("^(Deskey|Custom|Shift|Page)(\\d*)$"));
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            return name == u"QUZM" ? QStringLiteral("URC-Test") : QString();
        const QString word = match.captured(1), digits = match.captured(2);
        if (word == u"Deskey")
            return digits.toInt() < keys_ ? QStringLiteral("K") + digits : QString();
        if (word == u"Page")
            return digits.toInt() < pages_ ? QStringLiteral("P") + digits : QString();
        // The first digit is taken as the page, which covers pages 0 to 9, and the remaining
        // digits as the key.
        const int page = digits.left(1).toInt(), key = digits.mid(1).toInt();
        // Only Custom names are ever answered, and Shift always answers empty. With 3 pages, 26
        // keys and pages {0, 2} coded, Custom225 gives L2_25, while Custom126 (page not coded) and
        // Custom026 (key 26 not below 26) give nothing.
        const bool labelled = word == u"Custom" && page < pages_ && coded_.count(page) && key < keys_;
        return labelled ? QStringLiteral("L%1_%2").arg(page).arg(key) : QString();
    }
    std::optional<platform::Bytes> PictureValue(const QString&) override { return std::nullopt; }

private:
    int pages_;
    int keys_;
    std::set<int> coded_;
};

} // namespace

TEST(DefaultTemplates, EveryKeyOfEveryPageHasItsCellInsideItsSection) {
    // Fails the build if the largest model ever has more keys than a section has cells.
    static_assert(kKeyCells >= kLargestModelKeys);
    for (const DefaultTemplate& t : kTemplates) {
        SCOPED_TRACE(t.file);
        AnsweringHost host;
        const ReportTemplate prepared = PrepareDefault(t, host);
        // With every variable answered nothing is left out, so the sheet count is the template's
        // full one.
        ASSERT_EQ(int(prepared.Pages.size()), t.sheets);
        // Every memo must lie wholly within the bounds of its sheet.
        for (const ReportPage& page : prepared.Pages)
            for (const MemoView& memo : page.Memos)
                EXPECT_TRUE(QRect(0, 0, page.Width, page.Height).contains(RectOf(memo)))
                    << memo.Name.toStdString();
        // The heading variables are requested once per report, not once per sheet or device page.
        for (const char* name : {"Company", "Address", "Contact"})
            EXPECT_EQ(host.textRequests[name], 1) << name;

        for (int p = 0; p < t.devicePages; ++p) {
            const MemoView* section = FindMemoOnPages(prepared, QStringLiteral("Section%1").arg(p));
            const MemoView* header = FindMemoOnPages(prepared, QStringLiteral("Header%1").arg(p));
            const MemoView* brand = FindMemoOnPages(prepared, QStringLiteral("Brand%1").arg(p));
            ASSERT_TRUE(section && header && brand) << p;
            EXPECT_EQ(header->Lines, QStringList{QStringLiteral("<Page%1>").arg(p)});
            EXPECT_EQ(brand->Lines,
                      QStringList{QStringLiteral("Brand: <Brand%1>   Model: <Model%1>").arg(p)});
            EXPECT_FALSE(RectOf(*header).intersects(RectOf(*brand))) << p; // their texts never overlap
            for (int n = 0; n < kKeyCells; ++n) {
                const MemoView* cell = FindMemoOnPages(prepared, QStringLiteral("Cell%1_%2").arg(p).arg(n));
                const MemoView* key = FindMemoOnPages(prepared, QStringLiteral("Key%1_%2").arg(p).arg(n));
                const MemoView* custom =
                    FindMemoOnPages(prepared, QStringLiteral("Custom%1_%2").arg(p).arg(n));
                const MemoView* shift = FindMemoOnPages(prepared, QStringLiteral("Shift%1_%2").arg(p).arg(n));
                ASSERT_TRUE(cell && key && custom && shift) << p << " " << n;
                EXPECT_TRUE(RectOf(*section).contains(RectOf(*cell)));
                for (const MemoView* inner : {key, custom, shift})
                    EXPECT_TRUE(RectOf(*cell).contains(RectOf(*inner))) << inner->Name.toStdString();
                EXPECT_EQ(key->Lines, QStringList{QStringLiteral("<Deskey%1>").arg(n)});
                // Keys numbered by a multiple of 3 get AnsweringHost's picture, and the others
                // keep an empty one.
                EXPECT_EQ(key->Picture.IsEmpty(), n % 3 != 0) << n;
                EXPECT_EQ(custom->Lines, QStringList{QStringLiteral("<Custom%1%2>").arg(p).arg(n)});
                EXPECT_EQ(shift->Lines, QStringList{QStringLiteral("<Shift%1%2>").arg(p).arg(n)});
            }
        }
        // Each key memo asks for its picture, then for its text.
        EXPECT_EQ(host.pictureRequests[QStringLiteral("Deskey0")], t.devicePages);
    }
}

// Sections of pages the model does not have, or without codes, and cells of
// keys it does not have are left out, and a sheet with no section left.
TEST(DefaultTemplates, LeaveOutWhatTheModelDoesNotHave) {
    struct Case {
        // A reference into kTemplates, which outlives the case table.
        const DefaultTemplate& t;
        int pages;
        int keys;
        std::set<int> coded;
        int sheets;
    };
    const Case cases[] = {
        {kTemplates[0], 4, 43, {0, 1, 2, 3}, 1},
        {kTemplates[0], 3, 26, {0, 2}, 1},
        {kTemplates[1], 6, 43, {0, 1, 2, 3, 4, 5}, 2},
        {kTemplates[1], 8, 43, {0, 7}, 2},
        {kTemplates[1], 5, 38, {0, 1, 2}, 1},
        {kTemplates[1], 10, 43, {9}, 2}, // the first sheet keeps its title
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t.file) + " pages " + std::to_string(c.pages));
        ModelHost host(c.pages, c.keys, c.coded);
        const ReportTemplate prepared = PrepareDefault(c.t, host);
        EXPECT_EQ(int(prepared.Pages.size()), c.sheets);
        for (int p = 0; p < c.t.devicePages; ++p) {
            // Every coded page in these cases is below the model's page count, so coding alone
            // decides whether a page's section parts survive.
            const bool shown = c.coded.count(p) > 0;
            for (const char* part : {"Section%1", "Header%1", "Brand%1", "HeaderBar%1"})
                EXPECT_EQ(FindMemoOnPages(prepared, QString::fromLatin1(part).arg(p)) != nullptr, shown) << p;
            // Cells survive only on shown pages and only for keys below the model's key count;
            // ASSERT stops at the first mismatch, so one wrong section does not flood the output.
            for (int n = 0; n < kKeyCells; ++n)
                for (const char* part : {"Cell%1_%2", "Key%1_%2", "Custom%1_%2", "Shift%1_%2"})
                    ASSERT_EQ(FindMemoOnPages(prepared, QString::fromLatin1(part).arg(p).arg(n)) != nullptr,
                              shown && n < c.keys)
                        << part << " " << p << " " << n;
        }
    }
}

TEST(DefaultTemplates, PreparedTemplatesExportToPdfPagesAndAPicture) {
    QTemporaryDir dir;
    // When this variable names a folder, the first sheet of each template is also saved there as a
    // PNG.
    const QString pictures = qEnvironmentVariable("QUZ_SCREENSHOT_DIR");
    for (const DefaultTemplate& t : kTemplates) {
        SCOPED_TRACE(t.file);
        AnsweringHost host;
        const ReportTemplate prepared = PrepareDefault(t, host);
        ASSERT_EQ(int(prepared.Pages.size()), t.sheets);
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        ASSERT_TRUE(ExportReportPdf(prepared, pdf));
        EXPECT_EQ(printtest::PdfPageCount(pdf), t.sheets);

        // At scale 1 each page unit is one pixel, so the image size equals the page's width and
        // height.
        const QImage image = RenderPageImage(prepared.Pages.front(), 1.0);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(prepared.Pages.front().Width, prepared.Pages.front().Height));
        if (!pictures.isEmpty()) {
            const QString name =
                QString::fromLatin1(t.file).replace(QStringLiteral(".frf"), QStringLiteral(".png"));
            EXPECT_TRUE(image.save(QDir(pictures).filePath(name)));
        }
    }
}
