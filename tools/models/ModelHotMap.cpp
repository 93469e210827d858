/*
 * Turns the laid-out buttons of a model's picture into hot-map areas. The key spots of the model's
 * key list for page 0 are indexed by their entry. Each button from LayOutButtons becomes an area
 * using its face rectangle and label. Its kind comes from whether its key index finds a spot, and
 * then whether it is the shift button. Because the faces come from the same layout that DrawRemote
 * paints, the areas match the picture.
 */
#include "ModelHotMap.h"

#include "RemotePicture.h"
#include "data/KeySpots.h"

#include <map>

namespace tools {

namespace {

HotSpot AreaOfButton(const PlacedButton& placed) {
    HotSpot spot;
    spot.Shape = placed.round ? SpotShape::Ellipse : SpotShape::Rectangle;
    const QRect& f = placed.face;
    // The points are the left, top, right and bottom edges, with right and bottom just past the
    // face: a 42×21 face at (30,70) gives {30,70,72,91}.
    spot.Points = {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
    spot.Hint = placed.button.label;
    return spot;
}

} // namespace

std::vector<HotSpot> HotSpotsOfModel(const ModelSource& model) {
    std::map<int, const KeySpot*> spotOfKey;
    const auto keySpots =
        PictureKeySpots(KeyListOfModel(model.record), model.record.SplitCount, model.record.ModelId, 0);
    for (const KeySpot& keySpot : keySpots)
        spotOfKey.try_emplace(keySpot.Entry, &keySpot);

    std::vector<HotSpot> spots;
    for (const PlacedButton& placed : LayOutButtons(model)) {
        HotSpot spot = AreaOfButton(placed);
        const auto found = spotOfKey.find(placed.button.keyIndex);
        if (found != spotOfKey.end()) {
            spot.KeyId = found->second->KeyId;
            spot.Kind = found->second->Role == KeySpotRole::Macro ? kSpotKindMacro : kSpotKindKey;
        } else if (!placed.button.isKey && placed.button.label == "SHIFT" && model.record.HasShift) {
            spot.Kind = kSpotKindShift;
        } else {
            spot.Kind = kSpotKindOther;
        }
        spots.push_back(std::move(spot));
    }
    return spots;
}

} // namespace tools
