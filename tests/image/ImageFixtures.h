#pragma once

#include "data/CodeSet.h"
#include "support/FormatBuilder.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

std::string Hex(const Bytes& bytes, std::size_t from = 0, std::size_t to = std::string::npos);

// A pulse-distance format: leader 9000/4500, one 8-digit parameter field (and
// a second one of `secondDigits` when not 0), and a gap part "500,-x" that
// fills the frame to 100 ms. 0 = 500/500, 1 = 500/1500.
testsupport::FormatBuilder PulseDistance(std::string_view pid, int secondDigits = 0);

// A format of `fields` 32-digit parameter fields of two-bit symbols, 8 code
// bytes each, and no gap.
FormatTree WideFields(int fields);

// The gap length g in ticks from its three code bytes.
std::int64_t GapTicks(const Bytes& codes, std::size_t at);

// PulseDistance with symbols in microseconds: 0 = 560/560, 1 = 560/1690.
testsupport::FormatBuilder ShortPulseDistance(std::string_view pid);

// One or more pages of `keyCount` keys (codes 10 + i) with no code.
CodeSet Pages(int pageCount, int keyCount, bool hasShift = false);
// Gives a key the format and its first parameter.
void Code(CodeSet& info, int page, int entry, int format, std::int64_t value);

// What reading a remote hands over for an image written into it, and where its
// key code area starts (0 when the read leaves it out): family 0 (the image's
// head, text and protocol numbers, then its key code area) and family 1 (the
// head, the range from the slot block to the head, then the data block up to
// the slot block). Memory the image does not fill reads as FF.
Bytes ClassicReadBack(const Bytes& image, std::size_t& secondAreaOffset);
Bytes UsbReadBack(const Bytes& image, std::size_t& secondAreaOffset);

// The bytes of a hex file: two-digit items separated by blanks, "#" starts a comment.
Bytes ReadHexFile(const QString& path);

} // namespace imagetest
