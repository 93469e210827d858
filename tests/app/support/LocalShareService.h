#pragma once

#include "ShareOperations.h"
#include "TestService.h"
#include "online/NetworkClient.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"

#include <cstdint>

namespace apptest {

// The local test service serving the share operations from the fixtures, with
// a share client of its own pointed at it: the login it updates and the
// throttle's clock (`now`, which a test moves) belong to the test.
class LocalShareService {
public:
    // A user of the service beside the fixtures' ones, with a password that no
    // file holds by chance.
    static inline const QString UserName = QStringLiteral("walker");
    static inline const QString Password = QStringLiteral("Qv7#Ztx-walker");
    static constexpr int Score = 23;

    LocalShareService();

    bool listening() const { return listening_; }
    // The requests the service saw of an operation ("ChkUser", ...).
    std::size_t requests(const char* operation) const;

    testservice::TestService service;
    testservice::ShareOperations operations;
    online::ConnectionSettings settings;
    online::NetworkClient network{[this] { return settings; }};
    online::ShareLogin login;
    std::uint32_t now = 1000;
    online::ShareClient share{network, login, [this] { return now; }};

private:
    bool listening_ = false;
};

} // namespace apptest
