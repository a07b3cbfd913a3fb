/*
 * Checks the planner that splits a layer list into a recorded bottom band, a live range painted
 * directly, and a recorded top band. Each frame compares the list with the state left by earlier
 * frames, so the tests depend on the order of calls and on the painter reporting which recordings
 * it still holds. A band is reused while its layers, the view and its recording are unchanged;
 * otherwise it is recorded again or left out.
 */
#include "render/layer_bands.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace brivanta::render {
namespace {

using Kind = BandStep::Kind;

// A layer equal only to itself (and its copies): its payload is its own shared list.
LayerPaintRecord distinct_layer() {
    // The lists are all empty, so comparing contents would make every layer equal; a new
    // allocation is what marks a layer as changed.
    return new_layer_paint_record(std::nullopt, MosaicCellsLayer{std::make_shared<const std::vector<MosaicCell>>()});
}

std::vector<LayerPaintRecord> layers(std::size_t count) {
    std::vector<LayerPaintRecord> list;
    for (std::size_t i = 0; i < count; ++i) list.push_back(distinct_layer());
    return list;
}

// Plans a frame as a painter that keeps every recording it makes.
struct Painter {
    LayerBandState state;
    // Generations of the recordings held, passed to the next plan as proof that they still exist.
    // Empty means there is nothing to reuse.
    std::optional<std::uint64_t> bottom, top;
    BandViewKey key{0, 0, 1, 100, 100};

    LayerBandPlan frame(const std::vector<LayerPaintRecord>& list) {
        const auto plan = plan_layer_bands(state, list, key, bottom, top);
        // A record step replaces the held generation and a none step drops it; reuse must leave it
        // alone, or the next frame would ask for a recording again.
        if (plan.bottom.kind == Kind::record) bottom = plan.bottom.generation;
        if (plan.bottom.kind == Kind::none) bottom.reset();
        if (plan.top.kind == Kind::record) top = plan.top.generation;
        if (plan.top.kind == Kind::none) top.reset();
        return plan;
    }
};

TEST(LayerBands, DraggingOneLayerRepaintsOnlyThatLayer) {
    Painter p;
    auto list = layers(10);
    p.frame(list);
    auto steady = p.frame(list);  // a steady list: everything but the top layer below, the top layer on top
    EXPECT_EQ(steady.bottom.kind, Kind::reuse);
    EXPECT_EQ(steady.top.kind, Kind::reuse);
    EXPECT_EQ(steady.live_first, steady.live_end);

    list[5] = distinct_layer();  // layer 5 is dragged
    const auto first = p.frame(list);
    // The steady bottom band covered layers 0 to 8, including the dragged one, so both bands are
    // recorded anew around it: 0 to 4 below, 6 to 9 above.
    EXPECT_EQ(first.bottom.kind, Kind::record);
    EXPECT_EQ(first.bottom.end, 5u);
    EXPECT_EQ(first.top.kind, Kind::record);
    EXPECT_EQ(first.top.first, 6u);
    EXPECT_EQ(first.top.end, 10u);
    EXPECT_EQ(first.live_first, 5u);
    EXPECT_EQ(first.live_end, 6u);
    // Later drag steps change only layer 5, which is in neither band, so the split stays put and
    // both recordings survive.
    for (int step = 0; step < 3; ++step) {
        list[5] = distinct_layer();
        const auto next = p.frame(list);
        EXPECT_EQ(next.bottom.kind, Kind::reuse);
        EXPECT_EQ(next.top.kind, Kind::reuse);
        EXPECT_EQ(next.live_first, 5u);
        EXPECT_EQ(next.live_end, 6u);
    }
}

TEST(LayerBands, AnAppendedLayerIsLiveOnceThenRecordedOnTop) {
    Painter p;
    auto list = layers(4);
    p.frame(list);
    p.frame(list);
    list.push_back(distinct_layer());
    const auto appended = p.frame(list);
    EXPECT_EQ(appended.bottom.kind, Kind::record);  // the bottom band grows to hold every earlier layer
    EXPECT_EQ(appended.bottom.end, 4u);
    // The earlier bottom band held layers 0 to 2 and the new one starts with those same layers,
    // adding only layer 3.
    EXPECT_TRUE(appended.bottom.extends_owner.has_value());
    EXPECT_EQ(appended.top.kind, Kind::none);
    EXPECT_EQ(appended.live_first, 4u);
    EXPECT_EQ(appended.live_end, 5u);
    const auto next = p.frame(list);
    EXPECT_EQ(next.bottom.kind, Kind::reuse);
    // Once the appended layer has stayed the same for a frame it moves into the top band, and the
    // bottom band need not be touched.
    EXPECT_EQ(next.top.kind, Kind::record);
    EXPECT_EQ(next.top.first, 4u);
    EXPECT_EQ(next.live_first, next.live_end);
}

TEST(LayerBands, ViewChangesAndLostRecordingsStartOver) {
    Painter p;
    const auto list = layers(6);
    p.frame(list);
    p.frame(list);
    p.key.ratio = 2;  // zoom: both bands recorded again
    const auto zoomed = p.frame(list);
    EXPECT_EQ(zoomed.bottom.kind, Kind::record);
    // With no layer changing, the split returns to its steady place: five of the six layers below
    // and the last one on top.
    EXPECT_EQ(zoomed.bottom.end, 5u);
    p.bottom.reset();  // the painter lost its bottom recording
    const auto lost = p.frame(list);
    EXPECT_EQ(lost.bottom.kind, Kind::record);
    p.state.disabled = true;
    const auto off = p.frame(list);
    // Disabled planning records nothing and makes all six layers live, so the frame is still
    // painted in full.
    EXPECT_EQ(off.bottom.kind, Kind::none);
    EXPECT_EQ(off.top.kind, Kind::none);
    EXPECT_EQ(off.live_first, 0u);
    EXPECT_EQ(off.live_end, 6u);
    EXPECT_EQ(p.frame({}).live_end, 0u);
}

TEST(LayerBands, RecordsDifferByTextureKey) {
    auto a = distinct_layer();
    auto b = a;
    // A copy shares the same list pointer, so the texture key set next is the only difference
    // between the two records.
    EXPECT_TRUE(layer_records_equal(a, b));
    b.texture = TextureKey{&a, {0, 0, 1, 1}};
    EXPECT_FALSE(layer_records_equal(a, b));
}

}  // namespace
}  // namespace brivanta::render
