#pragma once

#include "app/search/CandidateListModel.h"
#include "app/search/CodeSearch.h"
#include "app/search/SearchBaseLogic.h"
#include "widgets/KeyAreaPicture.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

// The part of a code search's window that the three searches share: the
// picture of the twenty search keys on the right; on the left the search's own
// controls, the number of listed candidates, the list of the candidates that
// passed the filter and "Apply scope", enabled only while the list has rows.
namespace app {

class SearchBase : public QWidget, public SearchBaseView, public CodeSearch {
    Q_OBJECT

public:
    explicit SearchBase(SearchBaseLogic::Ports ports, QWidget* parent = nullptr);

    KeyAreaPicture& picture() { return *picture_; }
    const KeyAreaPicture& picture() const { return *picture_; }
    SearchBaseLogic& logic() { return logic_; }
    // Where a search puts its own controls, above the count and the list.
    QVBoxLayout& controlArea() { return *controls_; }
    // The caption in front of the count; "Current Code Count:" until a search changes it.
    QLabel& countCaption() { return *countCaption_; }
    QListView& resultList() { return *list_; }

    // The browser's hand-over: the candidates of its page `source`, then the
    // search's refresh.
    void setCandidates(CandidateSource source, std::vector<SearchCandidate> candidates) override;
    void setScopePort(SearchScopePort* scope) override { logic_.setScopePort(scope); }
    // The search's refresh of its result list; the filter on the ticked keys
    // unless a search does otherwise.
    virtual void refreshResults();

    // The search was translated anew; what it shows from the language texts
    // follows the new language.
    virtual void languageChanged() {}

    // One of the search's handlers runs (its wait box or a device send lets
    // events through): it must not be deleted now.
    virtual bool busy() const { return false; }
    // Stops what the search runs; nothing of it runs any more, and `next` is
    // called on `context` from the event loop once no handler of it runs.
    virtual void retire(QObject* context, std::function<void()> next);
    // The list refreshed on the picture's list of confirmed keys, or on its
    // ticked keys.
    void refreshList(bool useCheckedList);

    // A candidate's codes on the picture: a factory candidate's by its code
    // number, a user database candidate's by its entry. False for an index
    // outside the candidates.
    bool layCandidateCodes(int candidateIndex);
    void loadLibraryCodeKeys(std::int32_t code);
    // Loads the user database; the entry laid, nothing for an index outside it.
    std::optional<MyDatabaseEntry> loadMyDatabaseCodeKeys(int entry);

    void showCandidates() override;

signals:
    // The user picked a row of the result list.
    void rowClicked(int row);

private:
    SearchRecordsPort& records_;
    KeyAreaPicture* picture_;
    QVBoxLayout* controls_;
    QLabel* countCaption_;
    QLabel* count_;
    QListView* list_;
    QPushButton* apply_;
    SearchBaseLogic logic_;
    CandidateListModel model_;
};

// Deletes a search that is replaced or closed: at once when it is idle, else
// hidden and retired at once and deleted from the event loop after its running
// handler returned, so that a tab change that arrives inside one of its steps
// never deletes it under its own call. Nothing for nullptr.
void DeleteSearchWhenIdle(SearchBase* search, QObject* context);

} // namespace app
