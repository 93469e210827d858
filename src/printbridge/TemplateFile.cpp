/*
 * Reads and writes report templates as XML. TemplateReader walks the document with one
 * QXmlStreamReader, and every malformed value raises an error on that reader. That ends its
 * element loops, and read() then returns the first reason and discards the partial template.
 * Writing goes through QXmlStreamWriter with one function per element, and gives every page, memo,
 * font, frame and line attribute the reader accepts, in forms it parses back. Word tables shared
 * by both directions map frame sides, font styles and alignments to their attribute words.
 */
#include "printbridge/TemplateFile.h"

#include "platform/FileBytes.h"
#include "platform/Numeric.h"
#include "printbridge/PictureBlock.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <charconv>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QLatin1StringView kRoot("QuzReportTemplate");

// Coordinates beyond about ten metres are taken for damage rather than layout.
constexpr int kMaxCoordinate = 1'000'000;
// Limits for font size in points and for frame and line widths in page units. A value outside them
// makes the attribute malformed and the whole file unreadable.
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 1000;
constexpr double kMaxLineWidth = 1000;

// The words of a word-list or choice attribute and the bit or value each stands for.
template <typename T> struct Word {
    QLatin1StringView Text;
    T Value;
};

// Table order sets the order of words on writing: a frame with every side is written "left top
// right bottom".
constexpr std::array<Word<std::uint8_t>, 4> kFrameSideWords{{{QLatin1StringView("left"), kFrameLeft},
                                                             {QLatin1StringView("top"), kFrameTop},
                                                             {QLatin1StringView("right"), kFrameRight},
                                                             {QLatin1StringView("bottom"), kFrameBottom}}};

// Bits used only within this file, to pack the three font flags so the word table can handle them
// like frame sides.
enum FontStyle : std::uint8_t { kBold = 1, kItalic = 2, kUnderline = 4 };
constexpr std::array<Word<std::uint8_t>, 3> kFontStyleWords{{{QLatin1StringView("bold"), kBold},
                                                             {QLatin1StringView("italic"), kItalic},
                                                             {QLatin1StringView("underline"), kUnderline}}};

constexpr std::array<Word<HorizontalAlign>, 3> kHAlignWords{
    {{QLatin1StringView("left"), HorizontalAlign::Left},
     {QLatin1StringView("centre"), HorizontalAlign::Centre},
     {QLatin1StringView("right"), HorizontalAlign::Right}}};

constexpr std::array<Word<VerticalAlign>, 3> kVAlignWords{
    {{QLatin1StringView("top"), VerticalAlign::Top},
     {QLatin1StringView("centre"), VerticalAlign::Centre},
     {QLatin1StringView("bottom"), VerticalAlign::Bottom}}};

// Packs the font's flags into FontStyle bits, e.g. bold and underline give 1 | 4 = 5.
std::uint8_t StyleBits(const TextFont& font) {
    return (font.Bold ? kBold : 0) | (font.Italic ? kItalic : 0) | (font.Underline ? kUnderline : 0);
}

// Gives an empty string for a value missing from the table; readChoice would refuse that on
// reading.
template <typename T, std::size_t N> QString ChoiceWord(const std::array<Word<T>, N>& words, T value) {
    for (const auto& w : words)
        if (w.Value == value)
            return w.Text;
    return {};
}

// Words come in table order joined by spaces, and bits outside the table are dropped. No bits
// gives an empty attribute, which readBitWords reads back as no bits.
template <std::size_t N> QString BitWords(const std::array<Word<std::uint8_t>, N>& words, std::uint8_t bits) {
    QStringList out;
    for (const auto& w : words)
        if (bits & w.Value)
            out << w.Text;
    return out.join(u' ');
}

