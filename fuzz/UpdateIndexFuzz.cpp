// The update service's index "up.txt" and the decisions taken from it.
#include "FuzzSupport.h"

#include "online/UpdateIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const online::UpdateIndex index = online::UpdateIndex::Read(body);
    // The lookup returns a null QString for every name it is asked about, so both decisions run as
    // if nothing were recorded locally.
    const auto nothingRecorded = [](const QString&) { return QString(); };
    online::CheckNeedUpdate(index, nothingRecorded);
    const online::UpdatePlan plan = online::PlanUpdate(index, nothingRecorded);
    // The plan may hold at most one file per line of the index plus one more: an index of 3 lines
    // may offer up to 4 files.
    fuzz::Require(plan.files.size() <= static_cast<std::size_t>(index.lineCount()) + 1,
                  "an index offers no more files than it has lines");
    for (const online::UpdateFile& file : plan.files) {
        fuzz::Require(file.date.size() <= online::kMaxUpdateDateChars, "a date is cut to its capacity");
        // Each offered file is either the installer or a name that UpdatableDataFileName leaves
        // unchanged.
        fuzz::Require(file.name == QLatin1StringView(online::kInstallerName) ||
                          online::UpdatableDataFileName(file.name) == file.name,
                      "every data file offered has a name the data folder takes");
    }
    // The hash size is checked only when the plan carries a hash.
    if (plan.installerSha256)
        fuzz::Require(plan.installerSha256->size() == 32, "an installer hash is 32 bytes");
    return 0;
}
