#pragma once

#include "app/dialogs/AboutBoxLogic.h"

#include <QDialog>

class QLabel;

namespace app {

// The view of the about box: 644 x 220 without a picture; with
// "help\images\about.jpg" the size of that picture, which fills it.
class AboutBox : public QDialog {
public:
    static constexpr QSize DesignedSize{644, 220};

    AboutBox(AppContext context, AboutBoxLogic::Ports ports, QString programFile, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AboutBoxLogic logic_;
    QLabel* netAddress_;
    QLabel* email_;
};

// Serves an AboutRequest with the running program's version.
bool ShowAboutBox(AboutRequest& request, QWidget* parent, AboutBoxLogic::Ports ports);

} // namespace app
