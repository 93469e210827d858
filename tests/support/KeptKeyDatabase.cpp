/*
 * Copies the key database image and code list on construction, then writes both back on
 * destruction and reports the image as replaced.
 */
#include "support/KeptKeyDatabase.h"

namespace testsupport {

KeptKeyDatabase::KeptKeyDatabase() : image_(KeyDbImage), codes_(CodeNumberList) {}

KeptKeyDatabase::~KeptKeyDatabase() {
    KeyDbImage = image_;
    CodeNumberList = codes_;
    KeyDbImageReplaced();
}

} // namespace testsupport
