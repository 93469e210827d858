#pragma once

#include "app/search/KeySearchLogic.h"
#include "app/search/SearchBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The view of the key search (the first tab of the browser's search panel):
// "Assign Code", the labels of the assigned code, the box "Find same key code"
// over the search base's count, list and "Apply scope", and the picture in
// key-selection mode. Layout and forwarding only.
namespace app {

class KeySearch : public SearchBase, private KeySearchView {
    Q_OBJECT

public:
    KeySearch(SearchBaseLogic::Ports ports, AppContext context, BrowserSelectionSource selection,
              QWidget* parent = nullptr);

    KeySearchLogic& keyLogic() { return keyLogic_; }
    // "Assign Code" follows the browser's page and rows.
    void browserSelectionChanged() override { updateActions(); }

private:
    // The box and "Assign Code" enabled as the logic allows.
    void updateActions();

    // KeySearchView
    void setMarkBox(bool checked) override;
    void showAssigned(const QString& code, const QString& brand, const QString& model) override;
    void refreshCandidates() override { refreshResults(); }
    int activeKey() const override { return picture().Keys().Active(); }
    bool activeKeyHasCode() const override { return picture().Keys().ActiveHasCode(); }
    bool keyMarked(int key) const override { return picture().Keys().KeyChecked(key); }
    void markKey(int key, bool marked) override;
    void layLibraryCode(std::int32_t code) override;
    std::optional<MyDatabaseEntry> layMyDatabaseEntry(int entry) override;

    QPushButton* assign_;
    QLabel* code_;
    QLabel* brand_;
    QLabel* model_;
    QCheckBox* mark_;
    KeySearchLogic keyLogic_;
};

} // namespace app
