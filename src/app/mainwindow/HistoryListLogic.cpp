/*
 * Drives the download history list. HistoryChanged reads into lines_ the lines of the current
 * family's history file that hold filter_, clears the selection and hands their texts to the view.
 * Each line action turns the view's selected line into its history entry through selectedEntry,
 * asks the user through the prompt or dialog ports and changes the file. When the change succeeds,
 * it refills the list through HistoryChanged. The code set's IsUsb flag, read at each call, picks
 * the history file, and a successful load writes the entry into the shared code set and then runs
 * the loaded callback.
 */
#include "app/mainwindow/HistoryListLogic.h"

#include "app/shared/FileDialogs.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "userdata/ExchangeFile.h"
#include "userdata/HistoryFile.h"
#include "userdata/KeyLineText.h"
#include "userdata/SafeFileSave.h"

#include <QDir>

namespace app {
namespace {

const QStringList kExchangeFilters{QStringLiteral("QUZ File(*.QUZ)")};
const QString kExchangeSuffix = QStringLiteral("QUZ");

} // namespace

// With "ab_cd_e" the mark is at index 2 and the offer is "cd_e"; a line without "_" is offered
// whole.
QString RenameOffer(const QString& line) {
    const qsizetype mark = line.indexOf(u'_');
    return mark < 0 ? line : line.mid(mark + 1);
}

HistoryListLogic::HistoryListLogic(AppContext context, Ports ports, HistoryListView& view,
                                   std::function<void()> loaded)
    : context_(context), ports_(ports), view_(view), loaded_(std::move(loaded)) {}

void HistoryListLogic::HistoryChanged() {
    // Every refill drops the selection, because the old line number may now point at another entry
    // or past the end of the list.
    lines_ = LoadHistoryList(filter_, isUsb());
    selected_ = -1;
    QStringList texts;
    for (const HistoryListLine& line : lines_)
        texts.push_back(line.Text);
    view_.setHistoryLines(texts);
}

bool HistoryListLogic::lineActionsEnabled() const {
    return selectedEntry() >= 0;
}

int HistoryListLogic::selectedEntry() const {
    // The line number is checked against lines_ because the view may report a line from before a
    // refill. The line's own Index is returned, so a filtered list still reaches the right entry.
    return selected_ >= 0 && std::size_t(selected_) < lines_.size() ? lines_[std::size_t(selected_)].Index
                                                                    : -1;
}

bool HistoryListLogic::changed(const HistoryChange& change) {
    // A failed change with an empty Error passes silently. Only one that gives a reason shows the
    // box, which names the current family's history file.
    if (!change && !change.Error.isEmpty())
        ShowErrorBox(ports_.prompts, FileNotWrittenText(HistoryFileName(isUsb()), change.Error));
    return bool(change);
}

void HistoryListLogic::actHisLoadExecute() {
    const int entry = selectedEntry();
    // When the entry can't be loaded, the history index and the callback are left alone.
    if (entry < 0 || !LoadHistoryEntry(entry, *context_.codeSet))
        return;
    context_.codeSet->HistoryIndex = entry;
    if (loaded_)
        loaded_();
}

void HistoryListLogic::ListBox1DblClick() {
    if (lineActionsEnabled())
        actHisLoadExecute();
}

void HistoryListLogic::actHisReNameExecute() {
    const int entry = selectedEntry();
    if (entry < 0)
        return;
    // The line number is kept so the renamed line can be selected again after HistoryChanged
    // clears the selection.
    const int line = selected_;
    // "Download History", "New name:"
    QString name = RenameOffer(lines_[std::size_t(line)].Text);
    if (!ports_.prompts.inputText(ports_.texts.text(85), ports_.texts.text(86), name,
                                  kHistoryDescriptionCapacity))
        return;
    if (!changed(RenameHistoryEntry(entry, name, isUsb())))
        return;
    HistoryChanged();
    // The refilled list may be shorter, so the old line is selected again only while the list
    // still reaches it.
    if (std::size_t(line) < lines_.size()) {
        selected_ = line;
        view_.selectHistoryLine(line);
    }
}

void HistoryListLogic::actHisDelExecute() {
    const int entry = selectedEntry();
    if (entry < 0)
        return;
    // "Delete "%s" from the download history?", caption "Attention"
    const QString line = lines_[std::size_t(selected_)].Text;
    if (!AskYesNo(ports_.prompts, FillTextArgs(ports_.texts.text(1007), {line}), ports_.texts.text(44)))
        return;
    if (changed(DeleteHistoryEntry(entry, isUsb())))
        HistoryChanged();
}

void HistoryListLogic::actHisClearExecute() {
    // "Clear the whole download history?", caption "Attention"
    if (!AskYesNo(ports_.prompts, ports_.texts.text(87), ports_.texts.text(44)))
        return;
    if (!changed(ClearHistory(isUsb())))
        return;
    // The list is emptied directly instead of reread, and the code set no longer points at any
    // history entry.
    lines_.clear();
    selected_ = -1;
    view_.setHistoryLines({});
    context_.codeSet->HistoryIndex = -1;
}

void HistoryListLogic::actHisExportExecute() {
    const int entry = selectedEntry();
    if (entry < 0)
        return;
    FileDialogRequest choose = MakeFileDialogRequest(FileDialogRequest::Kind::Save, FileFolder::Exchange);
    choose.filters = kExchangeFilters;
    choose.defaultSuffix = kExchangeSuffix;
    choose.confirmOverwrite = true;
    StripFileNameChars(lines_[std::size_t(selected_)].Text, choose.fileName);
    choose.fileName += QStringLiteral(".QUZ");
    if (!ports_.dialogs.run(choose))
        return;
    QuzReport report;
    // Only a write failure is reported; any other result of the export ends without a message.
    if (ExportHistoryEntry(choose.fileName, entry, isUsb(), &report) == QuzResult::WriteFailed)
        ShowErrorBox(ports_.prompts, FileNotWrittenText(choose.fileName, report.WriteError));
}

void HistoryListLogic::actHisImportExecute() {
    FileDialogRequest choose = MakeFileDialogRequest(FileDialogRequest::Kind::Open, FileFolder::Exchange);
    choose.filters = kExchangeFilters;
    choose.defaultSuffix = kExchangeSuffix;
    if (!ports_.dialogs.run(choose))
        return;
    QuzReport report;
    const QuzResult result = ImportQuzFile(choose.fileName, isUsb(), &report);
    // A write failure names the history file, not the chosen file, because the import writes into
    // the history. Any other result that is not Ok is shown as an invalid file.
    if (result == QuzResult::WriteFailed) {
        ShowErrorBox(ports_.prompts, FileNotWrittenText(HistoryFileName(isUsb()), report.WriteError));
        return;
    }
    if (result != QuzResult::Ok) {
        ShowErrorBox(ports_.prompts, QStringLiteral("Invalid file"));
        return;
    }
    HistoryChanged();
    // The import succeeded, but some of the file's lines were skipped; the user is told which,
    // after the list already shows the new entries.
    if (!report.SkippedLines.empty())
        Inform(ports_.prompts, SkippedLinesText(choose.fileName, report.SkippedLines));
}

void HistoryListLogic::actHisSearchExecute() {
    // "Download History", "Show entries containing:"
    QString filter;
    if (!ports_.prompts.inputText(ports_.texts.text(85), ports_.texts.text(88), filter,
                                  platform::kAnyTextLength))
        return;
    // The filter changes only when the prompt was confirmed; confirming an empty text removes the
    // filter.
    filter_ = filter;
    HistoryChanged();
}

void HistoryListLogic::actHisResetExecute() {
    filter_.clear();
    HistoryChanged();
}

} // namespace app
