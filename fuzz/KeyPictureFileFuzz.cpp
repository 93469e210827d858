// Key picture files: what reads writes back to the same records, and every
// picture the reader gives is decoded within the size limit or refused.
#include "FuzzSupport.h"

#include "KeyPictureWriter.h"
#include "app/shared/KeyPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto records = app::ParseKeyPictureFile(fuzz::Input(data, size));
    for (const app::KeyPictureRecord& record : records) {
        const QImage image = app::DecodeKeyPicture(record);
        fuzz::Require(image.isNull() || (image.width() <= 1024 && image.height() <= 1024),
                      "a decoded picture stays within the size limit");
    }
    const auto written = tools::EncodeKeyPictureFile(records);
    fuzz::Require(written.has_value(), "the records read write back");
    fuzz::Require(app::ParseKeyPictureFile(*written) == records, "the records survive the round trip");
    return 0;
}
