#pragma once

#include "app/printing/PrintBridgePort.h"
#include "app/shared/KeyPictures.h"
#include "app/shared/Settings.h"
#include "data/CodeSet.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the key sheet prints: the answers to the print module's requests by
// variable name, from the remote being edited, the key pictures, the print
// title of "data\print.ini" and the model name. Pages count from 0 in all names:
//   "Deskey" n     name of key n of the model (visible keys only); its picture
//                  is "D" + (key number - 1) in two digits
//   "Custom" p n   label of key n on page p; on pages after 0 of a split model
//                  entry n - split count, and nothing on page 0 from the split
//                  count on; the picture named as the label, but for the key
//                  table's marks "0" and "1" (the labels of digit keys)
//   "Shift" p n    label of key n of page p's shift layer; picture as above
//   "Page" n, "Brand" n, "Model" n   page name, brand and model of page n
//   "Company", "Address", "Contact"  the print title
//   "QUZM"         the model name
// p is one digit, n the decimal number after it. The first of these words the
// name contains decides, and the word is taken from the name's start. Any other
// name, a number part that is not a decimal number, or a page or key outside
// the model answers an empty text and no picture.
namespace app {

// The parsed form of a variable name.
struct PrintVariable {
    enum class Kind { None, Deskey, Custom, Shift, Page, Company, Address, Contact, Brand, Model, ModelName };
    Kind kind = Kind::None;
    int page = -1; // Custom and Shift
    int number = -1;

    bool operator==(const PrintVariable&) const = default;
};

// The variable that `name` asks for; Kind::None when its number part does not read.
PrintVariable ParsePrintVariable(const QString& name);

class PrintValueResolver final : public PrintValueSource {
public:
    PrintValueResolver(const CodeSet& codes, const KeyPictureList* pictures, PrintTitle title,
                       QString modelName);

    QString text(const QString& name) override;
    // The key picture as BMP bytes; empty for none, and for a picture whose
    // bytes would not fit into the module's picture block.
    QByteArray picture(const QString& name) override;

private:
    // The label of key `n` on page `p` of the normal or the shift layer.
    std::optional<QString> caption(int page, int key, bool shift) const;
    const ModelKeyEntry* visibleKey(int key) const;
    bool pageInModel(int page) const;

    const CodeSet& codes_;
    const KeyPictureList* pictures_;
    PrintTitle title_;
    QString modelName_;
};

// The BMP file bytes of `image`: 32 bits a pixel with its alpha channel, so
// that transparent parts of a key picture stay transparent on paper.
QByteArray BmpBytes(const QImage& image);

} // namespace app
