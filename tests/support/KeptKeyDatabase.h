#pragma once

#include "data/CodeLibrary.h"

namespace testsupport {

// Gives the program's key database (its image and code number list) back as
// the test found it, and counts the image as replaced.
class KeptKeyDatabase {
public:
    KeptKeyDatabase();
    ~KeptKeyDatabase();
    KeptKeyDatabase(const KeptKeyDatabase&) = delete;
    KeptKeyDatabase& operator=(const KeptKeyDatabase&) = delete;

private:
    platform::Bytes image_;
    std::vector<std::int32_t> codes_;
};

} // namespace testsupport
