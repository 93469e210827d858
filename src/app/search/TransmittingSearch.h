#pragma once

#include "app/search/SearchBase.h"
#include "app/search/TransmittingSearchLogic.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The transmitting search's window, the second tab of the browser's search
// panel: the search base with the current code number, Prior and Next, the
// interval of automatic stepping with "Auto Start" and "Stop", and "Checked
// ok" for the active key. Stepping stops when the window is hidden (the
// browser closes) and when it is deleted.
namespace app {

// The program's TransferStatePort: a transfer dialog is on the screen.
class VisibleTransferDialog final : public TransferStatePort {
public:
    bool transferOpen() const override;
};

class TransmittingSearch : public SearchBase, private TransmittingSearchView {
    Q_OBJECT

public:
    using Ports = TransmittingSearchLogic::Ports;
    explicit TransmittingSearch(Ports ports, online::TickClock clock = online::SystemTicks,
                                QWidget* parent = nullptr);
    ~TransmittingSearch() override;

    TransmittingSearchLogic& rushLogic() { return rush_; }
    void refreshResults() override;

    // A step or another handler runs.
    bool busy() const override { return rush_.busy(); }
    // Stepping stops at once; the rest as SearchBase says.
    void retire(QObject* context, std::function<void()> next) override {
        rush_.retire(context, std::move(next));
    }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showCodeNumber(const QString& text) override;
    void showChecked(bool checked) override;
    void showSelectedRow(int row) override;
    void redrawPicture() override;
    void flashActiveKey() override;
    void updateActions() override;

    QLabel* codeNumber_;
    QPushButton* prior_;
    QPushButton* next_;
    QSpinBox* interval_;
    QPushButton* autoStart_;
    QPushButton* stop_;
    QCheckBox* checked_;
    TransmittingSearchLogic rush_;
};

// The transmitting search as the search panel embeds it.
SearchBase* CreateTransmittingSearch(const TransmittingSearch::Ports& ports, QWidget* parent);

} // namespace app
