#pragma once

#include "app/search/LearnedCode.h"
#include "widgets/KeyAreas.h"

// The marks of the learning search on the search picture's keys.
namespace app {

// The learned code onto key `key`, which is marked.
void MarkLearnedKey(KeyAreaModel& keys, int key, const LearnedKeyCode& code);
// The key's code loses its format (its values stay) and the key its mark.
void UnmarkLearnedKey(KeyAreaModel& keys, int key);

} // namespace app
