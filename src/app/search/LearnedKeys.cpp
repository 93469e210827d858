/*
 * Writes a learned code onto a search-picture key and marks the key, or strips a key's format and
 * mark while leaving its values in place.
 */
#include "app/search/LearnedKeys.h"

namespace app {

void MarkLearnedKey(KeyAreaModel& keys, int key, const LearnedKeyCode& code) {
    keys.SetKeyCode(key, KeyCode{code.FormatIndex, code.ValueCount, code.Values});
    keys.SetKeyChecked(key, true);
}

void UnmarkLearnedKey(KeyAreaModel& keys, int key) {
    // Read, change and write back, so only FormatIndex is altered and the stored values survive.
    KeyCode code = keys.GetKeyCode(key);
    code.FormatIndex = -1;
    keys.SetKeyCode(key, code);
    keys.SetKeyChecked(key, false);
}

} // namespace app
