/*
 * Reduces a page's keys to comparable pairs and builds the text typed for a factory code.
 */
#include "app/support/PageKeyCodes.h"

#include "data/CodeLibrary.h"

namespace apptest {

KeyCodes PageKeyCodes(const CodeSet& codes, int page) {
    KeyCodes keys;
    for (const ColumnCode& key : codes.Keys[static_cast<std::size_t>(page)])
        keys.emplace_back(key.FormatIndex, key.FormatIndex >= 0 ? key.Params : decltype(key.Params){});
    return keys;
}

QString FactoryCodeText(int index) {
    // The encoded list entry is padded to four digits with zeros and prefixed with 9, e.g. an
    // encoding of 42 gives "90042".
    return QStringLiteral("9%1").arg(EncodeCodeNumber(CodeNumberList.at(static_cast<std::size_t>(index))), 4,
                                     10, QChar(u'0'));
}

} // namespace apptest
