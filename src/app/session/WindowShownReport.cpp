#include "app/session/WindowShownReport.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace app {
namespace {

// Follows the window from its first show to its first expose; the line goes out
// from the event loop right after that expose was handled, which painted and
// flushed the first frame.
class ShownWatch final : public QObject {
public:
    explicit ShownWatch(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && window_.windowHandle()) {
            window_.removeEventFilter(this);
            window_.windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && window_.windowHandle() == watched &&
                   window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "%s\n", kWindowShownLine);
                std::fflush(stderr);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

} // namespace

void ReportWhenFirstShown(QWidget& window) {
    if (!qEnvironmentVariableIsEmpty("QUZ_REPORT_SHOWN"))
        new ShownWatch(window);
}

} // namespace app
