/*
 * Checks three independent rules: where a floating panel goes next to its anchor, which segments
 * of two texts correspond, and how a recognition outcome is classified. The tests call the
 * functions directly with literal geometry, lengths or flags and compare exact results, so a
 * changed spacing, grouping rule or message shows up as a different number or string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ocr/panel/floating_panel_placement.hpp"
#include "ocr/panel/segment_alignment.hpp"
#include "ocr/panel/text_outcome.hpp"

namespace brivanta::ocr {
namespace {

constexpr PanelRect kBounds{0, 0, 1000, 800};

TEST(FloatingPanelPlacement, Cases) {
    struct Case {
        const char* name;
        PanelRect anchor;
        float width;
        bool prefer_below;
        std::vector<PanelRect> obstacles;
        // An empty position covers unusable input, such as a NaN obstacle or an anchor starting at
        // x 1000, as well as valid input without room, such as width 1001 in bounds 1000 wide.
        std::optional<PanelPosition> position;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The panel keeps 8 units from the anchor: 100 + 50 + 8 gives y 158. With the anchor at y 700,
    // a panel below would span 758 to 858, past 800, so it flips to 700 - 8 - 100 = 592.
    const std::vector<Case> cases = {
        {"below", {100, 100, 300, 50}, 200, true, {}, PanelPosition{100, 158}},
        {"below does not fit", {100, 700, 300, 50}, 200, true, {}, PanelPosition{100, 592}},
        // Below the obstacle at the preferred x costs 108; beside it at (308, 158) 208.
        {"past an obstacle", {100, 100, 300, 50}, 200, true, {{100, 158, 200, 100}}, PanelPosition{100, 266}},
        {"above preferred", {100, 300, 300, 50}, 200, false, {}, PanelPosition{100, 192}},
        {"wider than the bounds", {100, 100, 300, 50}, 1001, true, {}, std::nullopt},
        {"invalid obstacle", {100, 100, 300, 50}, 200, true, {{nan, 0, 5, 5}}, std::nullopt},
        {"anchor outside", {1000, 100, 300, 50}, 200, true, {}, std::nullopt},
        {"nowhere free", {100, 100, 300, 50}, 200, true, {{0, 0, 1000, 800}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_floating_panel(kBounds, c.anchor, c.width, 100, 100, c.prefer_below, c.obstacles), c.position)
            << c.name;
    }
}

TEST(SegmentAlignment, PairsByRelativeSize) {
    using S = std::vector<std::uint64_t>;
    using A = std::vector<AlignedSegments>;
    // Results are half-open index ranges, first list then second. In the first case segment 0 ends
    // at 10/20, where 5 + 5 of 20 ends too, hence {0, 1, 0, 2}.
    const std::vector<std::tuple<S, S, A>> cases = {
        {{10, 10}, {5, 5, 10}, {{0, 1, 0, 2}, {1, 2, 2, 3}}},
        {{5, 5, 10}, {10, 10}, {{0, 2, 0, 1}, {2, 3, 1, 2}}},
        {{3}, {1, 1, 1}, {{0, 1, 0, 3}}},
        {{4, 0}, {7, 2}, {{0, 1, 0, 1}, {1, 2, 1, 2}}},
        // Boundaries 0.1 and 0.9 of the short list meet 0.1 and 0.9 of the long one, not 0.5.
        {{1, 8, 1}, {1, 4, 4, 1}, {{0, 1, 0, 1}, {1, 2, 1, 3}, {2, 3, 3, 4}}},
        {{}, {1}, {}},
    };
    for (const auto& [a, b, want] : cases) EXPECT_EQ(align_segments_by_length(a, b), want);
}

TEST(SegmentAlignment, ParagraphsEndAtHardBreaks) {
    using P = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    const P lines = {{0, 5}, {6, 11}, {12, 20}};
    const std::vector<std::uint64_t> soft = {5};
    EXPECT_EQ(group_lines_by_soft_breaks(lines, soft), (P{{0, 2}, {2, 3}}));
    EXPECT_EQ(group_lines_by_soft_breaks(lines, {}), (P{{0, 1}, {1, 2}, {2, 3}}));
    // Offset 20 ends the last line, which has no successor to join.
    const std::vector<std::uint64_t> last_soft = {20};
    EXPECT_EQ(group_lines_by_soft_breaks(lines, last_soft), (P{{0, 1}, {1, 2}, {2, 3}}));
}

TEST(TextOutcome, Classification) {
    EXPECT_EQ(classify_text_outcome(TextOutcomeError{{"错", "Bad"}}, true, true).message.en, "Bad");
    EXPECT_EQ(classify_text_outcome(std::string(" "), false, false).kind, TextOutcomeKind::Unchecked);
    // Recognized text is dropped here; with the last flag true the same input is Checked.
    const auto changed = classify_text_outcome(std::string("abc"), true, false);
    EXPECT_EQ(changed.kind, TextOutcomeKind::Message);
    EXPECT_TRUE(changed.text.empty());
    EXPECT_EQ(changed.message.zh, "识别期间截图范围或内容已改变，请重新识别文字");
    EXPECT_EQ(classify_text_outcome(std::string("abc"), true, true).kind, TextOutcomeKind::Checked);
    EXPECT_EQ(classify_text_outcome(std::string("\t "), true, true).kind, TextOutcomeKind::Unchecked);
}

}  // namespace
}  // namespace brivanta::ocr
