/*
 * Starts the local test service with the share fixtures plus one extra user, points the settings
 * at its address, and counts requests per operation path.
 */
#include "app/support/LocalShareService.h"

namespace apptest {
namespace {

testservice::ShareFixtures Fixtures() {
    testservice::ShareFixtures fixtures;
    QString error;
    // A fixture folder that fails to load aborts the process at once.
    if (!testservice::LoadShareFixtures(testservice::DefaultShareFixtureFolder(), fixtures, error))
        qFatal("the share fixtures do not read: %s", qPrintable(error));
    fixtures.users.push_back(
        {LocalShareService::UserName, LocalShareService::Password, LocalShareService::Score});
    return fixtures;
}

} // namespace

// The operations are set up on the service in the initializer, before listen() runs in the body.
LocalShareService::LocalShareService() : operations(service, Fixtures()) {
    listening_ = service.listen();
    settings.service = service.url();
}

std::size_t LocalShareService::requests(const char* operation) const {
    // Counts are looked up by the operation's path, so requests to other operations never count.
    return service.requestsFor(testservice::ShareOperations::Path(operation)).size();
}

} // namespace apptest
