#pragma once

#include "data/CodeSet.h"
#include "ircode/Durations.h"

#include <cstdint>
#include <span>
#include <vector>

// Decoding the image read back from a family-1 remote (DownloadImage): every
// key's code data is played through its protocol's chip format table as the
// remote's chip plays it, and the durations are identified with the protocol's
// format. Every offset, count and length comes from the remote and is checked
// against the bytes at hand before it is used.

// Replays one key's code data through a chip format table (without its length
// byte and its checksum) into durations in microseconds, positive marks;
// `carrierHz` receives the table's carrier (0 for none). Empty when the table
// ends before its timings or op list. `tolerance` comes in as the decoder's and
// is widened for short symbols.
DurationList ReplayFormatCode(std::span<const std::uint8_t> code, std::span<const std::uint8_t> table,
                              std::int32_t& carrierHz, double& tolerance);

// The chip format tables of the data block (`area`, from its offset 0), each
// without its length byte and checksum; a table that does not fit stays empty.
std::vector<std::vector<std::uint8_t>> SplitChipTables(std::span<const std::uint8_t> area);

// The parameters a "PID0119" key's 16 code bytes hold, when they are exactly
// what the image builder writes for them.
bool Pid0119Params(std::span<const std::uint8_t> code, std::int64_t& first, std::int64_t& second);

// Decodes the slots of the pages whose code number is -1 and whose slots hold
// coded keys into the code set's keys; the macro steps of a shift slot give
// their delays to the step and to its shift entry, which takes the step's code.
// `protocolNumbers` are those stored after the text, `slotBlock`
// the image's slot block. False when a key's durations decode to nothing; the
// other keys are filled anyway.
bool DecodeUsbImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> area,
                    std::span<const std::uint8_t, 47> slotBlock, CodeSet& info);
