#pragma once

#include "app/codes/CodeEditorLogic.h"
#include "data/CodeSet.h"
#include "userdata/UserDatabase.h"

// What the code editor is given to edit an entry of the user database.
namespace app {

// The editor's request for `entry`, the entry at `index` of the user database,
// on the key table of the model of `model`: one slot per key-table column
// (both layers with a shift layer), with the column's key number and key
// code. The entry's key records are laid on the slots by position; a record
// whose protocol id names a format of the protocol table gives its slot that
// format, its values (as many as the format has parameters) and its key name,
// any other record leaves its slot without a code or name.
CodeEditRequest EntryEditRequest(const CodeSet& model, const MyDatabaseEntry& entry, int index);

} // namespace app
