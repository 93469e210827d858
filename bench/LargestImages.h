#pragma once

#include "data/CodeSet.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct CodeDataWork;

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
    // What the image is built from: the coded model before its build. Its
    // formats are those of DefaultProtocolLibrary, which must be the protocol
    // table while it is built again (BuildImageThatFits).
    CodeSet source;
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

// The protocol library of the built data set.
QString DefaultProtocolLibrary();

// Builds the image of a code set of either family into its ImageData, as the
// program does; false when it cannot be built or does not fit the remote's
// memory (ImageSizeLimit).
bool BuildImageThatFits(CodeSet& info, CodeDataWork& work);
