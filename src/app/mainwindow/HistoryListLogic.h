#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "userdata/History.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The download history beside the key table: one line per recording of the
// history file of the current model's family (newest first), refilled after
// every recording and every change, and its actions Load History, Delete,
// Clear all, Rename, Export and Import of ".QUZ" exchange files, Search and
// Reset of the filter.
namespace app {

// What the list's logic reports to its view.
class HistoryListView {
public:
    virtual ~HistoryListView() = default;
    // The list's lines in place of the old ones, none selected.
    virtual void setHistoryLines(const QStringList& lines) = 0;
    // Selects a line (-1: none).
    virtual void selectHistoryLine(int line) = 0;
};

// The text a rename offers for a line: what follows its first "_" (the
// date), or the whole line without one.
QString RenameOffer(const QString& line);

class HistoryListLogic {
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DialogPort& dialogs;
    };
    // `loaded` shows the code set after an entry was loaded into it.
    HistoryListLogic(AppContext context, Ports ports, HistoryListView& view, std::function<void()> loaded);

    // The history changed (a recording, or an action here): the lines of the
    // current family's file that hold the filter.
    void HistoryChanged();
    // The view reports the line the user selected (-1: none).
    void setSelectedLine(int line) { selected_ = line; }
    int selectedLine() const { return selected_; }
    const std::vector<HistoryListLine>& lines() const { return lines_; }
    const QString& HistoryFilter() const { return filter_; }

    void actHisLoadExecute();
    void ListBox1DblClick();
    void actHisReNameExecute();
    void actHisDelExecute();
    void actHisClearExecute();
    void actHisExportExecute();
    void actHisImportExecute();
    void actHisSearchExecute();
    void actHisResetExecute();

    // Enabling: Load, Rename, Delete and Export need a selected line; Clear
    // all needs lines; Reset a filter. Import and Search are always enabled.
    bool lineActionsEnabled() const;
    bool clearEnabled() const { return !lines_.empty(); }
    bool resetEnabled() const { return !filter_.isEmpty(); }

private:
    bool isUsb() const { return context_.codeSet->IsUsb; }
    // The entry of the selected line; -1 without one.
    int selectedEntry() const;
    // A change that failed on the file is told with the file and why.
    bool changed(const HistoryChange& change);

    AppContext context_;
    Ports ports_;
    HistoryListView& view_;
    std::function<void()> loaded_;
    std::vector<HistoryListLine> lines_;
    int selected_ = -1;
    QString filter_;
};

} // namespace app