// The shortest text that reads back as the same number.
QString DecimalText(double value) {
    // to_chars without a format gives the shortest round-trip form, independent of locale, e.g. 10
    // gives "10" and 0.1 gives "0.1". 32 characters hold any such form.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Gives "#rrggbb" in lower case with alpha dropped, so a translucent colour reads back opaque.
QString ColorText(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// The value of one hex digit in either case, or -1 for any other character; readColor stops at the
// first -1.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

class TemplateReader {
public:
    explicit TemplateReader(const QByteArray& data) : xml_(data) {}

    // One pass over the document. Any error raised on xml_, by the parser or by fail(), discards
    // the partially filled template.
    std::optional<ReportTemplate> read(QString* error) {
        ReportTemplate report;
        readDocument(report);
        if (xml_.hasError()) {
            if (error)
                *error = xml_.errorString();
            return std::nullopt;
        }
        return report;
    }

private:
    void readDocument(ReportTemplate& report) {
        // The first start element must be the root with a positive integer version. The number is
        // not compared with kTemplateFormatVersion, so a higher version is read the same way.
        if (!xml_.readNextStartElement())
            return fail(QStringLiteral("not a report template"));
        if (xml_.name() != kRoot)
            return fail(QStringLiteral("not a report template: root element %1").arg(xml_.name()));
        const auto version = xml_.attributes().value("version"_L1);
        int number = 0;
        if (version.isNull() || !parseInt(version, number, 1, std::numeric_limits<int>::max()))
            return fail(QStringLiteral("report template without a valid version"));
        // Elements other than page are skipped together with all their contents.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"page")
                readPage(report.Pages.emplace_back());
            else
                xml_.skipCurrentElement();
        }
        while (!xml_.atEnd() && !xml_.hasError()) // anything after the root must still be well-formed
            xml_.readNext();
    }

    void readPage(ReportPage& page) {
        const auto attributes = xml_.attributes();
        // A page size must be at least 1; an absent one keeps ReportPage's A4 default.
        readInt(attributes, "width"_L1, page.Width, 1, kMaxCoordinate);
        readInt(attributes, "height"_L1, page.Height, 1, kMaxCoordinate);
        page.PrintIf = attributes.value("printif"_L1).toString();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"memo")
                readMemo(page.Memos.emplace_back());
            else if (xml_.name() == u"line")
                readLineShape(page.Lines.emplace_back());
            else
                xml_.skipCurrentElement();
        }
    }

    void readMemo(MemoView& memo) {
        const auto attributes = xml_.attributes();
        memo.Name = attributes.value("name"_L1).toString();
        memo.PrintIf = attributes.value("printif"_L1).toString();
        // Positions may be negative, i.e. past the page's left or top edge, and sizes may be zero.
        // No minimum memo size is applied on reading.
        readInt(attributes, "left"_L1, memo.Left, -kMaxCoordinate, kMaxCoordinate);
        readInt(attributes, "top"_L1, memo.Top, -kMaxCoordinate, kMaxCoordinate);
        readInt(attributes, "width"_L1, memo.Width, 0, kMaxCoordinate);
        readInt(attributes, "height"_L1, memo.Height, 0, kMaxCoordinate);
        readChoice(attributes, "halign"_L1, kHAlignWords, memo.HAlign);
        readChoice(attributes, "valign"_L1, kVAlignWords, memo.VAlign);
        // The flags value is taken as a whole number and kept without masking, so unknown bits
        // survive a read and write.
        readFlags(attributes, "flags"_L1, memo.Flags);
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            // Each text element appends one line in document order. Child elements inside it are
            // skipped, so only its own characters count.
            if (name == u"text")
                memo.Lines << xml_.readElementText(QXmlStreamReader::SkipChildElements);
            else if (name == u"font")
                readFont(memo.Font);
            else if (name == u"frame")
                readFrame(memo.Frame);
            else if (name == u"fill")
                readFill(memo.Fill);
            else if (name == u"picture")
                readPicture(memo.Picture);
            else
                xml_.skipCurrentElement();
        }
    }

    // An absent attribute keeps the font as it is, so a second font element only changes what it
    // names.
    void readFont(TextFont& font) {
        const auto attributes = xml_.attributes();
        if (attributes.hasAttribute("family"_L1))
            font.Family = attributes.value("family"_L1).toString();
        readDouble(attributes, "size"_L1, font.PointSize, kMinFontSize, kMaxFontSize);
        // Starts from the current flags so that an absent style leaves them. A present style
        // replaces all three, e.g. style="italic" clears bold.
        std::uint8_t style = StyleBits(font);
        readBitWords(attributes, "style"_L1, kFontStyleWords, style);
        font.Bold = style & kBold;
        font.Italic = style & kItalic;
        font.Underline = style & kUnderline;
        readColor(attributes, "color"_L1, font.Color);
        // Moves to the element's end tag, so the caller's loop goes on with the next sibling.
        xml_.skipCurrentElement();
    }

    void readFrame(MemoFrame& frame) {
        const auto attributes = xml_.attributes();
        readBitWords(attributes, "sides"_L1, kFrameSideWords, frame.Sides);
        readDouble(attributes, "width"_L1, frame.Width, 0, kMaxLineWidth);
        readColor(attributes, "color"_L1, frame.Color);
        xml_.skipCurrentElement();
    }

    // A fill element without a colour still makes the view opaque white. Without the element, Fill
    // stays empty and the view transparent.
    void readFill(std::optional<QColor>& fill) {
        QColor color(255, 255, 255);
        readColor(xml_.attributes(), "color"_L1, color);
        fill = color;
        xml_.skipCurrentElement();
    }

    void readPicture(MemoPicture& picture) {
        // Whitespace is removed so that wrapped base64 text still decodes. Any other stray
        // character fails the decoding, including one that toLatin1 turns into '?'.
        QByteArray text = xml_.readElementText(QXmlStreamReader::SkipChildElements).toLatin1();
        text.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("picture: bad base64 text"));
        const QByteArray& block = *decoded;
        // The decoded bytes must pass DecodePictureBlock. On failure the memo keeps its earlier
        // picture, but the raised error discards the template anyway.
        auto loaded = DecodePictureBlock(std::span(reinterpret_cast<const std::uint8_t*>(block.constData()),
                                                   static_cast<std::size_t>(block.size())));
        if (!loaded)
            return fail(QStringLiteral("picture: bad picture block"));
        picture = std::move(*loaded);
    }

    void readLineShape(LineShape& line) {
        const auto attributes = xml_.attributes();
        readInt(attributes, "x1"_L1, line.X1, -kMaxCoordinate, kMaxCoordinate);
        readInt(attributes, "y1"_L1, line.Y1, -kMaxCoordinate, kMaxCoordinate);
        readInt(attributes, "x2"_L1, line.X2, -kMaxCoordinate, kMaxCoordinate);
        readInt(attributes, "y2"_L1, line.Y2, -kMaxCoordinate, kMaxCoordinate);
        // A line width of 0 is accepted, the same as for frames.
        readDouble(attributes, "width"_L1, line.Width, 0, kMaxLineWidth);
        readColor(attributes, "color"_L1, line.Color);
        xml_.skipCurrentElement();
    }

    // Attribute readers: an absent attribute leaves `value` as it is, a
    // malformed one stops the reading.
    void readInt(const QXmlStreamAttributes& attributes, QLatin1StringView name, int& value, int min,
                 int max) {
        // Out of range counts as malformed, e.g. width="0" on a page fails the file.
        if (attributes.hasAttribute(name) && !parseInt(attributes.value(name), value, min, max))
            badAttribute(name);
    }

    void readDouble(const QXmlStreamAttributes& attributes, QLatin1StringView name, double& value, double min,
                    double max) {
        if (!attributes.hasAttribute(name))
            return;
        // The negated range test also refuses NaN, since every comparison with NaN is false.
        const auto number = platform::ParseDecimal(attributes.value(name).toLatin1().toStdString());
        if (!number || !(*number >= min && *number <= max))
            return badAttribute(name);
        value = *number;
    }

    void readFlags(const QXmlStreamAttributes& attributes, QLatin1StringView name, std::uint32_t& value) {
        if (!attributes.hasAttribute(name))
            return;
        const QByteArray text = attributes.value(name).toLatin1();
        std::uint32_t number = 0;
        // from_chars into an unsigned type refuses a leading '-' or '+' and values above
        // 4294967295. Trailing text such as "2x" fails the end check.
        const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), number);
        if (text.isEmpty() || ec != std::errc() || end != text.constData() + text.size())
            return badAttribute(name);
        value = number;
    }

    void readColor(const QXmlStreamAttributes& attributes, QLatin1StringView name, QColor& value) {
        if (!attributes.hasAttribute(name))
            return;
        const auto text = attributes.value(name);
        QRgb rgb = 0;
        // Needs exactly '#' and six hex digits: "#1a2B3c" is shifted in digit by digit to
        // 0x1A2B3C. Short forms and names such as "red" are refused.
        bool ok = text.size() == 7 && text[0] == u'#';
        for (qsizetype i = 1; ok && i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            ok = digit >= 0;
            rgb = rgb << 4 | static_cast<QRgb>(digit);
        }
        if (!ok)
            return badAttribute(name);
        // Built from an RGB value without alpha, so the colour read is always opaque.
        value = QColor::fromRgb(rgb);
    }

    template <typename T, std::size_t N>
    void readChoice(const QXmlStreamAttributes& attributes, QLatin1StringView name,
                    const std::array<Word<T>, N>& words, T& value) {
        if (!attributes.hasAttribute(name))
            return;
        const auto text = attributes.value(name);
        for (const auto& w : words)
            if (text == w.Text) {
                value = w.Value;
                return;
            }
        badAttribute(name);
    }

    template <std::size_t N>
    void readBitWords(const QXmlStreamAttributes& attributes, QLatin1StringView name,
                      const std::array<Word<std::uint8_t>, N>& words, std::uint8_t& bits) {
        if (!attributes.hasAttribute(name))
            return;
        // Collects into a local so that a bad word leaves `bits` unchanged. Repeated words just OR
        // in again, and an empty value gives no bits.
        std::uint8_t read = 0;
        for (const auto part : attributes.value(name).split(u' ', Qt::SkipEmptyParts)) {
            const Word<std::uint8_t>* found = nullptr;
            for (const auto& w : words)
                if (part == w.Text)
                    found = &w;
            if (!found)
                return badAttribute(name);
            read |= found->Value;
        }
        bits = read;
    }

    // The whole text must be a decimal int within [min, max]. from_chars refuses a '+' sign and
    // surrounding spaces, and reports overflow as an error code that fails the check.
    static bool parseInt(QStringView text, int& value, int min, int max) {
        const QByteArray latin = text.toLatin1();
        int number = 0;
        const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), number);
        if (latin.isEmpty() || ec != std::errc() || end != latin.constData() + latin.size() || number < min ||
            number > max)
            return false;
        value = number;
        return true;
    }

    void badAttribute(QLatin1StringView name) {
        fail(QStringLiteral("%1: bad value of \"%2\" at line %3")
                 .arg(xml_.name(), name, QString::number(xml_.lineNumber())));
    }

    void fail(const QString& why) {
        // Only the first reason is kept; later failures on the same read leave it in place.
        if (!xml_.hasError())
            xml_.raiseError(why);
    }

    QXmlStreamReader xml_;
};

