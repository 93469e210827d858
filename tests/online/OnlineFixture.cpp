/*
 * Loads the share service's fixtures from their default folder, and fails the current test with
 * the loader's error text if that load fails.
 */
#include "OnlineFixture.h"

namespace onlinetest {

testservice::ShareFixtures DefaultFixtures() {
    testservice::ShareFixtures fixtures;
    QString error;
    EXPECT_TRUE(testservice::LoadShareFixtures(testservice::DefaultShareFixtureFolder(), fixtures, error))
        << error.toStdString();
    return fixtures;
}

} // namespace onlinetest
