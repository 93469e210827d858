/*
 * Checks the XML template file. Writing and then reading gives an equal template, and writing that
 * again gives the same bytes. Unknown elements and attributes are passed over, and missing
 * attributes keep their defaults. Malformed or out-of-range values, bad pictures and oversized
 * files are refused with an error message. SampleTemplate and the small XML builders below supply
 * the inputs.
 */
#include "printbridge/TemplateFile.h"
#include "PictureFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every field away from its default, texts that XML must escape, and a JPEG.
ReportTemplate SampleTemplate() {
    MemoView title;
    // The name mixes markup characters, quotes, a tab, CR and LF, all of which must survive as
    // attribute text.
    title.Name = QStringLiteral("Title <&> \"1\"\t\r\n");
    title.Left = -3;
    title.Top = 12;
    title.Width = 300;
    title.Height = 40;
    // The lines include an empty one, leading, trailing and doubled blanks, non-Latin text, a
    // "]]>" sequence and every kind of line break, so the reader must neither trim nor normalise
    // them.
    title.Lines = {QStringLiteral("[QUZM]"), QString(), QStringLiteral("  two  spaces\tand tab "),
                   QStringLiteral("遥控器 <b>&amp;</b> ]]>"), QStringLiteral("cr\rcrlf\r\nlf\n")};
    title.Font = {QStringLiteral("DejaVu Sans"), 12.5, true, false, true, QColor(0x12, 0x34, 0x56)};
    title.HAlign = HorizontalAlign::Right;
    title.VAlign = VerticalAlign::Bottom;
    title.Frame = {kFrameLeft | kFrameBottom, 0.75, QColor(0xAB, 0xCD, 0xEF)};
    title.Fill = QColor(0xFE, 0xDC, 0xBA);
    // The flags must come back equal even with their top bit set.
    title.Flags = 0x80000005;
    title.PrintIf = QStringLiteral("[Custom01][Shift01] & <more>");

    MemoView key;
    key.Name = QStringLiteral("Key1");
    key.Width = 50;
    key.Height = 60;
    key.Lines = {QStringLiteral("[Deskey1]")};
    key.Picture = MakeMemoPicture(PictureKind::Jpeg, printtest::SolidJpeg(16, 8, Qt::red)).value();
    key.Picture.StoredByte = 1;

    MemoView onlyStoredByte;
    // An empty picture that still carries a stored byte must keep that byte through the file.
    onlyStoredByte.Picture.StoredByte = 200;

    ReportPage first;
    first.Memos = {title, key, onlyStoredByte};
    // The second line is left at its defaults.
    first.Lines = {{1, 2, 3, 4, 2.5, QColor(0, 128, 0)}, {}};
    ReportPage second;
    second.PrintIf = QStringLiteral("[Page4]");
    second.Width = 1123;
    second.Height = 794;
    return {{first, second, ReportPage{}}};
}

TEST(TemplateFile, WrittenTemplateReadsBackEqual) {
    const ReportTemplate sample = SampleTemplate();
    const QByteArray text = WriteTemplate(sample);
    QString error;
    const auto read = ReadTemplate(text, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, sample);
    EXPECT_EQ(read->Pages[0].Memos[1].Picture.Image.size(), QSize(16, 8));
    // Writing the read template again must give the very same bytes, so writing is repeatable.
    EXPECT_EQ(WriteTemplate(*read), text);
}

