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

namespace {

// Answers every variable the program knows: "<name>" for texts, and a
// picture for every third key; records what was asked.
class AnsweringHost : public ReportHost {
public:
    std::map<QString, int> textRequests;
    std::map<QString, int> pictureRequests;

    QString TextValue(const QString& name) override {
        ++textRequests[name];
        return u'<' + name + u'>';
    }

    std::optional<platform::Bytes> PictureValue(const QString& name) override {
        ++pictureRequests[name];
        static const QRegularExpression key(QStringLiteral("^Deskey(\\d+)$"));
        const auto match = key.match(name);
        if (!match.hasMatch() || match.captured(1).toInt() % 3 != 0)
            return std::nullopt;
        return printtest::SolidJpeg(40, 30, QColor(40, 90, 160));
    }
};

const MemoView* FindMemo(const ReportPage& page, const QString& name) {
    for (const MemoView& memo : page.Memos)
        if (memo.Name == name)
            return &memo;
    return nullptr;
}

struct DefaultTemplate {
    const char* file;
    int devicePages;
    int keysPerPage;
};

const DefaultTemplate kTemplates[] = {{"quzPrintModel4.frf", 4, 24}, {"quzPrintModel6.frf", 10, 12}};

// The generated template filled by `host`; no page when it does not load.
ReportTemplate PrepareDefault(const DefaultTemplate& t, AnsweringHost& host) {
    const auto report = LoadTemplateFile(testsupport::BuiltAppDir() + "data/" + t.file);
    EXPECT_TRUE(report.has_value());
    return report ? PrepareReport(*report, &host) : ReportTemplate{};
}

} // namespace

TEST(DefaultTemplates, LoadAndPrepareToOnePageWithEveryValue) {
    for (const DefaultTemplate& t : kTemplates) {
        SCOPED_TRACE(t.file);
        AnsweringHost host;
        const ReportTemplate prepared = PrepareDefault(t, host);
        ASSERT_EQ(prepared.Pages.size(), 1u);
        const ReportPage& page = prepared.Pages.front();

        for (const MemoView& memo : page.Memos) {
            EXPECT_GE(memo.Left, 0) << memo.Name.toStdString();
            EXPECT_GE(memo.Top, 0) << memo.Name.toStdString();
            EXPECT_LE(memo.Left + memo.Width, page.Width) << memo.Name.toStdString();
            EXPECT_LE(memo.Top + memo.Height, page.Height) << memo.Name.toStdString();
        }
        for (const char* name : {"Company", "Address", "Contact", "QUZM"})
            EXPECT_EQ(host.textRequests[name], 1) << name;

        for (int p = 0; p < t.devicePages; ++p) {
            const MemoView* header = FindMemo(page, QStringLiteral("Header%1").arg(p));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->Lines, QStringList{QStringLiteral("<Page%1>").arg(p)});
            const MemoView* brand = FindMemo(page, QStringLiteral("Brand%1").arg(p));
            ASSERT_NE(brand, nullptr);
            EXPECT_EQ(brand->Lines,
                      QStringList{QStringLiteral("Brand: <Brand%1>   Model: <Model%1>").arg(p)});
            for (int n = 0; n < t.keysPerPage; ++n) {
                const MemoView* key = FindMemo(page, QStringLiteral("Key%1_%2").arg(p).arg(n));
                const MemoView* custom = FindMemo(page, QStringLiteral("Custom%1_%2").arg(p).arg(n));
                const MemoView* shift = FindMemo(page, QStringLiteral("Shift%1_%2").arg(p).arg(n));
                ASSERT_TRUE(key && custom && shift) << p << " " << n;
                EXPECT_EQ(key->Lines, QStringList{QStringLiteral("<Deskey%1>").arg(n)});
                EXPECT_EQ(key->Picture.IsEmpty(), n % 3 != 0) << n;
                EXPECT_EQ(custom->Lines, QStringList{QStringLiteral("<Custom%1%2>").arg(p).arg(n)});
                EXPECT_EQ(shift->Lines, QStringList{QStringLiteral("<Shift%1%2>").arg(p).arg(n)});
            }
        }
        // Each key memo asks for its picture, then for its text.
        EXPECT_EQ(host.pictureRequests[QStringLiteral("Deskey0")], t.devicePages);
        EXPECT_EQ(host.textRequests[QStringLiteral("Deskey0")], t.devicePages);
    }
}

TEST(DefaultTemplates, PreparedTemplatesExportToOnePdfPageAndAPicture) {
    QTemporaryDir dir;
    const QString pictures = qEnvironmentVariable("QUZ_SCREENSHOT_DIR");
    for (const DefaultTemplate& t : kTemplates) {
        SCOPED_TRACE(t.file);
        AnsweringHost host;
        const ReportTemplate prepared = PrepareDefault(t, host);
        ASSERT_EQ(prepared.Pages.size(), 1u);
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        ASSERT_TRUE(ExportReportPdf(prepared, pdf));
        EXPECT_EQ(printtest::PdfPageCount(pdf), 1);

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
