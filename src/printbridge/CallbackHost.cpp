#include "printbridge/CallbackHost.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One call of the host with a block of `size` zero bytes. False when the host
// threw; the block may then hold anything and is not read.
bool Ask(QuzPrintGetData callback, void* context, const QString& name, std::vector<char>& block, int& len) {
    const QByteArray utf8Name = name.toUtf8();
    void* buffer = block.data();
    try {
        callback(context, utf8Name.constData(), &buffer, &len);
    } catch (...) {
        return false;
    }
    // A host that points `buffer` elsewhere is not followed: only the block
    // given out is read.
    return true;
}

} // namespace

QString CallbackHost::TextValue(const QString& name) {
    if (!callback_)
        return {};
    std::vector<char> block(QUZ_PRINT_TEXT_BLOCK, 0);
    int len = 0;
    if (!Ask(callback_, context_, name, block, len))
        return {};
    const auto end = std::find(block.begin(), block.end(), '\0');
    return QString::fromUtf8(block.data(), end - block.begin());
}

std::optional<platform::Bytes> CallbackHost::PictureValue(const QString& name) {
    if (!callback_)
        return std::nullopt;
    std::vector<char> block(QUZ_PRINT_PICTURE_BLOCK, 0);
    int len = -1;
    if (!Ask(callback_, context_, name, block, len))
        return std::nullopt;
    if (len < 1 || len > QUZ_PRINT_PICTURE_BLOCK)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    return platform::Bytes(bytes, bytes + len);
}
