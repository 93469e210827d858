/*
 * Holds a search's candidates and the rows of its result list. SetCandidates replaces the
 * candidates and empties the rows, and ListMatches builds one row for each candidate whose Match
 * flag is set. The row accessors map a row back to its candidate index for text and code numbers.
 * The selection is a row index, so it is reset whenever the rows are rebuilt.
 */
#include "app/search/CandidateList.h"

#include "data/CodeLibrary.h"

namespace app {

QString CandidateText(const SearchCandidate& candidate, CandidateSource source) {
    // Only the factory source needs the item index; a My Database candidate shows its group id
    // alone, so GroupId 12 becomes "M12".
    if (source == CandidateSource::Factory)
        return QString::fromStdString(DisplayedCode(candidate.ItemIndex, candidate.GroupId));
    return QStringLiteral("M%1").arg(candidate.GroupId);
}

void CandidateList::SetCandidates(CandidateSource source, std::vector<SearchCandidate> candidates) {
    source_ = source;
    candidates_ = std::move(candidates);
    rows_.clear();
    // The rows are gone, so a previously selected row would name a row that no longer exists.
    selected_ = -1;
}

const SearchCandidate* CandidateList::Candidate(int index) const {
    if (index < 0 || index >= static_cast<int>(candidates_.size()))
        return nullptr;
    return &candidates_[static_cast<std::size_t>(index)];
}

void CandidateList::ListMatches() {
    rows_.clear();
    for (std::size_t c = 0; c < candidates_.size(); ++c)
        if (candidates_[c].Match)
            rows_.push_back(static_cast<int>(c));
    // The selection always falls on the first row or on none, whatever was selected before the
    // rebuild.
    selected_ = rows_.empty() ? -1 : 0;
}

int CandidateList::CandidateOfRow(int row) const {
    if (row < 0 || row >= RowCount())
        return -1;
    return rows_[static_cast<std::size_t>(row)];
}

QString CandidateList::RowText(int row) const {
    // A bad row gives -1 from CandidateOfRow, which Candidate turns into nullptr, so no separate
    // range check is needed here.
    const SearchCandidate* candidate = Candidate(CandidateOfRow(row));
    return candidate ? CandidateText(*candidate, source_) : QString();
}

void CandidateList::SelectRow(int row) {
    selected_ = row >= 0 && row < RowCount() ? row : -1;
}

std::vector<std::int32_t> CandidateList::ListedCodes() const {
    std::vector<std::int32_t> codes;
    codes.reserve(rows_.size());
    // rows_ holds only indices taken from candidates_ in ListMatches, and SetCandidates clears
    // rows_, so this indexing stays in range.
    for (const int c : rows_)
        codes.push_back(candidates_[static_cast<std::size_t>(c)].GroupId);
    return codes;
}

} // namespace app
