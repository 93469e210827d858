#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest image of a remote family that the default data set lets a user
// program: of the family's default models, the one whose image comes out
// largest, every key of every page and layer coded (macro keys too), each page
// with a device code of its own in one format of the default protocol library
// and a function per key. The formats: first the one of the shortest codes on
// every page, so that the whole model fits the remote's memory, then page by
// page the one that makes the image largest while it still fits. Empty bytes
// when the built data set (BuiltAppDir) cannot be loaded or nothing fits.
struct LargestImage {
    std::string model;
    std::vector<std::uint8_t> bytes;
    int keysCoded = 0;
};

// Family 1: the download image, its 8-byte prefix included.
LargestImage LargestFamily1Image();
// Family 0: the image as the transfer writes it, head first.
LargestImage LargestFamily0Image();
// The largest family-1 image a remote's memory takes, 15,617 bytes with macro
// keys, which no default model fills: the default model with macro keys given
// the most pages and keys a model file holds, coded as above.
LargestImage Family1ImageAtMemoryLimit();
