/*
 * Builds download images and test packets, handing each family-1 or single-key build a fresh
 * CodeDataWork. WorkReleased resets work_ on every way out of those builds, so holdsGenerator is
 * true only while one of them runs.
 */
#include "app/transfer/ProgramImageBuilders.h"

#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "image/KeyCodeData.h"
#include "image/SingleKeyPacket.h"

namespace app {

namespace {

// Releases the builder's work copy and generator on every way out of a build.
struct WorkReleased {
    std::unique_ptr<CodeDataWork>& work;
    ~WorkReleased() { work.reset(); }
};

} // namespace

ProgramImageBuilders::ProgramImageBuilders() = default;
ProgramImageBuilders::~ProgramImageBuilders() = default;

CodeDataWork& ProgramImageBuilders::takeWork() {
    // Any earlier work is replaced, so each build starts from a new copy.
    work_ = std::make_unique<CodeDataWork>();
    return *work_;
}

bool ProgramImageBuilders::buildFamily0Image(CodeSet& codes) {
    return BuildClassicImage(codes);
}

Family1Build ProgramImageBuilders::buildFamily1Image(CodeSet& codes) {
    // Made before takeWork runs, so its destructor resets work_ after the switch returns or an
    // exception leaves.
    WorkReleased released{work_};
    switch (MakeDownloadImage(codes, takeWork())) {
    case ImageResult::Built:
        return Family1Build::Built;
    case ImageResult::BeyondLimits:
        return Family1Build::BeyondLimits;
    // No codes and a failed format both become Failed, which tells the user nothing.
    case ImageResult::NoCodes:
    case ImageResult::FormatFailed:
        break;
    }
    return Family1Build::Failed;
}

bool ProgramImageBuilders::buildKeyPacket(const KeyPacketRequest& key, std::vector<std::uint8_t>& packet) {
    WorkReleased released{work_};
    SingleKey single;
    single.FormatIndex = key.FormatIndex;
    single.Mode = key.Mode;
    single.Params = key.Params;
    single.CodeOnly = key.CodeOnly ? 1 : 0;
    const bool built = MakeSingleKeyPacket(single, takeWork());
    // The packet is moved out whether or not the build succeeded, so a failed build can still
    // leave bytes in it.
    packet = std::move(single.Packet);
    return built;
}

} // namespace app
