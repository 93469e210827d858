#pragma once

#include "app/search/ResultFilter.h"
#include "widgets/KeyAreas.h"

#include <initializer_list>
#include <vector>

// Small records for the tests of the code searches: a protocol table of two
// formats, the twenty search keys without a picture, and key blocks and user
// database entries written in a line.
namespace searchtest {

// Format 0 is "PID0001" with two parameters, format 1 "PID0002" with three.
std::vector<FormatTree> TwoFormats();

KeyCode Code(std::int32_t format, std::initializer_list<std::int32_t> values);

// The keys of the search picture (the search key table), without codes or ticks.
KeyAreaModel SearchKeys();
// Gives key `index` the code and a tick.
void Mark(KeyAreaModel& keys, int index, const KeyCode& code);

LibraryKey Item(const char* pid, std::uint8_t keyNumber, std::initializer_list<std::int32_t> values);
StoredKeyBlock Block(std::string codeText, std::vector<LibraryKey> items);
// One group holding the blocks in order.
KeyDatabaseContent KeyDatabase(std::vector<std::optional<StoredKeyBlock>> blocks);

MyDatabaseKey Record(const char* name, const char* pid, std::initializer_list<std::int64_t> values);
MyDatabaseEntry Entry(std::vector<MyDatabaseKey> keys);

} // namespace searchtest
