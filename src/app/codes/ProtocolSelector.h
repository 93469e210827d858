#pragma once

#include "app/codes/ProtocolSelectorLogic.h"

#include <QDialog>

class QLineEdit;
class QTableView;
class WaveformView;
class WaveScrollBar;

namespace app {

// The view of the protocol selector: the search edit on top, the format grid,
// the waveform preview of the current row with its scroll bar, Ok and Cancel.
class ProtocolSelector : public QDialog, private ProtocolSelectorView {
public:
    explicit ProtocolSelector(AppContext context = {}, QWidget* parent = nullptr);

    ProtocolSelectorLogic& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCurrentRow(int row) override;
    void showPreview(FormatTreeCopy* tree, int tag) override;
    void closeWindow(bool accepted) override;

    ProtocolSelectorLogic logic_;
    QLineEdit* search_;
    QTableView* grid_;
    WaveformView* preview_;
    WaveScrollBar* scrollBar_;
    bool shown_ = false;
};

// Serves a ProtocolSelectRequest: shows the selector over `parent`.
bool RunProtocolSelector(ProtocolSelectRequest& request, QWidget* parent);

} // namespace app
