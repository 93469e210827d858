#pragma once

#include "app/search/CandidateList.h"
#include "app/search/ResultFilter.h"
#include "app/search/SearchRecordsPort.h"
#include "app/search/SearchScopePort.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"

// What the three code searches share apart from their widgets and their
// picture: the candidates the browser hands over, the result filter and the
// list of the candidates it keeps, and "Apply scope".
namespace app {

class SearchBaseView {
public:
    virtual ~SearchBaseView() = default;
    // The result list was refilled: its rows, the selected row and their count.
    virtual void showCandidates() = 0;
};

class SearchBaseLogic {
public:
    struct Ports {
        TextPort& texts;
        WaitBoxPort& waitBox;
        SearchRecordsPort& records;
    };
    SearchBaseLogic(Ports ports, SearchBaseView& view);

    // The receiver of "Apply scope"; none until set.
    void setScopePort(SearchScopePort* scope) { scope_ = scope; }

    // The candidates of the browser's page `source`. The list is empty until
    // the search refreshes it.
    void setCandidates(CandidateSource source, std::vector<SearchCandidate> candidates);
    const CandidateList& list() const { return list_; }

    // With the wait box: the result filter on the established keys, then the
    // list of the candidates that passed with the first one selected.
    void refreshList(const std::vector<EstablishedKey>& keys);
    void selectRow(int row) { list_.SelectRow(row); }

    // "Apply scope" is enabled while the list has rows.
    bool canApplyScope() const { return list_.RowCount() > 0; }
    // Hands the code numbers of the listed candidates and their page to the
    // browser.
    void applyScope();

private:
    Ports ports_;
    SearchBaseView& view_;
    SearchScopePort* scope_ = nullptr;
    CandidateList list_;
};

} // namespace app
