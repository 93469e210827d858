#pragma once

#include "app/search/KeySearchLogic.h"
#include "app/search/SearchBase.h"
#include "app/search/TransmittingSearchLogic.h"
#include "app/shared/AppContext.h"

#include <QStringList>

// The searches of the browser's search panel, one per tab, and what they are
// made with. A search that needs more than these adds it to SearchServices
// (the session fills it in) and its case to MakeSearch.
namespace app {

enum class SearchKind { Key = 0, Transmitting = 1, Learning = 2 };
inline constexpr int kSearchKindCount = 3;

// The captions of the panel's tabs, in kind order.
QStringList SearchTabCaptions();

struct SearchServices {
    SearchBaseLogic::Ports ports; // texts, wait box, the records the filter reads
    AppContext context;
    // The code selected in the browser ("Assign Code" of the key search); the
    // browser sets it to its own.
    BrowserSelectionSource browserSelection;
    // What the transmitting search asks with and sends its test packets
    // through, and the device the learning search learns from; the session
    // sets them. Without them their tabs stay empty.
    PromptPort* prompts = nullptr;
    DevicePort* device = nullptr;
    ImageBuilderPort* builders = nullptr;
    TransferStatePort* transfers = nullptr;
};

// The search of a tab, a child of `parent`; nullptr for a kind not built yet.
SearchBase* MakeSearch(SearchKind kind, const SearchServices& services, QWidget* parent);

} // namespace app
