#pragma once

#include "data/CodeSet.h"

// What programming does to the code set before the image is built. Plain
// functions over a code set.
namespace app {

// Linked keys share the code of the key they point to. Only models with hidden
// keys have them: a key whose page assignment is not "every page" and equals
// the key code of some key d (the first) takes, on every page and on its shift
// layer, the format and values of key d on page 0.
void CopyLinkedKeys(CodeSet& codes);

// A split model keeps the keys of its second half on page 1; the family-0 image
// holds them on page 0 behind the first `SplitCount` entries.
void MergeSplitPage(CodeSet& codes);
// Page 0's entries from `SplitCount` on lose their code again.
void ClearSplitTail(CodeSet& codes);

} // namespace app
