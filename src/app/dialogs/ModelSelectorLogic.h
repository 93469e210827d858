#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DialogPort.h"
#include "app/shared/TextTableModel.h"
#include "data/RemoteModels.h"

#include <cstdint>
#include <span>
#include <vector>

// The remote model selector: the models of "data\model.mod" of the program's
// mode (USB models in USB-model mode, the others otherwise), and for the model
// of the current row its keys, its device pages and its picture.
namespace app {

// Asks the user for a remote model; `currentModelId` is preselected. After
// OK, `chosenModelId` is the id of the chosen model.
struct ModelSelectRequest : DialogRequest {
    int currentModelId = 0;
    int chosenModelId = 0;
};

// What the logic reports to its view.
class ModelSelectorView {
public:
    virtual ~ModelSelectorView() = default;
    virtual void setCurrentRow(int row) = 0;
    virtual void showPageCount(const QString& text) = 0;
    // JPEG bytes of the model's picture; empty shows no picture.
    virtual void showPicture(std::span<const std::uint8_t> jpeg) = 0;
    virtual void closeWindow(bool accepted) = 0;
};

class ModelSelectorLogic {
public:
    // Columns of the model grid: the name, then the hidden id and the position
    // in the model list.
    enum ModelColumn { NameColumn, IdColumn, IndexColumn };

    // `models` may be empty: FormCreate then loads "data\model.mod".
    ModelSelectorLogic(AppContext context, ModelSelectorView& view, std::vector<RemoteModel> models = {});

    TextTableModel& models() { return modelRows_; }
    TextTableModel& keys() { return keyRows_; }
    TextTableModel& pages() { return pageRows_; }

    // Handlers, one per event of the window.
    void FormCreate();
    // Makes the first row of the model with this id (compared as a 16-bit
    // number) current; nothing when no row has it.
    void SelectModelById(std::int16_t id);
    void RowChanged(int row);
    void DblClick(); // closes with OK when there are rows
    void OkClick();  // likewise; nothing on an empty list
    void EscapePressed();

    int currentRow() const { return currentRow_; }
    // The model of the current row; nullptr when there is none.
    const RemoteModel* currentModel() const;

private:
    void showDetails(int row);

    AppContext context_;
    ModelSelectorView& view_;
    std::vector<RemoteModel> list_;
    std::vector<std::size_t> rows_; // position in list_ of each row
    TextTableModel modelRows_;
    TextTableModel keyRows_;
    TextTableModel pageRows_;
    int currentRow_ = -1;
};

} // namespace app
