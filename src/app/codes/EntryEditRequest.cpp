/*
 * Builds the editor's request for one user-database entry: decodes its CP936 texts, sizes the key
 * slots to the model's key table, gives each slot its key number and key code, and lays the
 * entry's key records on the slots by position through TakeRecord.
 */
#include "app/codes/EntryEditRequest.h"

#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "ircode/TextFields.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace app {
namespace {

// Puts the code of a key record on its slot, when its protocol is known.
void TakeRecord(const MyDatabaseKey& record, ColumnCode& slot) {
    // The trimmed protocol id is both the lookup key and what the slot keeps.
    const std::string_view pid = TrimBlanks(record.Pid);
    const int format = FindFormatByPid(pid);
    // A record whose protocol is not in the table leaves the slot with only its key number and key
    // code.
    if (format < 0)
        return;
    const FormatTree* tree = ProtocolTable[std::size_t(format)].Tree.get();
    if (tree == nullptr || tree->RootRecord() == nullptr)
        return;
    slot.FormatIndex = format;
    slot.Pid = std::string(pid);
    slot.ProtocolName = tree->RootRecord()->Name();
    slot.Caption = record.Name;
    // The smallest of the three limits, so a format with 4 parameters copies 4 values and no array
    // is read past its end.
    const int values = std::min({tree->ParamCount(), kMyDbParamCount, kColumnCodeParamCount});
    for (int k = 0; k < values; ++k)
        slot.Params[std::size_t(k)] = record.Params[std::size_t(k)];
}

} // namespace

CodeEditRequest EntryEditRequest(const CodeSet& model, const MyDatabaseEntry& entry, int index) {
    CodeEditRequest request;
    request.device = platform::FromCp936(entry.Device);
    request.brand = platform::FromCp936(entry.Brand);
    request.model = platform::FromCp936(entry.Model);
    request.entryId = platform::FromCp936(entry.Id);
    request.entryIndex = index;
    // One slot per key-table column, doubled with a shift layer: 30 keys with shift give 60 slots.
    const int columns = int(model.KeyCount) * (model.HasShift ? 2 : 1);
    request.keySlots.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        ColumnCode& slot = request.keySlots[std::size_t(c)];
        slot.KeyNumber = KeyNumberOfColumn(model, c);
        slot.KeyCode = std::uint8_t(KeyCodeOfColumn(model, c));
        // Records past the last slot are dropped; slots past the last record stay without a code.
        if (std::size_t(c) < entry.Keys.size())
            TakeRecord(entry.Keys[std::size_t(c)], slot);
    }
    return request;
}

} // namespace app
