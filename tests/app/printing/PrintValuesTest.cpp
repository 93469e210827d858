// The answers of the key sheet, asked for as the print module asks: through the
// callback the program hands it, into blocks of the module's sizes.

#include "app/printing/PrintValues.h"
#include "app/printing/ModulePrintBridge.h"
#include "platform/TextCodec.h"
#include "printbridge/PrintCallback.h"
#include "support/CodeSets.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using app::PrintValueResolver;

// A 14-key model with a shift layer and three pages; key 3 is hidden. Entry n
// of page p is labelled "P<p>K<n>", its shift entry "P<p>S<n>".
CodeSet ShiftModel() {
    CodeSet codes = testsupport::CodeSetWithKeys(14, true);
    codes.KeyList[3].Visible = false;
    codes.PageCount = 3;
    const char* names[] = {"TV", "DVD", "SAT"};
    for (int p = 0; p < 3; ++p) {
        codes.PageNames[std::size_t(p)] = names[p];
        codes.PageBrand[std::size_t(p)] = "Brand" + std::to_string(p);
        codes.PageModel[std::size_t(p)] = "Model" + std::to_string(p);
        auto& keys = codes.Keys[std::size_t(p)];
        keys.resize(28);
        for (int n = 0; n < 14; ++n) {
            keys[std::size_t(n)].Caption = "P" + std::to_string(p) + "K" + std::to_string(n);
            keys[std::size_t(14 + n)].Caption = "P" + std::to_string(p) + "S" + std::to_string(n);
        }
    }
    return codes;
}

// A split model of 8 keys split at 4: page 1 keeps keys 4..7 in its entries 0..3.
CodeSet SplitModel() {
    CodeSet codes = testsupport::CodeSetWithKeys(8, false);
    codes.SplitCount = 4;
    codes.PageCount = 2;
    for (int p = 0; p < 2; ++p) {
        codes.Keys[std::size_t(p)].resize(8);
        for (int n = 0; n < 8; ++n)
            codes.Keys[std::size_t(p)][std::size_t(n)].Caption =
                "S" + std::to_string(p) + "E" + std::to_string(n);
    }
    return codes;
}

// A key picture record of a small picture whose bottom-left pixel's colour is
// transparent.
app::KeyPictureRecord PictureRecord(const std::string& name) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    image.setPixel(2, 1, qRgb(0, 0, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    app::KeyPictureRecord record;
    record.Transparent = true;
    record.Mode = std::uint8_t(app::TransparencyMode::Auto);
    record.Name = name;
    record.Bitmap.assign(bytes.begin(), bytes.end());
    return record;
}

// A text request as the module makes it; "<not terminated>" when no zero ends it.
QByteArray AskText(PrintValueResolver& values, const char* name) {
    std::vector<char> block(QUZ_PRINT_TEXT_BLOCK, 'x');
    void* buffer = block.data();
    int len = 0;
    app::AnswerPrintRequest(&values, name, &buffer, &len);
    const auto end = std::find(block.begin(), block.end(), '\0');
    if (end == block.end())
        return "<not terminated>";
    return QByteArray(block.data(), end - block.begin());
}

// A picture request; the bytes written, or nothing when Len stayed -1.
std::optional<QByteArray> AskPicture(PrintValueResolver& values, const char* name) {
    std::vector<char> block(QUZ_PRINT_PICTURE_BLOCK, 0);
    void* buffer = block.data();
    int len = -1;
    app::AnswerPrintRequest(&values, name, &buffer, &len);
    if (len == -1)
        return std::nullopt;
    return QByteArray(block.data(), len);
}

const app::PrintTitle kTitle{QStringLiteral("Acme"), QStringLiteral("1 Main St"),
                             QStringLiteral("acme@example.org")};

TEST(PrintValues, AnswersEveryVariableOfTheKeySheet) {
    const CodeSet codes = ShiftModel();
    PrintValueResolver values(codes, nullptr, kTitle, QStringLiteral("URC-3 Shift"));
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"Custom10", "P1K0"},   // page 1, key 0
        {"Custom112", "P1K12"}, // page 1, key 12
        {"Custom013", "P0K13"},
        {"Custom03", ""},    // a hidden key
        {"Custom114", ""},   // beyond the keys
        {"Custom310", ""},   // beyond the pages
        {"Custom1", ""},     // no key number
        {"Customx1", ""},    // no page digit
        {"Custom1 2", ""},   // not a decimal number
        {"Shift05", "P0S5"}, // the shift layer: entry KeyCount + n
        {"Shift213", "P2S13"},
        {"Shift03", ""}, // a hidden key
        {"Deskey2", "K2"},
        {"Deskey3", ""}, // hidden
        {"Deskey14", ""},
        {"Deskey", ""},
        {"Page", ""}, // no number
        {"Page1", "DVD"},
        {"Page3", ""},
        {"Brand2", "Brand2"},
        {"Model0", "Model0"},
        {"Model9", ""},
        {"Company", "Acme"},
        {"Address", "1 Main St"},
        {"Contact", "acme@example.org"},
        {"QUZM", "URC-3 Shift"},
        {"Unknown", ""},
        {"", ""},
        {"xCustom10", ""},  // the word is taken from the start: "m10" is no page and key
        {"ModelPage1", ""}, // "Page" is looked for first; "lPage1" is no number
    };
    for (const Case& c : cases)
        EXPECT_EQ(AskText(values, c.name), QByteArray(c.text)) << c.name;
}

