/*
 * Answers the print module's value requests for one code set. ParsePrintVariable turns a name into
 * a kind, page and number. PrintValueResolver then reads names and labels through visibleKey,
 * pageInModel and caption, converting the code set's CP936 strings to QString. Pictures are looked
 * up in the key picture list by a name derived from the variable, then sent as BmpBytes, or
 * dropped when they would not fit the module's block.
 */
#include "app/printing/PrintValues.h"

#include "platform/TextCodec.h"
#include "printbridge/PrintCallback.h"

#include <array>
#include <cstdint>
#include <utility>

namespace app {
namespace {

using Kind = PrintVariable::Kind;

// The words in the order they are looked for.
constexpr std::array<std::pair<const char16_t*, Kind>, 10> kWords{{
    {u"Deskey", Kind::Deskey},
    {u"Custom", Kind::Custom},
    {u"Shift", Kind::Shift},
    {u"Page", Kind::Page},
    {u"Company", Kind::Company},
    {u"Address", Kind::Address},
    {u"Contact", Kind::Contact},
    {u"Brand", Kind::Brand},
    {u"Model", Kind::Model},
    {u"QUZM", Kind::ModelName},
}};

// A number of decimal digits only; nothing for anything else or past 9 digits.
std::optional<int> Decimal(QStringView text) {
    // Nine digits at most keep the value below 1,000,000,000, under the int maximum, so the sum
    // cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString Text(const std::string& cp936) {
    return platform::FromCp936(cp936);
}

} // namespace

PrintVariable ParsePrintVariable(const QString& name) {
    for (const auto& [word, kind] : kWords) {
        const QStringView w(word);
        if (!name.contains(w))
            continue;
        // The number part starts the word's length into the name; for "Custom012", rest is "012".
        const QStringView rest = QStringView(name).mid(w.size());
        PrintVariable variable{kind};
        switch (kind) {
        case Kind::Deskey:
        case Kind::Page:
        case Kind::Brand:
        case Kind::Model: {
            const auto n = Decimal(rest);
            if (!n)
                return {};
            variable.number = *n;
            return variable;
        }
        case Kind::Custom:
        case Kind::Shift: {
            // The page is the single first digit and the key is the rest: "012" gives page 0, key
            // 12. A lone "0" leaves an empty key part, which Decimal rejects.
            const auto p = Decimal(rest.left(1));
            const auto n = Decimal(rest.mid(1));
            if (!p || !n)
                return {};
            variable.page = *p;
            variable.number = *n;
            return variable;
        }
        // Company, Address, Contact and QUZM take no number, and whatever follows the word is
        // ignored.
        default:
            return variable;
        }
    }
    // When no word is found, the result is a default PrintVariable: kind None, with page and
    // number -1.
    return {};
}

PrintValueResolver::PrintValueResolver(const CodeSet& codes, const KeyPictureList* pictures, PrintTitle title,
                                       QString modelName)
    : codes_(codes), pictures_(pictures), title_(std::move(title)), modelName_(std::move(modelName)) {}

bool PrintValueResolver::pageInModel(int page) const {
    // Both the model's page count and kCodeSetPages cap the index used on the per-page lists.
    return page >= 0 && page < codes_.PageCount && page < kCodeSetPages;
}

const ModelKeyEntry* PrintValueResolver::visibleKey(int key) const {
    if (key < 0 || std::size_t(key) >= codes_.KeyList.size() || !codes_.KeyList[std::size_t(key)].Visible)
        return nullptr;
    return &codes_.KeyList[std::size_t(key)];
}

std::optional<QString> PrintValueResolver::caption(int page, int key, bool shift) const {
    if (!pageInModel(page) || !visibleKey(key))
        return std::nullopt;
    int entry = key;
    if (shift) {
        // Shift labels sit after the normal ones in the same page's list: with KeyCount 40, shift
        // key 3 is entry 43.
        entry = codes_.KeyCount + key;
    } else if (codes_.SplitCount > 0) {
        // A split model keeps the keys from the split count on of every page
        // after the first in that page's entries from 0.
        if (page == 0 && key >= codes_.SplitCount)
            return std::nullopt;
        // With SplitCount 20, key 25 on page 1 reads entry 5, while key 10 on page 1 gives -10 and
        // is rejected below.
        if (page > 0)
            entry = key - codes_.SplitCount;
    }
    const auto& keys = codes_.Keys[std::size_t(page)];
    if (entry < 0 || std::size_t(entry) >= keys.size())
        return std::nullopt;
    return Text(keys[std::size_t(entry)].Caption);
}

QString PrintValueResolver::text(const QString& name) {
    const PrintVariable v = ParsePrintVariable(name);
    switch (v.kind) {
    case Kind::Deskey:
        // Deskey text needs a visible key; a hidden or out-of-range key gives an empty text.
        if (const ModelKeyEntry* key = visibleKey(v.number))
            return Text(key->Name);
        return {};
    case Kind::Custom:
    case Kind::Shift:
        return caption(v.page, v.number, v.kind == Kind::Shift).value_or(QString());
    case Kind::Page:
        return pageInModel(v.number) ? Text(codes_.PageNames[std::size_t(v.number)]) : QString();
    case Kind::Brand:
        return pageInModel(v.number) ? Text(codes_.PageBrand[std::size_t(v.number)]) : QString();
    case Kind::Model:
        return pageInModel(v.number) ? Text(codes_.PageModel[std::size_t(v.number)]) : QString();
    case Kind::Company:
        return title_.company;
    case Kind::Address:
        return title_.address;
    case Kind::Contact:
        return title_.contact;
    case Kind::ModelName:
        return modelName_;
    case Kind::None:
        break;
    }
    return {};
}

QByteArray PrintValueResolver::picture(const QString& name) {
    // Without a picture list no picture is ever sent, and the name is not even parsed.
    if (!pictures_)
        return {};
    const PrintVariable v = ParsePrintVariable(name);
    QString pictureName;
    if (v.kind == Kind::Deskey) {
        // The key's picture whether or not the key shows in the table.
        if (v.number < 0 || std::size_t(v.number) >= codes_.KeyList.size())
            return {};
        // KeyNumber counts from 1 and the name from 0: KeyNumber 1 gives "D00", and 12 gives
        // "D11".
        pictureName = QStringLiteral("D%1").arg(int(codes_.KeyList[std::size_t(v.number)].KeyNumber) - 1, 2,
                                                10, QLatin1Char('0'));
    } else if (v.kind == Kind::Custom || v.kind == Kind::Shift) {
        pictureName = caption(v.page, v.number, v.kind == Kind::Shift).value_or(QString());
        // The key table's marks are no key pictures: the digit keys "0" and
        // "1" print their labels.
        if (pictureName == u"0" || pictureName == u"1")
            return {};
    } else {
        return {};
    }
    if (pictureName.isEmpty())
        return {};
    const QImage image = pictures_->picture(pictureName);
    // A null image from the list means no picture is sent.
    if (image.isNull())
        return {};
    QByteArray bytes = BmpBytes(image);
    // A cut picture would be damaged: one that does not fit is not sent.
    if (bytes.size() > QUZ_PRINT_PICTURE_BLOCK)
        return {};
    return bytes;
}

QByteArray BmpBytes(const QImage& image) {
    // A 32-bit bitmap with an alpha mask in a version 4 header, rows bottom up.
    constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 108;
    // The conversion gives 32-bit pixels held as 0xAARRGGBB, which put writes low byte first as B,
    // G, R, A, matching the masks below.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return {};
    const auto width = std::uint32_t(argb.width()), height = std::uint32_t(argb.height());
    // A 10 by 10 image has 400 pixel bytes and makes a file of 14 + 108 + 400 = 522 bytes.
    const std::uint32_t pixels = width * height * 4;
    QByteArray bytes;
    bytes.reserve(qsizetype(kFileHeader + kInfoHeader + pixels));
    // Writes value in size bytes, least significant first, as the BMP format stores every field.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char(value >> (8 * i) & 0xFF));
    };
    bytes.append("BM");
    put(kFileHeader + kInfoHeader + pixels, 4);
    put(0, 4);
    put(kFileHeader + kInfoHeader, 4);
    put(kInfoHeader, 4);
    put(width, 4);
    // A positive height declares bottom-up rows, which is why the loop below starts at the last
    // scan line.
    put(height, 4);
    put(1, 2);  // planes
    put(32, 2); // bits a pixel
    put(3, 4);  // bit fields
    put(pixels, 4);
    put(3780, 4); // 96 dots an inch
    put(3780, 4);
    put(0, 4);
    put(0, 4);
    for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put(mask, 4);
    put(0x73524742, 4);                              // "sRGB"
    // The 40 bytes of base fields, 16 bytes of masks and 4 bytes of colour space type make 60; the
    // remaining 48 are zero.
    bytes.append(qsizetype(kInfoHeader - 60), '\0'); // colour space end points and gamma
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            put(row[x], 4);
    }
    return bytes;
}

} // namespace app
