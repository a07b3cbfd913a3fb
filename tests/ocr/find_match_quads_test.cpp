/*
 * Checks how byte ranges of recognised text become quads on the image. Each range is resolved
 * through the layer's lines to one quad for each visible grapheme, and a request that fails in one
 * place is refused as a whole with a reason. The last test adds the find state: locating the
 * current match stores its quads there, and they can be read back with the same bounds until the
 * next step. The two-line layer is the usual input, spoiled where a test needs a faulty one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ocr/find/find_match_quads.hpp"

namespace brivanta::ocr {
namespace {

constexpr FindAvailability kReady{true, true, true, false};
constexpr OcrQuad kLineQuad{OcrPoint{10, 10}, OcrPoint{60, 10}, OcrPoint{60, 30}, OcrPoint{10, 30}};
// Left, top, width and height, so y runs from -40 to 160. The negative top is needed by the turned
// line, whose first glyph reaches up to y = -5.
constexpr FindBounds kBounds{0, -40, 200, 200};

// Places a glyph by fractions of the line quad's length, not by pixels: 0.2 to 0.4 of the 50 pixel
// wide quad is x = 20 to 30.
GlyphLocation span(std::uint64_t start, std::uint64_t end, double a, double b) {
    return {start, end, 0, GlyphSpan{kLineQuad, 0, a, b}};
}

// "ab cd" along one upright line quad, then "ef" as two boxes on a second line.
OcrTextLayer two_lines() {
    // Glyph and line ranges are byte offsets with an exclusive end. The line break is byte 5 and
    // belongs to neither line, so the second line starts at 6.
    OcrTextLayer layer{"ab cd\nef", {}, {}};
    layer.lines.push_back({0, 5, 35, 20, 1, 0,
                           {span(0, 1, 0, 0.2), span(1, 2, 0.2, 0.4), span(2, 3, 0.4, 0.6), span(3, 4, 0.6, 0.8),
                            span(4, 5, 0.8, 1.0)},
                           {},
                           {}});
    // With cos 1 and sin 0 there is no turn, so the centre (0, 0) does not move these boxes. The
    // second box's true flag makes its corners start at the bottom right, as the first test
    // expects.
    layer.lines.push_back({6, 8, 0, 0, 1, 0,
                           {{6, 7, 1, GlyphBox{100, 50, 8, 12, false}}, {7, 8, 1, GlyphBox{110, 50, 8, 12, true}}},
                           {},
                           {}});
    return layer;
}

// The span's corners on the upright line: x runs 10 + 50·fraction, y from 10 to 30.
OcrQuad upright(double a, double b) {
    const auto x = [](double f) { return static_cast<float>(10 + 50 * f); };
    return {OcrPoint{x(a), 10}, OcrPoint{x(b), 10}, OcrPoint{x(b), 30}, OcrPoint{x(a), 30}};
}

void expect_near(const std::vector<OcrQuad>& got, const std::vector<OcrQuad>& want) {
    // The assertion leaves only this helper, which keeps the loop from indexing past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[i][k].x, want[i][k].x, 1e-3) << i << "/" << k;
            EXPECT_NEAR(got[i][k].y, want[i][k].y, 1e-3) << i << "/" << k;
        }
    }
}

TEST(FindMatchQuads, OneQuadPerVisibleGraphemeSharedOnceAndSpacesSkipped) {
    const auto layer = two_lines();
    // "b c" and the overlapping "cd", then "ef" with its turned second box.
    const std::vector<FindMatch> ranges = {{1, 4}, {3, 5}, {6, 8}};
    // The three ranges hold seven graphemes, but the space gives no quad and the "c" at byte 3,
    // shared by two ranges, gives one, which leaves five.
    const auto quads = find_match_quads(layer, ranges, kBounds, 4096);
    ASSERT_TRUE(quads.has_value()) << int(quads.error());
    expect_near(*quads, {upright(0.2, 0.4), upright(0.6, 0.8), upright(0.8, 1.0),
                         OcrQuad{OcrPoint{100, 50}, OcrPoint{108, 50}, OcrPoint{108, 62}, OcrPoint{100, 62}},
                         OcrQuad{OcrPoint{118, 62}, OcrPoint{110, 62}, OcrPoint{110, 50}, OcrPoint{118, 50}}});
}

TEST(FindMatchQuads, TurnedLineFollowsItsRotationAboutItsCentre) {
    auto layer = two_lines();
    // A quarter turn clockwise on screen about (35, 20): (x, y) → (35 − (y − 20), 20 + (x − 35)).
    layer.lines[0].cos = 0;
    layer.lines[0].sin = 1;
    const std::vector<FindMatch> ranges = {{0, 1}};
    const auto quads = find_match_quads(layer, ranges, kBounds, 4096);
    ASSERT_TRUE(quads.has_value()) << int(quads.error());
    const auto turn = [](float x, float y) { return OcrPoint{35 - (y - 20), 20 + (x - 35)}; };
    // The first glyph's corner (10, 10) goes to (45, -5) and (20, 30) goes to (25, 5). Corner
    // order follows the text, not the screen.
    expect_near(*quads, {OcrQuad{turn(10, 10), turn(20, 10), turn(20, 30), turn(10, 30)}});
}

TEST(FindMatchQuads, Refusals) {
    struct Case {
        const char* name;
        std::vector<FindMatch> ranges;
        FindBounds bounds;
        std::size_t budget;
        FindRefusal refusal;
    };
    // The budget counts quads: bytes 0 to 2 and 3 to 5 hold a, b, c and d, so four quads meet a
    // budget of 3.
    const std::vector<Case> cases = {
        {"spaces only", {{2, 3}}, kBounds, 4096, FindRefusal::NothingToMark},
        // Corner x = 60 lies on the right edge at width 50; 0.001 less puts it outside.
        {"outside bounds", {{4, 5}}, {10, 10, 49.999F, 20}, 4096, FindRefusal::OutsideBounds},
        {"budget", {{0, 2}, {3, 5}}, kBounds, 3, FindRefusal::OverBudget},
    };
    const auto layer = two_lines();
    for (const auto& c : cases) {
        const auto quads = find_match_quads(layer, c.ranges, c.bounds, c.budget);
        ASSERT_FALSE(quads.has_value()) << c.name;
        EXPECT_EQ(quads.error(), c.refusal) << c.name;
    }
    // The same "d" passes when the width is exactly 50, since 10 + 50 = 60 and a corner on the
    // edge counts as inside.
    const std::vector<FindMatch> edge = {{4, 5}};
    EXPECT_TRUE(find_match_quads(layer, edge, {10, 10, 50, 20}, 4096).has_value());
}

TEST(FindMatchQuads, BadGlyphsRefuseTheWholeRequest) {
    struct Case {
        const char* name;
        void (*spoil)(OcrTextLayer&);
        FindRefusal refusal;
    };
    const std::vector<Case> cases = {
        {"uncovered grapheme", [](OcrTextLayer& l) { l.lines[0].glyphs.erase(l.lines[0].glyphs.begin()); },
         FindRefusal::NothingToMark},
        {"glyph over two graphemes", [](OcrTextLayer& l) { l.lines[0].glyphs[0].end = 2; }, FindRefusal::GlyphText},
        {"span of another line", [](OcrTextLayer& l) { std::get<GlyphSpan>(l.lines[0].glyphs[0].place).line_index = 1; },
         FindRefusal::GlyphGeometry},
        {"reversed span", [](OcrTextLayer& l) { std::get<GlyphSpan>(l.lines[0].glyphs[0].place).a = 0.3; },
         FindRefusal::GlyphGeometry},
        {"flat box", [](OcrTextLayer& l) { std::get<GlyphBox>(l.lines[1].glyphs[0].place).height = 0; },
         FindRefusal::GlyphGeometry},
    };
    // The ranges touch both lines, so every spoiled glyph is one that the request needs. In the
    // first case "b" and "e" still have their glyphs, yet losing the glyph of "a" refuses them
    // too.
    const std::vector<FindMatch> ranges = {{0, 2}, {6, 7}};
    for (const auto& c : cases) {
        auto layer = two_lines();
        c.spoil(layer);
        const auto quads = find_match_quads(layer, ranges, kBounds, 4096);
        ASSERT_FALSE(quads.has_value()) << c.name;
        EXPECT_EQ(quads.error(), c.refusal) << c.name;
    }
}

TEST(FindMatchQuads, LayerOverTheGlyphBudgetRefusesEverything) {
    // One glyph for each of 32,769 letters. Only the first letter is asked for, far below the 4096
    // quads allowed, so the refusal comes from the size of the layer itself.
    OcrTextLayer layer{std::string(32'769, 'a'), {}, {}};
    OcrTextLayerLine line{0, 32'769, 0, 0, 1, 0, {}, {}, {}};
    for (std::uint64_t i = 0; i < 32'769; ++i) line.glyphs.push_back({i, i + 1, 0, GlyphBox{0, 0, 1, 1, false}});
    layer.lines.push_back(std::move(line));
    const std::vector<FindMatch> ranges = {{0, 1}};
    EXPECT_EQ(find_match_quads(layer, ranges, kBounds, 4096).error(), FindRefusal::OverBudget);
}

TEST(FindLocate, LocatedQuadsBelongToTheCurrentMatchOnly) {
    const auto layer = two_lines();
    const auto source = *make_find_source(std::make_shared<const int>(1), std::make_shared<const std::string>(layer.text));
    OcrFindState state;
    ASSERT_TRUE(submit_find_query(state, source, "cd", kReady).has_value());
    const auto handle = *current_find_match(state, source, kReady);
    EXPECT_EQ(locate_current_find_match(state, handle, source, layer, {0, 0, 1e7F, 10}, kReady), FindRefusal::BadBounds);
    auto changed = layer;
    // Same length, and the bytes of "cd" are untouched, but any difference from the source's text
    // refuses the layer, because offsets are only meaningful in the text that was searched.
    changed.text = "ab cd\neF";
    EXPECT_EQ(locate_current_find_match(state, handle, source, changed, kBounds, kReady), FindRefusal::TextChanged);
    EXPECT_EQ(locate_current_find_match(state, handle, source, layer, kBounds, kReady), FindRefusal::Located);
    const auto located = located_find_match_quads(state, source, kBounds, kReady);
    ASSERT_TRUE(located.has_value());
    expect_near(*located, {upright(0.6, 0.8), upright(0.8, 1.0)});
    // These bounds still contain the match, so it is the difference from the bounds used for
    // locating that makes the stored quads unavailable.
    EXPECT_FALSE(located_find_match_quads(state, source, {0, 0, 300, 300}, kReady).has_value());
    // "cd" occurs once, so the step wraps round to the same match. The stored quads are dropped
    // all the same.
    step_find_match(state, source, false, kReady);
    EXPECT_FALSE(located_find_match_quads(state, source, kBounds, kReady).has_value());

    // Marking takes its quads straight from the layer, so it works although the located ones are
    // gone.
    const auto marking = *find_matches_for_marking(state, source, kReady);
    const auto all = mark_quads_for_matches(state, marking, source, layer, kBounds, kReady);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 2u);
}

}  // namespace
}  // namespace brivanta::ocr
