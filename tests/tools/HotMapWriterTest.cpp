/*
 * Checks that tools::EncodeHotMap output parses back through ParseHotMap for every mix of the
 * typed, alt and mask options, and that the encoder refuses spots the chosen form cannot store.
 * Polygons gives spots any form can hold, Typed adds a rectangle and an ellipse, and WithoutMasks
 * gives the expected read-back when masks are left out.
 */
#include "HotMapWriter.h"

#include <gtest/gtest.h>

namespace {

// A triangle with a macro kind and a hint, and a four-point disabled spot with its own colours, a
// mask and negative coordinates.
std::vector<HotSpot> Polygons() {
    HotSpot a;
    a.Points = {0, 0, 10, 0, 5, 9};
    a.KeyId = 3;
    a.Kind = kSpotKindMacro;
    a.Hint = "M1";
    HotSpot b;
    b.Points = {-4, 7, 100, 200, 60, -1, 2, 2};
    b.KeyId = 4;
    b.Enabled = false;
    b.NormalColor = 0x123456;
    b.ShiftColor = 0x654321;
    b.Mask = HotSpotMask{3, 1, 2, -3, -4};
    return {a, b};
}

std::vector<HotSpot> Typed() {
    std::vector<HotSpot> spots = Polygons();
    HotSpot rect;
    rect.Shape = SpotShape::Rectangle;
    rect.Points = {1, 2, 30, 40};
    rect.Kind = kSpotKindShift;
    rect.Mask = HotSpotMask{1, 5, 6, 0, 0};
    HotSpot ellipse;
    ellipse.Shape = SpotShape::Ellipse;
    ellipse.Points = {5, 5, 25, 15};
    ellipse.Hint = "OK";
    spots.push_back(rect);
    spots.push_back(ellipse);
    return spots;
}

// The expected read-back when the mask option is off: written spots come back with no mask at all.
std::vector<HotSpot> WithoutMasks(std::vector<HotSpot> spots) {
    for (HotSpot& spot : spots)
        spot.Mask.reset();
    return spots;
}

} // namespace

TEST(HotMapWriter, EveryFormReadsBackIdentically) {
    for (bool typed : {true, false})
        for (bool alt : {false, true})
            for (bool mask : {false, true}) {
                const std::vector<HotSpot> spots = typed ? Typed() : Polygons();
                const auto bytes = tools::EncodeHotMap(spots, {typed, alt, mask});
                ASSERT_TRUE(bytes);
                // Byte 3 of the output tells the forms apart: 'p' when alt is set, 'P' when not.
                EXPECT_EQ((*bytes)[3], alt ? 'p' : 'P');
                const auto read = ParseHotMap(*bytes);
                ASSERT_TRUE(read) << typed << alt << mask;
                EXPECT_EQ(*read, mask ? spots : WithoutMasks(spots)) << typed << alt << mask;
            }
}

TEST(HotMapWriter, RefusesWhatTheFormCannotHold) {
    EXPECT_FALSE(tools::EncodeHotMap(Typed(), {false, false, false})); // untyped holds polygons only
    HotSpot odd;
    odd.Points = {1, 2, 3};
    // Three coordinates cannot be split into x,y pairs, so the spot is refused.
    EXPECT_FALSE(tools::EncodeHotMap({odd}));
    HotSpot rect;
    rect.Shape = SpotShape::Rectangle;
    rect.Points = {1, 2};
    // A rectangle given only two values is refused.
    EXPECT_FALSE(tools::EncodeHotMap({rect}));
    const auto empty = tools::EncodeHotMap({});
    ASSERT_TRUE(empty);
    // Even with no spots the output is a 12-byte header, and it parses back to an empty list.
    EXPECT_EQ(empty->size(), 12u);
    EXPECT_TRUE(ParseHotMap(*empty)->empty());
}
