/*
 * Keeps the key search's rules apart from its widgets. It reads the browser's selection through
 * the source function and checks the index against the factory catalogue or the user-database
 * index. It then drives the view to show labels, lay key codes and mark keys. Mark changes are
 * gated by eventsOn_ and by whether the active key has a code, and every mark change or accepted
 * assignment ends with refreshCandidates so the list follows.
 */
#include "app/search/KeySearchLogic.h"

#include "platform/TextCodec.h"

namespace app {

KeySearchLogic::KeySearchLogic(AppContext context, BrowserSelectionSource selection, KeySearchView& view)
    : context_(context), selection_(std::move(selection)), view_(view) {}

void KeySearchLogic::KeyMouseEvt(int active) {
    // The box only mirrors the pressed key's mark; setMarkBox runs no handler, so no mark changes
    // here.
    view_.setMarkBox(view_.keyMarked(active));
    eventsOn_ = true;
}

void KeySearchLogic::DblClick() {
    if (!eventsOn_ || !markBoxEnabled())
        return;
    // This toggles the mark: a marked key becomes unmarked. The box is updated to the new state
    // before the mark itself is set.
    const bool marked = !view_.keyMarked(view_.activeKey());
    view_.setMarkBox(marked);
    setMark(marked);
}

void KeySearchLogic::CheckBox1Click(bool checked) {
    if (!eventsOn_ || !markBoxEnabled())
        return;
    setMark(checked);
}

void KeySearchLogic::setMark(bool marked) {
    view_.markKey(view_.activeKey(), marked);
    view_.refreshCandidates();
}

bool KeySearchLogic::assignEnabled() const {
    // With an empty selection function there is nothing to read, so assigning stays off.
    if (!selection_)
        return false;
    const BrowserSelection selected = selection_();
    return selected.source != BrowserSelection::Other && selected.hasRows;
}

void KeySearchLogic::actAssignCodeExecute() {
    // The box is cleared and events are turned on before any check, so even an assignment that is
    // rejected below leaves them this way.
    view_.setMarkBox(false);
    eventsOn_ = true;
    if (!selection_)
        return;
    const BrowserSelection selected = selection_();
    if (!selected.brandSelected || selected.index < 0)
        return;
    if (selected.source == BrowserSelection::Factory) {
        // A factory index is a record of remoteDb's Models; an index out of range returns before
        // anything is shown or refreshed.
        if (std::size_t(selected.index) >= context_.remoteDb->Models.size())
            return;
        assignFactory(selected.index);
    } else if (selected.source == BrowserSelection::MyDatabase) {
        // kNoEntry is tested first because it names no entry at all, whatever the index's size.
        if (selected.index == kNoEntry ||
            std::size_t(selected.index) >= context_.myDatabaseIndex->Models.size())
            return;
        assignMyDatabase(selected.index);
    } else {
        return;
    }
    // This is reached only after one of the two branches assigned a code.
    view_.refreshCandidates();
}

void KeySearchLogic::assignFactory(int record) {
    const CodeCatalogue& db = *context_.remoteDb;
    const CatalogueModel& model = db.Models[std::size_t(record)];
    // An Owner that is negative or past Brands gives an empty brand label instead of indexing out
    // of range.
    const bool hasBrand = model.Owner >= 0 && std::size_t(model.Owner) < db.Brands.size();
    // Catalogue names are stored as CP936 bytes and converted for display; the code text comes
    // from DisplayedCode with the model's device type and code number.
    view_.showAssigned(QString::fromStdString(DisplayedCode(int(model.DeviceType), model.CodeNumber)),
                       hasBrand ? platform::FromCp936(db.Brands[std::size_t(model.Owner)].Name) : QString(),
                       platform::FromCp936(model.Name));
    view_.layLibraryCode(model.CodeNumber);
}

void KeySearchLogic::assignMyDatabase(int entry) {
    // An entry past the file leaves every key without a code and the labels as they were.
    if (const std::optional<MyDatabaseEntry> laid = view_.layMyDatabaseEntry(entry))
        view_.showAssigned(QStringLiteral("M") + platform::FromCp936(laid->Id),
                           platform::FromCp936(laid->Brand), platform::FromCp936(laid->Model));
}

} // namespace app
