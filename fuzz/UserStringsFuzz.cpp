// The per-user string store: any store file reads, and a write reads back.
#include "FuzzSupport.h"

#include "platform/UserStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteTempFile(QStringLiteral("strings.json"), fuzz::Input(data, size));
    platform::ReadUserString(path, u"Company");
    const QString value = QStringLiteral("\u4E2D x");
    if (platform::WriteUserString(path, u"Company", value))
        fuzz::Require(platform::ReadUserString(path, u"Company") == value, "a written string reads back");
    return 0;
}
