#include "app/session/WindowShownReport.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace app {
namespace {

// Follows the window from its first show to its first expose; `then` runs
// from the event loop right after that expose was handled, which painted and
// flushed the first frame.
class ShownWatch final : public QObject {
public:
    ShownWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), window_(window), then_(std::move(then)) {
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
                then_();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    std::function<void()> then_;
};

} // namespace

void WhenFirstShown(QWidget& window, std::function<void()> then) {
    new ShownWatch(window, std::move(then));
}

void ReportWhenFirstShown(QWidget& window) {
    if (qEnvironmentVariableIsEmpty("QUZ_REPORT_SHOWN"))
        return;
    WhenFirstShown(window, [] {
        std::fprintf(stderr, "%s\n", kWindowShownLine);
        std::fflush(stderr);
    });
}

} // namespace app
