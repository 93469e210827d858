#include "app/shared/StoredTextInput.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char16_t* text;
    std::size_t fieldBytes;
    bool taken;
};

// Texts at and just past the field's bytes: ASCII takes one byte a character,
// Chinese two, so a character count would let the last two cases through.
TEST(StoredBytesValidator, TakesATextOnlyWhileItsBytesFitTheField) {
    const FieldCase cases[] = {
        {u"", 8, true},
        {u"PROJECTR", 8, true},
        {u"PROJECTRX", 8, false},
        {u"电视机顶", 8, true},    // 4 characters, 8 bytes
        {u"电视机顶盒", 8, false}, // 5 characters, 10 bytes
        {u"TV电视机", 8, true},    // 2 + 6 bytes
        {u"TV电视机X", 8, false},
        {u"TVX电视机", 8, false}, // 7 characters, 9 bytes
        {u"数码相机X", 9, true},
        {u"数码相机XY", 9, false},
        {u"长虹电器有限公司长虹电器有限公司", 32, true}, // 16 characters, 32 bytes
        {u"长虹电器有限公司长虹电器有限公司1", 32, false},
    };
    for (const FieldCase& c : cases) {
        const app::StoredBytesValidator validator(c.fieldBytes, nullptr);
        QString input = QString::fromUtf16(c.text);
        int pos = int(input.size());
        EXPECT_EQ(validator.validate(input, pos), c.taken ? QValidator::Acceptable : QValidator::Invalid)
            << input.toStdString() << " in " << c.fieldBytes << " bytes";
        EXPECT_EQ(input, QString::fromUtf16(c.text)) << "the validator never changes the text";
    }
}

} // namespace