// A text with characters XML cannot hold still gives a readable file.
TEST(TemplateFile, LeavesOutCharactersXmlCannotCarry) {
    MemoView memo;
    memo.Name = QStringLiteral("n\x01\x1F");
    // The literal is split after "\x01" because a hex escape takes every hex digit after it, and
    // "b" would otherwise join the escape.
    memo.Lines = {QString::fromStdU16String(u"a\x01"
                                            u"b\x1B[0mc\uFFFFd\x7F")};
    const auto read = ReadTemplate(WriteTemplate(ReportTemplate{{ReportPage{100, 100, {memo}, {}, {}}}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Pages[0].Memos[0].Name, QStringLiteral("n"));
    // Characters below 0x20 and U+FFFF are dropped, while 0x7F stays. The rest of the text, "[0m"
    // included, is kept in order.
    EXPECT_EQ(read->Pages[0].Memos[0].Lines, QStringList{QStringLiteral("ab[0mcd\x7F")});
}

TEST(TemplateFile, FileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quzPrintModel4.frf"));
    ASSERT_TRUE(SaveTemplateFile(path, SampleTemplate()));
    const auto read = LoadTemplateFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, SampleTemplate());
    EXPECT_FALSE(LoadTemplateFile(dir.filePath(QStringLiteral("missing.frf"))));
}

// The stored form as a hand-written file gives it, with elements and
// attributes of a later version among the known ones.
TEST(TemplateFile, ReadsTheStoredFormAndPassesOverUnknownParts) {
    // The unknown parts are the header element, the ellipse and shadow elements, the em inside a
    // text, and the author, orientation, rotate, weight and line style attributes. The text around
    // em is joined to "second". The picture, spread over lines with blanks, must read as an empty
    // picture, since the expected view has none.
    const QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?>
<QuzReportTemplate version="3" author="someone">
 <header><page width="5"/></header>
 <page width="800" height="600" orientation="landscape">
  <memo name="M" left="10" top="20" width="30" height="40" halign="centre" valign="centre" flags="0" rotate="90">
   <font family="Serif" size="8.5" style="italic bold" color="#FF0000" weight="700"/>
   <frame sides="top right" width="2" color="#00ff00"/>
   <fill color="#0000FF"/>
   <shadow depth="3"/>
   <text>[Page0]</text>
   <text>sec<em>ignored</em>ond</text>
   <picture>
     AAAG
     AAAA
   </picture>
  </memo>
  <ellipse x="1"/>
  <line x1="0" y1="5" x2="100" y2="5" width="0.5" color="#808080" style="dash"/>
 </page>
</QuzReportTemplate>
)";
    QString error;
    const auto read = ReadTemplate(text, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->Pages.size(), 1u);
    const ReportPage& page = read->Pages[0];
    EXPECT_EQ(page.Width, 800);
    EXPECT_EQ(page.Height, 600);
    ASSERT_EQ(page.Memos.size(), 1u);
    MemoView expected;
    expected.Name = QStringLiteral("M");
    expected.Left = 10;
    expected.Top = 20;
    expected.Width = 30;
    expected.Height = 40;
    expected.HAlign = HorizontalAlign::Centre;
    expected.VAlign = VerticalAlign::Centre;
    expected.Flags = 0;
    expected.Font = {QStringLiteral("Serif"), 8.5, true, true, false, QColor(255, 0, 0)};
    expected.Frame = {kFrameTop | kFrameRight, 2, QColor(0, 255, 0)};
    expected.Fill = QColor(0, 0, 255);
    expected.Lines = {QStringLiteral("[Page0]"), QStringLiteral("second")};
    EXPECT_EQ(page.Memos[0], expected);
    // The line colour "#808080" reads as 128 for each component.
    EXPECT_EQ(page.Lines, (std::vector<LineShape>{{0, 5, 100, 5, 0.5, QColor(128, 128, 128)}}));
}

TEST(TemplateFile, MissingAttributesKeepTheirDefaults) {
    const auto read =
        ReadTemplate(R"(<QuzReportTemplate version="1"><page><memo/><line/></page></QuzReportTemplate>)");
    ASSERT_TRUE(read);
    const ReportPage expected{kDefaultPageWidth, kDefaultPageHeight, {MemoView{}}, {LineShape{}}, {}};
    EXPECT_EQ(read->Pages, std::vector<ReportPage>{expected});
    // A default memo has the centre-picture flag set.
    EXPECT_EQ(read->Pages[0].Memos[0].Flags & kMemoCentrePicture, kMemoCentrePicture);
}

