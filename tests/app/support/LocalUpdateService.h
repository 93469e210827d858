#pragma once

#include "TestService.h"
#include "online/NetworkClient.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>

namespace apptest {

// The local test service serving the update service's files of one case of the
// update fixtures (tests/online/fixtures/update/<case>), with a network client
// of its own pointed at it. A file the case's folder does not hold, such as a
// data file its index names, is served from the default data set of the build.
class LocalUpdateService {
public:
    LocalUpdateService();

    bool listening() const { return listening_; }
    // Serves the files of a case from now on; false when it has no index.
    bool serveCase(const QString& name);
    // The requests the service saw of a file of the update service.
    std::size_t requests(const QString& file) const;
    // All requests the service saw.
    std::size_t requestCount() const { return service.requests().size(); }

    testservice::TestService service;
    online::ConnectionSettings settings;
    online::NetworkClient network{[this] { return settings; }};

private:
    QTemporaryDir served_;
    bool listening_ = false;
};

} // namespace apptest
