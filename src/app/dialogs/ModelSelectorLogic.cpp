/*
 * Holds the model list, the rows shown for the program's mode and the current row, and fills the
 * three text tables from them. FormCreate builds the rows and shows the first one; RowChanged and
 * SelectModelById move the current row and refill the keys, pages, picture and page count through
 * showDetails. currentModel maps the current row back through rows_ to its entry in the list.
 */
#include "app/dialogs/ModelSelectorLogic.h"

#include "platform/TextCodec.h"

namespace app {

ModelSelectorLogic::ModelSelectorLogic(AppContext context, ModelSelectorView& view,
                                       std::vector<RemoteModel> models)
    : context_(context), view_(view), list_(std::move(models)),
      modelRows_({QStringLiteral("Remote Control Model"), QStringLiteral("ID"), QStringLiteral("idx")}),
      keyRows_({QStringLiteral("No."), QStringLiteral("Key Name")}),
      pageRows_({QStringLiteral("Page Name")}) {}

// Only models whose IsUsb equals the options' UsbMode get a row. rows_ keeps each row's list
// position: if list entries 0 and 2 match, row 1 stands for entry 2.
void ModelSelectorLogic::FormCreate() {
    if (list_.empty())
        LoadModels(list_);
    rows_.clear();
    std::vector<QStringList> texts;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const RemoteModel& model = list_[i];
        if (model.IsUsb != context_.options->UsbMode)
            continue;
        rows_.push_back(i);
        texts.push_back(
            {platform::FromCp936(model.Name), QString::number(model.ModelId), QString::number(i)});
    }
    modelRows_.setRows(std::move(texts));
    // currentRow_ is set before setCurrentRow, so the RowChanged that the view echoes finds the
    // same row and does nothing.
    currentRow_ = rows_.empty() ? -1 : 0;
    if (currentRow_ >= 0)
        view_.setCurrentRow(currentRow_);
    // If the list has models but none for this mode, showDetails(-1) empties the key and page
    // tables.
    if (!list_.empty())
        showDetails(currentRow_);
}

void ModelSelectorLogic::SelectModelById(std::int16_t id) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (list_[rows_[r]].ModelId == id) {
            RowChanged(int(r));
            view_.setCurrentRow(int(r));
            return;
        }
    }
}

// A row out of range, or equal to the current row, changes nothing.
void ModelSelectorLogic::RowChanged(int row) {
    if (row < 0 || row >= int(rows_.size()) || row == currentRow_)
        return;
    currentRow_ = row;
    showDetails(row);
}

void ModelSelectorLogic::DblClick() {
    // With no rows the caller would read a model that is not there.
    if (!rows_.empty())
        view_.closeWindow(true);
}

void ModelSelectorLogic::OkClick() {
    DblClick();
}

void ModelSelectorLogic::EscapePressed() {
    view_.closeWindow(false);
}

const RemoteModel* ModelSelectorLogic::currentModel() const {
    if (currentRow_ < 0 || currentRow_ >= int(rows_.size()))
        return nullptr;
    return &list_[rows_[std::size_t(currentRow_)]];
}

// With no model only the key and page tables are emptied; the picture and page count keep their
// old content. Keys are numbered from 1 in the first column.
void ModelSelectorLogic::showDetails(int row) {
    const RemoteModel* model =
        row >= 0 && row < int(rows_.size()) ? &list_[rows_[std::size_t(row)]] : nullptr;
    if (!model) {
        keyRows_.clear();
        pageRows_.clear();
        return;
    }
    std::vector<QStringList> keys;
    for (std::size_t k = 0; k < model->Keys.size(); ++k)
        keys.push_back({QString::number(k + 1), platform::FromCp936(model->Keys[k].Name)});
    keyRows_.setRows(std::move(keys));
    view_.showPicture(model->Picture);
    view_.showPageCount(QString::number(model->PageNames.size()));
    std::vector<QStringList> pages;
    for (const std::string& name : model->PageNames)
        pages.push_back({platform::FromCp936(name)});
    pageRows_.setRows(std::move(pages));
}

} // namespace app
