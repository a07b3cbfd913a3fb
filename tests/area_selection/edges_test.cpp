/*
 * Checks how a point is matched to the handles and edges of an area. Handles are numbered row by
 * row from the top left, skipping the centre, and each index maps to a set of edge bits, which in
 * turn gives the resize direction. Edges can also be found without handles, either within a band
 * around the area's border or by the side of the area on which the point lies.
 */
#include "area_selection/edges.hpp"

#include <gtest/gtest.h>

namespace brivanta::area_selection {
namespace {

TEST(AreaEdges, EachHandleReachesExactlyTheTolerance) {
    // An odd width puts the middle handles on a half pixel (250.5): 5.5 away reaches, 6.5 does not.
    const Area area{100, 50, 301, 200};
    struct Case {
        Pixel point;
        std::optional<std::size_t> handle;
    };
    // The tolerance holds for each axis on its own: (94, 56) is 6 away from the corner (100, 50)
    // both ways and still hits, though the straight distance is about 8.5. One pixel more on
    // either axis misses.
    const Case cases[] = {
        {{94, 56}, 0},   {{93, 50}, std::nullopt},    // top-left (100, 50)
        {{256, 44}, 1},  {{257, 50}, std::nullopt},   // top-middle (250.5, 50)
        {{245, 56}, 1},  {{244, 50}, std::nullopt},
        {{407, 44}, 2},  {{401, 43}, std::nullopt},   // top-right (401, 50)
        {{106, 144}, 3}, {{100, 157}, std::nullopt},  // middle-left (100, 150)
        {{395, 156}, 4}, {{408, 150}, std::nullopt},  // middle-right (401, 150)
        {{94, 244}, 5},  {{100, 257}, std::nullopt},  // bottom-left (100, 250)
        {{256, 256}, 6}, {{250, 257}, std::nullopt},  // bottom-middle (250.5, 250)
        {{407, 256}, 7}, {{401, 243}, std::nullopt},  // bottom-right (401, 250)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handle_at(area, c.point, 6.0F), c.handle) << c.point.x << "," << c.point.y;
    }
    // Handles that overlap on a small area: the first in order wins.
    EXPECT_EQ(handle_at({10, 10, 4, 4}, {12, 12}, 6.0F), std::optional<std::size_t>(0));
}

TEST(AreaEdges, HandlesCarryTheirEdgesAndTheirDirection) {
    struct Case {
        std::uint8_t edges;
        ResizeDirection direction;
    };
    // Listed in handle order, since the loop uses the position as the handle index.
    const Case handles[kHandleCount] = {
        {kEdgeLeft | kEdgeTop, ResizeDirection::DiagonalDown},  {kEdgeTop, ResizeDirection::Vertical},
        {kEdgeRight | kEdgeTop, ResizeDirection::DiagonalUp},   {kEdgeLeft, ResizeDirection::Horizontal},
        {kEdgeRight, ResizeDirection::Horizontal},              {kEdgeLeft | kEdgeBottom, ResizeDirection::DiagonalUp},
        {kEdgeBottom, ResizeDirection::Vertical},               {kEdgeRight | kEdgeBottom, ResizeDirection::DiagonalDown},
    };
    for (std::size_t i = 0; i < kHandleCount; ++i) {
        EXPECT_EQ(handle_edges(i), handles[i].edges) << i;
        EXPECT_EQ(resize_direction(handle_edges(i)), handles[i].direction) << i;
    }
    // An index past the last handle gives no edges instead of reading beyond the table.
    EXPECT_EQ(handle_edges(kHandleCount), 0);
    // Two opposite edges make no corner or side, so they have no direction.
    EXPECT_EQ(resize_direction(kEdgeLeft | kEdgeRight), ResizeDirection::None);
    EXPECT_EQ(resize_direction(0), ResizeDirection::None);
}

TEST(AreaEdges, EdgesFavourTheNearerAndTheLeftOnTinyAreas) {
    const Area area{100, 100, 200, 100};
    struct Case {
        Pixel p;
        std::uint8_t edges;
    };
    // The band reaches both ways from the border, so points just inside and just outside count.
    // The point (200, 150) is 50 or more from every edge and gets none.
    const Case cases[] = {
        {{100, 100}, kEdgeLeft | kEdgeTop},
        {{300, 150}, kEdgeRight},
        {{200, 150}, 0},
        {{95, 150}, kEdgeLeft},
        {{305, 205}, kEdgeRight | kEdgeBottom},
        {{93, 150}, 0},  // beyond the band of ceil(6)
    };
    for (const Case& c : cases) EXPECT_EQ(edges_at(area, c.p, 6), c.edges) << c.p.x << "," << c.p.y;
    // The point is 2 from all four sides, so the ties go to left and top.
    EXPECT_EQ(edges_at({10, 10, 4, 4}, {12, 12}, 6), kEdgeLeft | kEdgeTop);
    // A tolerance of 2.2 is a band of 3 pixels.
    EXPECT_EQ(edges_at(area, {97, 150}, 2.2F), kEdgeLeft);
    // 4 pixels from the left edge, one beyond the rounded-up band.
    EXPECT_EQ(edges_at(area, {96, 150}, 2.2F), 0);
}

TEST(AreaEdges, OutsideEdgesCountTheLeftAndTopEdgesOwnPixels) {
    const Area area{100, 50, 300, 200};
    // Left and top include their own pixels although these belong to the area, while right and
    // bottom begin one pixel past its last column and row: (399, 249) gives nothing and x 400
    // gives the right edge.
    EXPECT_EQ(outside_edges(area, {100, 50}), kEdgeLeft | kEdgeTop);
    EXPECT_EQ(outside_edges(area, {399, 249}), 0);
    EXPECT_EQ(outside_edges(area, {400, 120}), kEdgeRight);
    EXPECT_EQ(outside_edges(area, {20, 900}), kEdgeLeft | kEdgeBottom);
}

}  // namespace
}  // namespace brivanta::area_selection