// A reader turns a carriage return of the text into a line feed; written as a
// character reference it stays what it is.
void WriteTextLine(QXmlStreamWriter& xml, const QString& line) {
    xml.writeStartElement(u"text"_s);
    // Splits at each carriage return and writes "&#13;" between the parts, e.g. "a\rb" becomes a,
    // &#13;, b. The line then reads back with its carriage return.
    const QStringList parts = line.split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(u"#13"_s);
        xml.writeCharacters(parts[i]);
    }
    xml.writeEndElement();
}

void WriteFont(QXmlStreamWriter& xml, const TextFont& font) {
    // Every attribute is written even when it holds the default, so reading back never relies on
    // the reader's defaults.
    xml.writeEmptyElement(u"font"_s);
    xml.writeAttribute(u"family"_s, font.Family);
    xml.writeAttribute(u"size"_s, DecimalText(font.PointSize));
    xml.writeAttribute(u"style"_s, BitWords(kFontStyleWords, StyleBits(font)));
    xml.writeAttribute(u"color"_s, ColorText(font.Color));
}

void WriteMemo(QXmlStreamWriter& xml, const MemoView& memo) {
    xml.writeStartElement(u"memo"_s);
    xml.writeAttribute(u"name"_s, memo.Name);
    xml.writeAttribute(u"left"_s, QString::number(memo.Left));
    xml.writeAttribute(u"top"_s, QString::number(memo.Top));
    xml.writeAttribute(u"width"_s, QString::number(memo.Width));
    xml.writeAttribute(u"height"_s, QString::number(memo.Height));
    xml.writeAttribute(u"halign"_s, ChoiceWord(kHAlignWords, memo.HAlign));
    xml.writeAttribute(u"valign"_s, ChoiceWord(kVAlignWords, memo.VAlign));
    xml.writeAttribute(u"flags"_s, QString::number(memo.Flags));
    // An empty condition is left out. An absent attribute reads back as an empty string, the same
    // value.
    if (!memo.PrintIf.isEmpty())
        xml.writeAttribute(u"printif"_s, memo.PrintIf);
    WriteFont(xml, memo.Font);
    // The frame is always written, with an empty sides list when no side is set.
    xml.writeEmptyElement(u"frame"_s);
    xml.writeAttribute(u"sides"_s, BitWords(kFrameSideWords, memo.Frame.Sides));
    xml.writeAttribute(u"width"_s, DecimalText(memo.Frame.Width));
    xml.writeAttribute(u"color"_s, ColorText(memo.Frame.Color));
    // Written only when set, since the fill element's presence is what makes a view opaque on
    // reading.
    if (memo.Fill) {
        xml.writeEmptyElement(u"fill"_s);
        xml.writeAttribute(u"color"_s, ColorText(*memo.Fill));
    }
    for (const QString& line : memo.Lines)
        WriteTextLine(xml, line);
    // Written when the kind is set or the stored byte is non-zero, so a picture of kind None with
    // that byte set still comes back the same.
    if (memo.Picture.Kind != PictureKind::None || memo.Picture.StoredByte != 0) {
        const platform::Bytes block = EncodePictureBlock(memo.Picture);
        const QByteArray raw(reinterpret_cast<const char*>(block.data()),
                             static_cast<qsizetype>(block.size()));
        // The base64 text is written on one line; the reader also accepts it wrapped.
        xml.writeTextElement(u"picture"_s, QString::fromLatin1(raw.toBase64()));
    }
    xml.writeEndElement();
}

