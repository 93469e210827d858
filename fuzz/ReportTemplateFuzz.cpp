// Report template files: a template that reads is written and must read back
// equal, and writing it again must give the same text.
#include "FuzzSupport.h"

#include "printbridge/TemplateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto report = ReadTemplate(text);
    if (!report)
        return 0;
    const QByteArray written = WriteTemplate(*report);
    const auto again = ReadTemplate(written);
    fuzz::Require(again.has_value(), "a written template reads");
    fuzz::Require(*again == *report, "the template survives the round trip");
    fuzz::Require(WriteTemplate(*again) == written, "the written text is stable");
    return 0;
}
