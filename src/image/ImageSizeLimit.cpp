/*
 * Picks the image byte limit by remote family and macro support, one past the last index.
 */
#include "image/ImageSizeLimit.h"

#include "image/ClassicImage.h"
#include "image/DownloadImage.h"

std::size_t ImageSizeLimit(const CodeSet& codes) {
    if (!codes.IsUsb)
        return kClassicImageLastIndex + 1;
    return (codes.HasMac ? kImageLastIndexWithMacros : kImageLastIndex) + 1;
}
