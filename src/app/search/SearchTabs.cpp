#include "app/search/SearchTabs.h"

#include "app/search/KeySearch.h"

namespace app {

QStringList SearchTabCaptions() {
    return {QStringLiteral("Key Code Search"), QStringLiteral("Transimitting Search"),
            QStringLiteral("Learning Search")};
}

SearchBase* MakeSearch(SearchKind kind, const SearchServices& services, QWidget* parent) {
    switch (kind) {
    case SearchKind::Key:
        return new KeySearch(services.ports, services.context, services.browserSelection, parent);
    case SearchKind::Transmitting:
    case SearchKind::Learning:
        break;
    }
    return nullptr;
}

} // namespace app
