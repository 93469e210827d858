#pragma once

#include "app/shared/DialogPort.h"

#include <functional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

class QWidget;

namespace app {

// The program's DialogPort: each request type is served by a function that
// builds the dialog over a parent, shows it modally, copies the answers into
// the request and returns whether the user accepted.
class DialogRunner final : public DialogPort {
public:
    // `owner` becomes the parent of every dialog; without one, the window active
    // when the dialog opens.
    explicit DialogRunner(QWidget* owner = nullptr) : owner_(owner) {}

    template <class Request> void serve(std::function<bool(Request&, QWidget* parent)> show) {
        static_assert(std::is_base_of_v<DialogRequest, Request>);
        shows_[typeid(Request)] = [show = std::move(show)](DialogRequest& r, QWidget* parent) {
            return show(static_cast<Request&>(r), parent);
        };
    }

    bool run(DialogRequest& request) override;

private:
    QWidget* owner_;
    std::unordered_map<std::type_index, std::function<bool(DialogRequest&, QWidget*)>> shows_;
};

} // namespace app