void WriteLineShape(QXmlStreamWriter& xml, const LineShape& line) {
    xml.writeEmptyElement(u"line"_s);
    xml.writeAttribute(u"x1"_s, QString::number(line.X1));
    xml.writeAttribute(u"y1"_s, QString::number(line.Y1));
    xml.writeAttribute(u"x2"_s, QString::number(line.X2));
    xml.writeAttribute(u"y2"_s, QString::number(line.Y2));
    xml.writeAttribute(u"width"_s, DecimalText(line.Width));
    xml.writeAttribute(u"color"_s, ColorText(line.Color));
}

} // namespace

std::optional<ReportTemplate> ReadTemplate(const QByteArray& data, QString* error) {
    return TemplateReader(data).read(error);
}

QByteArray WriteTemplate(const ReportTemplate& report) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    // One space of indent per level. Auto-formatting adds whitespace only between elements, so
    // line texts and picture text keep their characters.
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QString(kRoot));
    xml.writeAttribute(u"version"_s, QString::number(kTemplateFormatVersion));
    for (const ReportPage& page : report.Pages) {
        xml.writeStartElement(u"page"_s);
        xml.writeAttribute(u"width"_s, QString::number(page.Width));
        xml.writeAttribute(u"height"_s, QString::number(page.Height));
        if (!page.PrintIf.isEmpty())
            xml.writeAttribute(u"printif"_s, page.PrintIf);
        // Memos come before lines, each in vector order. The reader appends each kind in document
        // order, so drawing order comes back the same.
        for (const MemoView& memo : page.Memos)
            WriteMemo(xml, memo);
        for (const LineShape& line : page.Lines)
            WriteLineShape(xml, line);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<ReportTemplate> LoadTemplateFile(const QString& path, QString* error) {
    const auto bytes = platform::ReadFileBytes(path, kMaxTemplateFileSize);
    // Any failure of the byte read gets the same "cannot read" message. Otherwise ReadTemplate's
    // own reason fills `error`.
    if (!bytes) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    return ReadTemplate(
        QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())),
        error);
}

bool SaveTemplateFile(const QString& path, const ReportTemplate& report) {
    const QByteArray text = WriteTemplate(report);
    // The whole text is built first and handed over in one write call.
    return platform::WriteFileBytes(path, platform::ByteSpan(text)).ok();
}
