#pragma once

#include "app/dialogs/ModelSelectorLogic.h"

#include <QDialog>

class QLabel;
class QTableView;

namespace app {

// The view of the model selector: the model list on the left; the device
// pages, the keys, the page count and the picture of the current model on the
// right.
class ModelSelector : public QDialog, private ModelSelectorView {
public:
    ModelSelector(AppContext context, std::vector<RemoteModel> models = {}, QWidget* parent = nullptr);

    ModelSelectorLogic& logic() { return logic_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCurrentRow(int row) override;
    void showPageCount(const QString& text) override;
    void showPicture(std::span<const std::uint8_t> jpeg) override;
    void closeWindow(bool accepted) override;

    ModelSelectorLogic logic_;
    QTableView* models_;
    QLabel* pageCount_;
    QLabel* picture_;
};

// Serves a ModelSelectRequest: shows the selector over `parent` with the
// request's model preselected.
bool RunModelSelector(ModelSelectRequest& request, QWidget* parent);

} // namespace app