TEST(PrintValues, SplitModelsShowEachHalfOnItsPages) {
    const CodeSet codes = SplitModel();
    PrintValueResolver values(codes, nullptr, {}, {});
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"Custom02", "S0E2"}, {"Custom04", ""},     // page 0 keeps the keys below the split count
        {"Custom12", ""},     {"Custom15", "S1E1"}, // pages after it from the split count on
        {"Custom17", "S1E3"}, {"Custom18", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AskText(values, c.name), QByteArray(c.text)) << c.name;
}

TEST(PrintValues, TitleComesFromThePrintSettingsWhateverTheKeysLetterCase) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[PRINT]\r\nCOMPANY=Acme\r\naddress=1 Main St\r\nContact=acme@example.org\r\n");
    file.close();
    const CodeSet codes = ShiftModel();
    PrintValueResolver values(codes, nullptr, app::PrintSettings(path).title(), {});
    EXPECT_EQ(AskText(values, "Company"), "Acme");
    EXPECT_EQ(AskText(values, "Address"), "1 Main St");
    EXPECT_EQ(AskText(values, "Contact"), "acme@example.org");
}

TEST(PrintValues, LongTextsAreCutToWholeCharactersWithinTheBlock) {
    // Through the callback: labels are stored in code page 936 and handed over in UTF-8.
    CodeSet codes = ShiftModel();
    codes.Keys[0][0].Caption = std::string(300, 'a');
    codes.Keys[0][1].Caption = platform::ToCp936(QString(300, u'电'));
    PrintValueResolver values(codes, nullptr, {}, {});
    EXPECT_EQ(AskText(values, "Custom00"), QByteArray(255, 'a'));
    const QByteArray chinese = AskText(values, "Custom01");
    EXPECT_LE(chinese.size(), 511);
    EXPECT_EQ(QString::fromUtf8(chinese), QString(170, u'电')); // 510 bytes: a 171st would not fit

    struct Case {
        QString text;
        QString expected;
    };
    const QString face = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
    const Case cases[] = {
        {face.repeated(200), face.repeated(127)},                      // 508 bytes, pairs kept whole
        {QString(254, u'a') + face + u'b', QString(254, u'a') + face}, // the 255th character is a pair
        {QStringLiteral("OPEN/CLOSE"), QStringLiteral("OPEN/CLOSE")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        const QByteArray cut = app::PrintTextBytes(c.text);
        EXPECT_LE(cut.size(), 511);
        EXPECT_EQ(QString::fromUtf8(cut), c.expected) << c.text.size();
    }
}

TEST(PrintValues, PicturesAreKeyPicturesAsBmpWithTheirTransparency) {
    CodeSet codes = ShiftModel();
    codes.KeyList[0].KeyNumber = 1; // picture "D00"
    codes.KeyList[1].KeyNumber = 2; // "D01": none in the list
    codes.KeyList[3].KeyNumber = 4; // hidden, but it has a picture
    codes.Keys[1][14 + 6].Caption = "P1K0";
    app::KeyPictureList pictures;
    pictures.setRecords({PictureRecord("D00"), PictureRecord("D03"), PictureRecord("P1K0")});
    PrintValueResolver values(codes, &pictures, kTitle, {});

    for (const char* name : {"Deskey0", "Deskey3", "Shift16", "Custom10"}) {
        const auto bytes = AskPicture(values, name);
        ASSERT_TRUE(bytes.has_value()) << name;
        EXPECT_TRUE(bytes->startsWith("BM")) << name;
        const QImage image = QImage::fromData(*bytes, "BMP");
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(image.pixel(0, 3)), 0) << name; // the transparent colour
        EXPECT_EQ(image.pixel(2, 1), qRgba(0, 0, 200, 255)) << name;
    }
    // No picture: Len stays -1. The digit keys "0" and "1" print their
    // labels, not the key table's marks of those names.
    codes.Keys[2][4].Caption = "0";
    codes.Keys[2][5].Caption = "1";
    pictures.setRecords({PictureRecord("D00"), PictureRecord("0"), PictureRecord("1")});
    for (const char* name :
         {"Deskey1", "Deskey14", "Custom11", "Custom03", "Custom24", "Custom25", "Page0", "Company", "QUZM"})
        EXPECT_FALSE(AskPicture(values, name).has_value()) << name;

    PrintValueResolver withoutPictures(codes, nullptr, kTitle, {});
    EXPECT_FALSE(AskPicture(withoutPictures, "Deskey0").has_value());
}

// A source that throws answers nothing and leaves the module's block alone.
TEST(PrintValues, TheCallbackLetsNothingThrough) {
    class Throwing : public app::PrintValueSource {
    public:
        QString text(const QString&) override { throw std::runtime_error("text"); }
        QByteArray picture(const QString&) override { throw std::runtime_error("picture"); }
    } source;
    std::vector<char> block(QUZ_PRINT_PICTURE_BLOCK, 0);
    void* buffer = block.data();
    int len = -1;
    app::AnswerPrintRequest(&source, "Deskey0", &buffer, &len);
    EXPECT_EQ(len, -1);
    len = 0;
    app::AnswerPrintRequest(&source, "Company", &buffer, &len);
    EXPECT_EQ(block[0], '\0');
    app::AnswerPrintRequest(nullptr, "Company", &buffer, &len);
    app::AnswerPrintRequest(&source, nullptr, &buffer, &len);
}

} // namespace
