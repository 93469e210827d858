/*
 * Filters the held candidates on the given keys, rebuilds the list and notifies the view. Apply
 * scope passes the listed codes on only when a scope port is set.
 */
#include "app/search/SearchBaseLogic.h"

namespace app {

SearchBaseLogic::SearchBaseLogic(Ports ports, SearchBaseView& view) : ports_(ports), view_(view) {}

void SearchBaseLogic::setCandidates(CandidateSource source, std::vector<SearchCandidate> candidates) {
    list_.SetCandidates(source, std::move(candidates));
}

void SearchBaseLogic::refreshList(const std::vector<EstablishedKey>& keys) {
    {
        // The wait object lives only through filtering and listing; its scope closes before
        // showCandidates runs.
        const WaitBoxShown wait(ports_.waitBox, ports_.texts.text(15));
        FilterResults(list_.Candidates(), list_.Source(), keys, ports_.records);
        list_.ListMatches();
    }
    view_.showCandidates();
}

void SearchBaseLogic::applyScope() {
    if (scope_ && canApplyScope())
        scope_->applySearchScope(list_.Source(), list_.ListedCodes());
}

} // namespace app
