#pragma once

#include <typeindex>

// Modal sub-dialogs as a window's logic sees them: a request struct per dialog
// that carries what the dialog is given and, once accepted, what the user chose.
// The logic fills a request and runs it; which dialog serves it is the
// program's business (DialogRunner), or a test's (a scripted fake).
namespace app {

// Base of every dialog request; a request is a plain struct derived from it.
struct DialogRequest {
    virtual ~DialogRequest() = default;
};

class DialogPort {
public:
    virtual ~DialogPort() = default;
    // Shows the dialog that serves the request's type modally and returns true
    // when the user accepted it; the request then holds the answers. False when
    // the user cancelled or no dialog serves the request.
    virtual bool run(DialogRequest& request) = 0;
};

} // namespace app
