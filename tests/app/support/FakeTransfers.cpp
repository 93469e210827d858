/*
 * Each start records its request and returns a new run that the caller owns. Stopping a run only
 * bumps the shared owner's count.
 */
#include "app/support/FakeTransfers.h"

namespace apptest {

void FakeTransferRun::stop() {
    ++owner_.stops;
}

std::unique_ptr<app::TransferRun> FakeTransfers::start(const app::TransferRequest& request) {
    requests.push_back(request);
    auto run = std::make_unique<FakeTransferRun>(*this);
    // current_ is a QPointer, so current() reads null once the caller deletes this run.
    current_ = run.get();
    return run;
}

} // namespace apptest
