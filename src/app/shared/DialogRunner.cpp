/*
 * Dispatches a request to the show function registered for its dynamic type. A type with no
 * registered function answers false and shows nothing.
 */
#include "app/shared/DialogRunner.h"

#include <QApplication>
#include <QWidget>

namespace app {

bool DialogRunner::run(DialogRequest& request) {
    const auto it = shows_.find(typeid(request));
    if (it == shows_.end())
        return false;
    return it->second(request, owner_ ? owner_ : QApplication::activeWindow());
}

} // namespace app
