#pragma once

#include "app/codedb/BrowserSelection.h"
#include "app/shared/AppContext.h"
#include "userdata/UserDatabase.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The key search "Key Code Search": the user takes a known code from the
// browser ("Assign Code"), which lays its key codes on the picture of the twenty
// search keys, marks the keys whose codes must be the same ("Find same key
// code": the box or a double click on a key), and the candidate list narrows to
// the codes with the same code on every marked key. Marks stay when another
// code is assigned; a marked key the new code lacks is then left out of the
// comparison.
namespace app {

// The code selected in the browser, read when "Assign Code" runs.
using BrowserSelectionSource = std::function<BrowserSelection()>;

class KeySearchView {
public:
    virtual ~KeySearchView() = default;
    // The box "Find same key code", set without running its handler.
    virtual void setMarkBox(bool checked) = 0;
    // The labels of the assigned code: the code as displayed, its brand and model.
    virtual void showAssigned(const QString& code, const QString& brand, const QString& model) = 0;
    // The candidates filtered on the marked keys and listed anew.
    virtual void refreshCandidates() = 0;
    // The picture's keys: the active one (-1 for none), whether it holds a code
    // with a format, and the marks.
    virtual int activeKey() const = 0;
    virtual bool activeKeyHasCode() const = 0;
    virtual bool keyMarked(int key) const = 0;
    // Sets a key's mark and shows it.
    virtual void markKey(int key, bool marked) = 0;
    // Lays a factory code's key codes on the picture and shows them.
    virtual void layLibraryCode(std::int32_t code) = 0;
    // Loads the user database and lays entry `entry`'s key codes on the picture
    // (none for an entry past the file) and shows them; the entry laid.
    virtual std::optional<MyDatabaseEntry> layMyDatabaseEntry(int entry) = 0;
};

class KeySearchLogic {
public:
    // An entry index that the My Database grid shows for no entry.
    static constexpr int kNoEntry = 65535;

    KeySearchLogic(AppContext context, BrowserSelectionSource selection, KeySearchView& view);

    // The picture's key `active` was pressed and is now the active key: the box
    // shows its mark.
    void KeyMouseEvt(int active);
    // A double click on the picture: the active key's mark turned over.
    void DblClick();
    // The user set the box: the active key's mark follows it.
    void CheckBox1Click(bool checked);
    // The box can be used: the active key has a code whose format is known.
    bool markBoxEnabled() const { return view_.activeKeyHasCode(); }

    // "Assign Code": the code of the browser's current row (factory or My
    // Database page) laid on the picture with its labels, then the list
    // refreshed. Without a selected brand or with a row that points nowhere
    // nothing changes.
    void actAssignCodeExecute();
    // The browser's factory or My Database page is current and its grid has rows.
    bool assignEnabled() const;

private:
    void assignFactory(int record);
    void assignMyDatabase(int entry);
    void setMark(bool marked);

    AppContext context_;
    BrowserSelectionSource selection_;
    KeySearchView& view_;
    // The box and the double click do nothing until the first key press or
    // "Assign Code".
    bool eventsOn_ = false;
};

} // namespace app
