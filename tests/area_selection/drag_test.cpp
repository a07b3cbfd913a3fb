/*
 * Checks how an area follows a drag. A press is turned into an AreaDrag that holds the mode, the
 * edges, the press point and the area at the start, and drag_area computes the result from that
 * and the current pointer alone, with no state kept between moves. Two ways of starting a drag are
 * compared: from the handles, where a press elsewhere outside begins a new area, and from the
 * edges, where it resizes the present one.
 */
#include "area_selection/drag.hpp"

#include <gtest/gtest.h>

#include "area_selection/edges.hpp"

namespace brivanta::area_selection {
namespace {

// A canvas wider than tall and an area off its centre, so that no axis can stand in for another.
constexpr Area kCanvas{0, 0, 1000, 700};
constexpr Area kStart{100, 50, 300, 200};  // right 400, bottom 250

// Edges puts the chosen edges at the pointer, while EdgesByDelta adds the pointer's distance from
// the press, so an edge does not jump when the press was slightly off it.
TEST(AreaDrag, EachModeFollowsThePointerFromItsPress) {
    struct Case {
        const char* name;
        AreaDrag drag;
        Pixel point;
        Area expected;
    };
    // Moving from (200, 100) to (230, 80) shifts the area by (30, −20), from (100, 50) to (130,
    // 30). In the flip row the corner (400, 250) stays fixed and the pointer passes it to (450,
    // 300), which leaves 50 by 50 between them.
    const Case cases[] = {
        {"new, dragged up and left", {std::nullopt, DragMode::New, 0, {500, 400}}, {200, 150}, {200, 150, 300, 250}},
        {"new ignores the area it replaces", {kStart, DragMode::New, 0, {10, 20}}, {40, 80}, {10, 20, 30, 60}},
        {"new, not yet opened", {std::nullopt, DragMode::New, 0, {30, 40}}, {30, 90}, {30, 40, 0, 50}},
        {"move keeps the size", {kStart, DragMode::Move, 0, {200, 100}}, {230, 80}, {130, 30, 300, 200}},
        {"right edge to the pointer", {kStart, DragMode::Edges, kEdgeRight, {400, 120}}, {600, 0}, {100, 50, 500, 200}},
        {"top-left corner past its opposite flips", {kStart, DragMode::Edges, kEdgeLeft | kEdgeTop, {100, 50}}, {450, 300},
         {400, 250, 50, 50}},
        // 100 + (92 − 102) = 90 for the left edge; the pointer's y moves nothing.
        {"left edge by the offset", {kStart, DragMode::EdgesByDelta, kEdgeLeft, {102, 150}}, {92, 190}, {90, 50, 310, 200}},
        // The corner (400, 250) moves by (12, 12), wherever in the handle the press landed.
        {"bottom-right corner by the offset", {kStart, DragMode::EdgesByDelta, kEdgeRight | kEdgeBottom, {398, 248}},
         {410, 260}, {100, 50, 312, 212}},
        {"a gesture without a start makes a new area", {std::nullopt, DragMode::Move, 0, {10, 10}}, {60, 30}, {10, 10, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drag_area(c.drag, c.point, kCanvas), c.expected);
    }
}

// New areas and resized edges are cut at the canvas, but a moved area keeps its size and stops: at
// the right its x is 1000 − 300 = 700, at the bottom its y is 700 − 200 = 500. In the huge offset
// row the left edge stops at 0 and the right stays at 400, so the width is 400.
TEST(AreaDrag, ResultsStayOnTheCanvasAtEachEdge) {
    struct Case {
        const char* name;
        AreaDrag drag;
        Pixel point;
        Area expected;
    };
    const AreaDrag new_area{std::nullopt, DragMode::New, 0, {500, 300}};
    const AreaDrag move{kStart, DragMode::Move, 0, {200, 100}};
    const Case cases[] = {
        {"new past the left", new_area, {-40, 320}, {0, 300, 500, 20}},
        {"new past the right", new_area, {1040, 320}, {500, 300, 500, 20}},
        {"new past the top", new_area, {520, -40}, {500, 0, 20, 300}},
        {"new past the bottom", new_area, {520, 740}, {500, 300, 20, 400}},
        {"move past the left", move, {-900, 100}, {0, 50, 300, 200}},
        {"move past the right", move, {1900, 100}, {700, 50, 300, 200}},
        {"move past the top", move, {200, -900}, {100, 0, 300, 200}},
        {"move past the bottom", move, {200, 1900}, {100, 500, 300, 200}},
        {"an edge past the bottom", {kStart, DragMode::Edges, kEdgeBottom, {200, 250}}, {0, 900}, {100, 50, 300, 650}},
        {"an edge by a huge offset", {kStart, DragMode::EdgesByDelta, kEdgeLeft, {0, 0}}, {-2'000'000'000, 0},
         {0, 50, 400, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drag_area(c.drag, c.point, kCanvas), c.expected);
    }
    // An area larger than the canvas moves to its origin rather than off it.
    EXPECT_EQ(move_area({50, 60, 1200, 100}, {0, 0}, {10, 10}, kCanvas), (Area{0, 70, 1200, 100}));
}

TEST(AreaDrag, EdgesFollowThePointerAndFlip) {
    const Area canvas{0, 0, 800, 600};
    const Area area{100, 100, 200, 100};
    // Only x counts for the right edge: it goes from 300 to 350, and the pointer's y of 0 is
    // ignored.
    EXPECT_EQ(resize_by_edges(area, kEdgeRight, {350, 0}, canvas), (Area{100, 100, 250, 100}));
    // The bottom-right corner (300, 200) stays fixed, and the pointer beyond it makes it the new
    // top-left corner.
    EXPECT_EQ(resize_by_edges(area, kEdgeLeft | kEdgeTop, {400, 250}, canvas), (Area{300, 200, 100, 50}));
    // The pointer's 900 is held at the canvas bottom, 600, so the height is 600 − 100 = 500.
    EXPECT_EQ(resize_by_edges(area, kEdgeBottom, {0, 900}, canvas), (Area{100, 100, 200, 500}));
    // Gives the point that the dragged corner should reach: left 100 + 5 and bottom 200 − 7.
    EXPECT_EQ(anchor_by_edges(area, kEdgeLeft | kEdgeBottom, {0, 0}, {5, -7}), (Pixel{105, 193}));
}

TEST(AreaDrag, PressesStartTheGestureOfTheirPlace) {
    struct Case {
        const char* name;
        Pixel press;
        // The first pair is expected from drag_from_handles, the second from drag_from_edges for
        // the same press.
        DragMode handles_mode;
        std::uint8_t handles_edges;
        DragMode edges_mode;
        std::uint8_t edges_edges;
    };
    // kStart with the tolerance 6: handles at its corners and side middles (250, 150).
    const Case cases[] = {
        // Above the area the edge band names the top alone, where the handle carries both edges.
        {"top-left handle", {104, 45}, DragMode::EdgesByDelta, kEdgeLeft | kEdgeTop, DragMode::Edges, kEdgeTop},
        {"bottom-middle handle", {255, 252}, DragMode::EdgesByDelta, kEdgeBottom, DragMode::Edges, kEdgeBottom},
        {"right edge between handles", {403, 90}, DragMode::New, 0, DragMode::Edges, kEdgeRight},
        {"inside", {200, 120}, DragMode::Move, 0, DragMode::Move, 0},
        {"outside beyond the right and below", {600, 500}, DragMode::New, 0, DragMode::Edges, kEdgeRight | kEdgeBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The press (403, 90) is 3 from the right edge but 40 from the nearest handle, so handles
        // alone miss it and a new area starts.
        const AreaDrag handles = drag_from_handles(kStart, c.press, 6.0F);
        EXPECT_EQ(handles.mode, c.handles_mode);
        EXPECT_EQ(handles.edges, c.handles_edges);
        // A new area replaces the old one, so a cancel has nothing to give back.
        EXPECT_EQ(handles.start_area, c.handles_mode == DragMode::New ? std::nullopt : std::optional(kStart));
        // Here a press outside resizes however far away it is: (600, 500) takes the right and
        // bottom edges.
        const AreaDrag edges = drag_from_edges(kStart, c.press, 6.0F);
        EXPECT_EQ(edges.mode, c.edges_mode);
        EXPECT_EQ(edges.edges, c.edges_edges);
        // No row here begins a new area, so the old one is kept as the start in all of them.
        EXPECT_EQ(edges.start_area, kStart);
        EXPECT_EQ(edges.press, c.press);
    }
    // Without an area there is nothing to grab or move.
    EXPECT_EQ(drag_from_handles(std::nullopt, {5, 5}, 6.0F).mode, DragMode::New);
}

}  // namespace
}  // namespace brivanta::area_selection
