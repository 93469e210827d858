/*
 * Builds the search panel's tabs: their captions in kind order and, for each kind, the search
 * widget made from the session's services. The key search needs only the shared ports, the context
 * and the browser selection. The transmitting and learning searches also need pointers the session
 * fills in, and they come back as nullptr while those are missing.
 */
#include "app/search/SearchTabs.h"

#include "app/search/KeySearch.h"
#include "app/search/LearningSearch.h"
#include "app/search/TransmittingSearch.h"

namespace app {

QStringList SearchTabCaptions() {
    return {QStringLiteral("Key Code Search"), QStringLiteral("Transimitting Search"),
            QStringLiteral("Learning Search")};
}

// Each search is created with `parent`, so the panel's widget tree owns whatever is returned.
SearchBase* MakeSearch(SearchKind kind, const SearchServices& services, QWidget* parent) {
    switch (kind) {
    case SearchKind::Key:
        return new KeySearch(services.ports, services.context, services.browserSelection, parent);
    case SearchKind::Transmitting:
        // If any one of the four pointers is unset, this kind is not built; the pointers are
        // dereferenced below only after this check.
        if (services.prompts == nullptr || services.device == nullptr || services.builders == nullptr ||
            services.transfers == nullptr)
            break;
        return CreateTransmittingSearch({services.ports.texts, *services.prompts, services.ports.waitBox,
                                         services.ports.records, *services.device, *services.builders,
                                         *services.transfers},
                                        parent);
    case SearchKind::Learning:
        // The learning search needs only the device pointer from the session-filled fields.
        if (services.device == nullptr)
            break;
        return MakeLearningSearch(
            services.context,
            {services.ports.texts, services.ports.waitBox, services.ports.records, *services.device}, parent);
    }
    return nullptr;
}

} // namespace app
