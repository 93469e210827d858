/*
 * A 10 ms timer hands the active modal widget to handle. It fires only inside event loops that act
 * enters, and it stops when the call returns.
 */
#include "app/support/ModalHandler.h"

#include <QApplication>
#include <QTimer>

namespace apptest {

void WithModalHandler(const std::function<void(QWidget&)>& handle, const std::function<void()>& act) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            handle(*modal);
    });
    poll.start(10);
    act();
}

} // namespace apptest
