#pragma once

#include "app/codedb/CodeScopes.h"

#include <QString>

#include <cstdint>
#include <vector>

// The candidates of a code search and the rows of its result list.
namespace app {

// Where the candidates come from: the browser's page that handed them over.
enum class CandidateSource : std::int32_t { MyDatabase = 0, Factory = 1 };

// A candidate as the result list shows it: a factory code as the browser's
// code column shows it (device type digit and displayed code number), a user
// database entry as "M" and its code number.
QString CandidateText(const SearchCandidate& candidate, CandidateSource source);

class CandidateList {
public:
    // New candidates; the rows are emptied until the next ListMatches.
    void SetCandidates(CandidateSource source, std::vector<SearchCandidate> candidates);
    CandidateSource Source() const { return source_; }
    const std::vector<SearchCandidate>& Candidates() const { return candidates_; }
    std::vector<SearchCandidate>& Candidates() { return candidates_; }
    // The candidate; nullptr for an index outside the candidates.
    const SearchCandidate* Candidate(int index) const;

    // One row for every candidate that passed the filter, in candidate order;
    // the first row is selected when there is one.
    void ListMatches();
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The candidate index of a row; -1 outside the rows.
    int CandidateOfRow(int row) const;
    // Empty outside the rows.
    QString RowText(int row) const;

    // -1 when no row is selected; a row outside the rows selects none.
    int SelectedRow() const { return selected_; }
    void SelectRow(int row);

    // The code numbers of the rows in row order: the scope a search hands back.
    std::vector<std::int32_t> ListedCodes() const;

private:
    CandidateSource source_ = CandidateSource::Factory;
    std::vector<SearchCandidate> candidates_;
    std::vector<int> rows_;
    int selected_ = -1;
};

} // namespace app
