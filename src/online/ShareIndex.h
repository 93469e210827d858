#pragma once

#include "online/ShareRecords.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// "Data\ShareIndex.dat": the last list of shared remotes the service sent, kept
// as the whole unpacked list reply. It is valid when its length is at least
// 294, equals the header's whole-reply length and equals 293 + 286 x the
// header's item count.
namespace online {

// "Data\ShareIndex.dat" in the user's folder.
QString ShareIndexPath();

// Saves a list reply as the share index, atomically, creating the "Data"
// folder when missing; false when it could not be written (the previous file
// is then as it was).
bool SaveShareIndex(std::span<const std::uint8_t> reply);

// The items of a list reply that is valid as a share index, device, brand and
// model trimmed and in upper case; none for any other.
void LoadShareIndex(std::span<const std::uint8_t> reply, std::vector<ShareItem>& items);

// The items of the saved share index, device and brand trimmed and in upper
// case, model trimmed. None when there is no file. A file of the right length
// whose item count does not fit it is deleted; one of another length is left
// alone.
void LoadShareIndexFile(std::vector<ShareItem>& items);

// The item count of a valid saved share index; 0 for none.
int GetShareIndexCount();

} // namespace online