// Attributes go straight after "<memo ", so an empty set gives "<memo >", which is still
// well-formed.
QByteArray WithMemo(const QByteArray& memoContent, const QByteArray& memoAttributes = {}) {
    return R"(<QuzReportTemplate version="1"><page><memo )" + memoAttributes + ">" + memoContent +
           "</memo></page></QuzReportTemplate>";
}

QByteArray PictureElement(const platform::Bytes& block) {
    const QByteArray raw(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    // Wraps the raw block bytes as base64, so a test can put any block, valid or not, into a memo.
    return "<picture>" + raw.toBase64() + "</picture>";
}

TEST(TemplateFile, RefusesWhatIsNotAReadableTemplate) {
    // The 16 raw bytes are given with their length, because the embedded zero bytes would
    // otherwise end the literal.
    const QByteArray binaryTemplate("\x17\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\xff\xff\x01\x00", 16);
    // The end field says 0x60, which is 96 bytes, but the block is only 8 bytes long.
    platform::Bytes farEnd{0x04, 0x00, 0x60, 0x00, 0x00, 0x00, 0xFF, 0xD8};
    struct Case {
        const char* what;
        QByteArray text;
    };
    // Numbers are read strictly: a leading blank, a trailing letter, a value past the int range, a
    // negative value or a zero size each fail. Colours need "#" and six hex digits.
    const Case cases[] = {
        {"empty file", ""},
        {"binary template", binaryTemplate},
        {"other root", R"(<Report version="1"><page/></Report>)"},
        {"no version", R"(<QuzReportTemplate><page/></QuzReportTemplate>)"},
        {"version not a number", R"(<QuzReportTemplate version="one"/>)"},
        {"version zero", R"(<QuzReportTemplate version="0"/>)"},
        {"cut short", R"(<QuzReportTemplate version="1"><page><memo name="a">)"},
        {"junk after the root", R"(<QuzReportTemplate version="1"/><more/>)"},
        {"page width not a number",
         R"(<QuzReportTemplate version="1"><page width="7x"/></QuzReportTemplate>)"},
        {"page width zero", R"(<QuzReportTemplate version="1"><page width="0"/></QuzReportTemplate>)"},
        {"line width negative",
         R"(<QuzReportTemplate version="1"><page><line width="-1"/></page></QuzReportTemplate>)"},
        {"memo left with blanks", WithMemo("", R"(left=" 5")")},
        {"memo width negative", WithMemo("", R"(width="-5")")},
        {"memo top far out", WithMemo("", R"(top="99999999999")")},
        {"flags negative", WithMemo("", R"(flags="-2")")},
        {"unknown alignment", WithMemo("", R"(halign="middle")")},
        {"colour without hash", WithMemo(R"(<fill color="FF0000"/>)")},
        {"colour with sign", WithMemo(R"(<fill color="#+F0000"/>)")},
        {"colour too short", WithMemo(R"(<font color="#FFF"/>)")},
        {"font size not a number", WithMemo(R"(<font size="ten"/>)")},
        {"font size zero", WithMemo(R"(<font size="0"/>)")},
        {"unknown font style", WithMemo(R"(<font style="bold wavy"/>)")},
        {"unknown frame side", WithMemo(R"(<frame sides="left middle"/>)")},
        {"bad base64", WithMemo("<picture>AAAG*AAA</picture>")},
        {"empty picture", WithMemo("<picture></picture>")},
        {"picture end beyond the data", WithMemo(PictureElement(farEnd))},
        {"picture JPEG that does not decode",
         WithMemo(PictureElement({0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFF, 0xD8}))},
    };
    // Every refusal must also leave an error message.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ReadTemplate(c.text, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(TemplateFile, RefusesAFileAboveTheSizeCap) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.frf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is one byte larger than kMaxTemplateFileSize, and loading it must fail and say why.
    ASSERT_TRUE(file.resize(kMaxTemplateFileSize + 1));
    file.close();
    QString error;
    EXPECT_FALSE(LoadTemplateFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
