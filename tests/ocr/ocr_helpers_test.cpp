/*
 * Checks a set of small helper functions that are largely independent of one another, mostly with
 * tables of inputs and expected results that include empty, NaN, infinite and overflowing values.
 * The adapter tests are the ones with state: next_adapter_description keeps its place in an index
 * owned by the caller, and is run against a scripted factory and then against a directory tree
 * laid out like the sysfs list of DRM cards. Where rounding can occur the comparison uses a
 * tolerance; elsewhere it is exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "annotation/document.hpp"
#include "annotation/tool.hpp"
#include "ocr/ocr_helpers.hpp"
#include "render/scene_shapes.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr {
namespace {

using geometry::PointF;
using geometry::RectF;
using Quad = std::array<PointF, 4>;
using std::chrono::system_clock;

// NaN compares unequal to itself, so expectations that hold it need std::isnan instead of
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MakeRecordingEntries, KeepsOrderAndFillsMissingFacts) {
    const system_clock::time_point written{std::chrono::seconds(1'700'000'000)};
    const std::vector<recording::RecordingItem> items = {
        {"/rec/a.mp4", "a.mp4", 1920, 1080, std::chrono::seconds(3), 4096, written},
        {"/rec/b.mp4", "b.mp4", 640, std::nullopt, std::nullopt, 10, std::nullopt},
        {"/rec/\xff.mp4", "\xEF\xBF\xBD.mp4", std::nullopt, 480, std::nullopt, 20, std::nullopt},
    };
    std::vector<main_window::LibraryItem> entries(1); // appended to, never replaced
    make_recording_entries(items, entries);
    // One entry was there before and three are added, so the new ones start at index 1.
    ASSERT_EQ(entries.size(), 4U);

    EXPECT_EQ(entries[1].key, "rec:/rec/a.mp4");
    EXPECT_EQ(entries[1].size_bytes, 4096U);
    EXPECT_TRUE(entries[1].title.empty());
    EXPECT_EQ(std::get<recording::RecordingItem>(entries[1].kind), items[0]);
    EXPECT_EQ(entries[1].time, written);
    EXPECT_EQ(entries[1].pixel_size, (main_window::PixelSize{1920, 1080}));

    // Without a modification time the Unix epoch; with one side unknown no pixel size.
    EXPECT_EQ(entries[2].time, system_clock::time_point{});
    EXPECT_EQ(system_clock::to_time_t(entries[2].time), 0);
    EXPECT_FALSE(entries[2].pixel_size);
    EXPECT_FALSE(entries[3].pixel_size);
    // The path holds the byte 0xFF, which is not valid UTF-8; in the key it becomes U+FFFD.
    EXPECT_EQ(entries[3].key, "rec:/rec/\xEF\xBF\xBD.mp4");
}

TEST(SortByDistanceTo, NearestFirstInTotalOrder) {
    struct Case {
        const char* name;
        std::vector<double> positions;
        double reference;
        std::vector<double> want;
    };
    // Equal distances are settled by the smaller position: from 10, both 9 and 11 are 1 away and 8
    // and 12 are 2 away, which gives 9, 11, 8, 12. NaN goes after everything, infinity included,
    // so the result does not depend on the input order.
    const Case cases[] = {
        {"equal distances by position", {12, 8, 9, 11}, 10, {9, 11, 8, 12}},
        {"NaN last", {kNaN, 3, -1}, 0, {-1, 3, kNaN}},
        {"infinite distance before NaN", {kNaN, INFINITY, 1}, 0, {1, INFINITY, kNaN}},
        {"negative zero first", {0.0, -0.0, 0.0}, 0, {-0.0, 0.0, 0.0}},
        {"empty", {}, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto positions = c.positions;
        sort_by_distance_to(positions, c.reference);
        ASSERT_EQ(positions.size(), c.want.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            SCOPED_TRACE(i);
            if (std::isnan(c.want[i])) {
                EXPECT_TRUE(std::isnan(positions[i]));
            } else {
                EXPECT_EQ(positions[i], c.want[i]);
                // -0.0 == 0.0 is true, so the sign bit is the only thing that shows whether
                // negative zero came first.
                EXPECT_EQ(std::signbit(positions[i]), std::signbit(c.want[i]));
            }
        }
    }
}

// An adapter list whose entries can be missing descriptions or fail to be got.
class ListedAdapters final : public platform::GraphicsAdapterFactory {
public:
    // A failing entry yields an error whatever its description says; an entry without a
    // description still yields an adapter.
    struct Entry {
        bool fails = false;
        std::optional<std::string> description;
    };
    explicit ListedAdapters(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    core::Result<std::optional<platform::GraphicsAdapter>>
    enum_adapter(std::uint32_t index) const override {
        // Running past the end is a success holding an empty optional, which keeps it apart from
        // the error of a failing entry. This check also has to come first, because the next line
        // indexes the list.
        if (index >= entries_.size()) return std::optional<platform::GraphicsAdapter>{};
        if (entries_[index].fails) return core::Error::not_found({"无", "gone"});
        return std::optional<platform::GraphicsAdapter>{
            platform::GraphicsAdapter{entries_[index].description}};
    }

private:
    std::vector<Entry> entries_;
};

// Makes a fixed number of calls and does not stop at the first nullopt, so what follows a failure
// or the end can be seen. index is the caller's and keeps its value after the return.
std::vector<std::optional<std::string>>
read_descriptions(const platform::GraphicsAdapterFactory& factory, std::uint32_t calls,
                  std::uint32_t& index) {
    std::vector<std::optional<std::string>> out;
    for (std::uint32_t i = 0; i < calls; ++i)
        out.push_back(next_adapter_description(factory, index));
    return out;
}

TEST(NextAdapterDescription, DecodesTrimsAndEndsTheListing) {
    using namespace std::string_literals;
    // The s suffix matters: the strings hold NUL characters, and a plain literal converted to
    // std::string would stop at the first one.
    const ListedAdapters adapters({
        {false, "\0\0Basic Render\0\0"s},
        {false, std::nullopt},
        {false, "GPU \xC3"s},
        {true, "never seen"s},
        {false, "\0\0"s},
    });
    std::uint32_t index = 0;
    // Seven calls on five entries, so the last two go past the end. NULs are trimmed from both
    // ends and the cut-off byte C3 becomes U+FFFD. A missing description gives an empty string,
    // but a failed entry gives nullopt, just as the end does, so the return value alone can't tell
    // those two apart.
    const auto got = read_descriptions(adapters, 7, index);
    const std::vector<std::optional<std::string>> want = {
        "Basic Render", "", "GPU \xEF\xBF\xBD", std::nullopt, "", std::nullopt, std::nullopt,
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(index, 7U); // every call moves on, the failed and the missing ones included
}

TEST(NextAdapterDescription, ListsTheDrmCardsInCardOrder) {
    brivanta::testing::TempDataDir sysfs;
    // Without a uevent argument the card still gets its device directory, but no uevent file in
    // it.
    const auto make_card = [&](const std::string& name, std::optional<std::string> uevent) {
        std::filesystem::create_directories(sysfs.path() / name / "device");
        if (uevent) std::ofstream(sysfs.path() / name / "device" / "uevent") << *uevent;
    };
    // The cards are made out of order, with a two-digit number among them: sorting by name would
    // put card10 before card2, sorting by number puts it last. The connector directory and the
    // render node must not be listed.
    make_card("card10", "DRIVER=nouveau\nPCI_ID=10DE:1C82\n");
    make_card("card1", "DRIVER=i915\nPCI_ID=8086:9BC4\nPCI_SLOT_NAME=0000:00:02.0\n");
    make_card("card0", std::nullopt);
    make_card("card2", "MODALIAS=platform:vc4\n");
    make_card("card1-HDMI-A-1", "DRIVER=ignored\n");
    make_card("renderD128", "DRIVER=ignored\n");

    const auto factory = platform::create_graphics_adapter_factory(sysfs.path());
    std::uint32_t index = 0;
    // In card order: card0 has no uevent and gives an empty string, card1 gives its driver and PCI
    // id, card2 has a uevent without a driver and falls back to its directory name, and card10
    // comes last. The fifth call is past the end.
    const std::vector<std::optional<std::string>> want = {
        "", "i915 (8086:9BC4)", "card2", "nouveau (10DE:1C82)", std::nullopt,
    };
    EXPECT_EQ(read_descriptions(*factory, 5, index), want);

    // A card that goes away after the listing was taken ends the sequence at its place.
    std::filesystem::remove_all(sysfs.path() / "card1");
    // The place in the listing lives in this variable, not in the factory, so setting it to 0
    // starts again from card0.
    index = 0;
    EXPECT_EQ(read_descriptions(*factory, 2, index),
              (std::vector<std::optional<std::string>>{"", std::nullopt}));

    EXPECT_EQ(next_adapter_description(
                  *platform::create_graphics_adapter_factory(sysfs.path() / "none"), index),
              std::nullopt);
}

TEST(TranslationCellObjects, SendsOnlyFlaggedCellsInOrder) {
    // The flag decides whether a cell is sent: c1 is skipped, while c0 and c2 keep their ids and
    // order. The quotes in c2 must come out escaped in the JSON.
    const std::vector<translate::TranslationCell> cells = {
        {"c0", "你好", true}, {"c1", "123", false}, {"c2", "say \"hi\"", true}};
    const auto objects = translation_cell_objects(cells);
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0].dump(), R"({"id":"c0","text":"你好"})");
    EXPECT_EQ(objects[1].dump(), R"({"id":"c2","text":"say \"hi\""})");

    const std::vector<translate::TranslationCell> none = {{"c0", "x", false}};
    EXPECT_TRUE(translation_cell_objects(none).empty());
}

TEST(RecoveryCopyErrorText, JoinsCodeAndMessage) {
    EXPECT_EQ(recovery_copy_error_text(
                  {"invalid_recovery_copy_source",
                   "Only a registered video MP4 in a recovery staging directory can be copied"}),
              "invalid_recovery_copy_source: Only a registered video MP4 in a recovery staging "
              "directory can be copied");
}

TEST(NoGroupTools, EverySlotHoldsTheNoToolCode) {
    for (const auto tool : no_group_tools())
        EXPECT_EQ(tool, 25);
    // Ties the count to one past SmartMosaic, so a tool added behind it makes this line fail once
    // the count follows.
    EXPECT_EQ(annotation::kToolCount, static_cast<std::uint8_t>(annotation::Tool::SmartMosaic) + 1);
}

TEST(SelectionRectOrBounds, GivenRectWinsElseBoundsOfTheBoxes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quad a = {{{10, 20}, {30, 20}, {30, 28}, {10, 28}}};
    const Quad b = {{{5, 40}, {25, 42}, {24, 50}, {4, 48}}};
    struct Case {
        const char* name;
        std::optional<RectF> given;
        std::vector<Quad> boxes;
        std::optional<RectF> want;
    };
    // For a and b together x runs from 4 to 30 and y from 20 to 50, hence the rectangle at 4, 20
    // with size 26 by 30. No rectangle comes back for an extent without height, for a corner that
    // is not finite, or when the size overflows: 3e38 - (-3e38) is 6e38, beyond the float maximum
    // of about 3.4e38.
    const Case cases[] = {
        {"given with empty selection", RectF{1, 2, 3, 4}, {}, RectF{1, 2, 3, 4}},
        {"given over boxes", RectF{1, 2, 3, 4}, {a}, RectF{1, 2, 3, 4}},
        {"bounds of all corners", std::nullopt, {a, b}, RectF{4, 20, 26, 30}},
        {"no boxes", std::nullopt, {}, std::nullopt},
        {"flat extent", std::nullopt, {{{{0, 5}, {9, 5}, {9, 5}, {0, 5}}}}, std::nullopt},
        {"infinite corner", std::nullopt, {a, {{{inf, 1}, {2, 1}, {2, 3}, {1, 3}}}}, std::nullopt},
        {"NaN corner", std::nullopt, {a, {{{nan, 60}, {1, 1}, {2, 2}, {3, 3}}}}, std::nullopt},
        {"extent overflows",
         std::nullopt,
         {{{{-3e38F, 0}, {3e38F, 0}, {3e38F, 1}, {-3e38F, 1}}}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection_rect_or_bounds(c.given, c.boxes), c.want);
    }
}

TEST(PremultiplyPixelsF64, WeighsChannelsByAlphaAndIgnoresATail) {
    // Three whole RGBA pixels and three stray bytes. In the last pixel alpha 51 is 51/255 = 0.2,
    // so 255 becomes 51 and 102 becomes 20.4, while alpha itself stays 51. The stray bytes add
    // nothing: 1 old value and 12 new ones make 13. The -1 shows that results are appended.
    const std::vector<std::uint8_t> pixels = {200, 100, 50, 0,  200, 100, 50, 255,
                                              255, 102, 0,  51, 9,   9,   9};
    std::vector<double> out = {-1};
    premultiply_pixels_f64(pixels, out);
    const std::vector<double> want = {-1, 0, 0, 0, 0, 200, 100, 50, 255, 51, 20.4, 0, 51};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(out[i], want[i], 1e-12) << i;
}

// Wraps commands in a single batch command, so that calls can be nested to build batches within
// batches.
annotation::HistoryCommand batch(std::vector<annotation::HistoryCommand> commands) {
    return {annotation::BatchCommand{std::move(commands)}};
}

TEST(CommandsContainLongClip, SearchesBatchesAtAnyDepth) {
    const annotation::HistoryCommand order{annotation::OrderCommand{}};
    const annotation::HistoryCommand clip{annotation::LongClipCommand{}};
    struct Case {
        const char* name;
        std::vector<annotation::HistoryCommand> commands;
        bool want;
    };
    // The deep case holds the clip inside three nested batches, so a search of the top level or of
    // one level below would miss it. A batch that is empty or holds other commands does not count.
    const Case cases[] = {
        {"empty", {}, false},
        {"top level", {order, clip}, true},
        {"three batches deep", {order, batch({order, batch({batch({order, clip})})})}, true},
        {"batches without one", {batch({order, batch({})}), order}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commands_contain_long_clip(c.commands), c.want);
    }
}

TEST(UnscaleQrCorners, MapsBackIntoTheSourceImage) {
    // Each coordinate is divided by the scale and then moved by the offset: (4, 6) / 0.5 is (8,
    // 12), plus (10, 20) gives (18, 32). Nothing is clamped, so -2 maps to 6.
    const auto corners = unscale_qr_corners({{{4, 6}, {-2, 0}, {100, 7}, {0, 0}}}, 0.5F, 10, 20);
    const std::array<PointF, 4> want = {{{18, 32}, {6, 20}, {210, 34}, {10, 20}}};
    EXPECT_EQ(corners, want);
    EXPECT_EQ(unscale_qr_corners({{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, 2.0F, 0, 0)[0],
              (PointF{1.5F, 1.5F}));
}

TEST(RotateCornersWithObject, TurnsAboutTheObjectCentre) {
    annotation::AnnotationObject object;
    object.tool = annotation::Tool::Rectangle;
    object.points = {{0, 0}, {10, 10}};
    const Quad corners = {{{10, 5}, {5, 0}, {0, 5}, {5, 10}}};

    // With the rotation left at its default the corners must come back exactly, with no rounding
    // error.
    EXPECT_EQ(render::rotate_corners_with_object(corners, object), corners);

    object.rotation = 90.0F;
    const Quad turned = render::rotate_corners_with_object(corners, object);
    // The centre of the two points is (5, 5). The first corner lies 5 to its right and moves to 5
    // below it, (5, 10), which is clockwise with y pointing down. Corners keep their index; they
    // are not sorted again after the turn.
    const Quad want = {{{5, 10}, {10, 5}, {5, 0}, {0, 5}}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(turned[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(turned[i].y, want[i].y, 1e-4);
    }
}

} // namespace
} // namespace brivanta::ocr
