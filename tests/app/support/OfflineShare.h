#pragma once

#include "online/NetworkClient.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"

#include <cstdint>

namespace apptest {

// A share client with a login of its own and no service behind it, for the
// windows that need one in tests that send no request.
struct OfflineShare {
    online::NetworkClient network{[] { return online::ConnectionSettings{}; }};
    online::ShareLogin login;
    online::ShareClient share{network, login, [] { return std::uint32_t(0); }};
};

} // namespace apptest
