// Hot-map files of the remote pictures; what reads writes back to the same
// areas, and hit testing and bounds take any area the reader accepts.
#include "FuzzSupport.h"

#include "HotMapWriter.h"
#include "data/HotMapFile.h"
#include "widgets/HotSpots.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto spots = ParseHotMap(fuzz::Input(data, size));
    if (!spots)
        return 0;
    const HotSpotList list(*spots);
    for (const HotSpot& spot : *spots) {
        const SpotRect box = SpotBounds(spot);
        list.IndexAt(box.Left, box.Top);
        list.IndexAt(static_cast<std::int32_t>(box.Left + box.Width() / 2),
                     static_cast<std::int32_t>(box.Top + box.Height() / 2));
    }
    const auto written = tools::EncodeHotMap(*spots, {true, false, true});
    fuzz::Require(written.has_value(), "the areas read write in the typed form");
    const auto again = ParseHotMap(*written);
    fuzz::Require(again && *again == *spots, "the areas survive the round trip");
    return 0;
}
