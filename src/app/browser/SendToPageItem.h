#pragma once

#include <QString>

namespace app {

// An item of the browser's grid menus that sends the selected code to a device
// page of the remote being edited.
struct SendToPageItem {
    QString caption; // "-->" + the page name
    int page = 0;
    bool operator==(const SendToPageItem&) const = default;
};

} // namespace app
