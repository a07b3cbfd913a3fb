/*
 * Checks that recognised word and line outlines shrink towards the dark pixels they surround,
 * while boxes and text stay as they were. The tests share one synthetic picture and one hand-built
 * recognition result whose numbers fit each other, so an expected edge can be worked out from the
 * pixel rows. An inconsistent input comes back unchanged, while a cancelled token gives an error.
 * The later tests call the smaller rules directly: which words can be counted, which quads are
 * accepted, and how far a line's span may narrow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ocr/ink_line_geometry.hpp"
#include "ocr/ink_tightening.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {
namespace {

OcrQuad rect_quad(float x0, float y0, float x1, float y1) {
    return {OcrPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// White, with three dark glyph blocks 8 × 12 pixels at x = 24, 44 and 64.
ppocr::OcrRgbImage three_glyphs() {
    ppocr::OcrRgbImage image{200, 60, std::vector<float>(200 * 60 * 3, 255.0f)};
    for (std::uint32_t x0 : {24u, 44u, 64u}) {
        for (std::uint32_t y = 18; y < 30; ++y) {
            for (std::uint32_t x = x0; x < x0 + 8; ++x) {
                for (std::size_t c = 0; c < 3; ++c)
                    image.pixels[(std::size_t{y} * 200 + x) * 3 + c] = 0;
            }
        }
    }
    return image;
}

// One recognised line "abc" over the glyphs, its detail placing a grapheme in each third.
OcrResult recognised_line() {
    const OcrBox box{20, 10, 60, 30};
    OcrResult result;
    result.words = {{"abc", box, 0, rect_quad(20, 10, 80, 40), false}};
    result.boxes = {box};
    result.lines = {{"abc", box, rect_quad(20, 10, 80, 40), false, nullptr}};
    result.text = "abc";
    // The spans give each letter two of six steps, so the letters meet at 1/3 and 2/3 of the line;
    // the span tests below depend on those two fractions.
    const std::vector<CtcCharSpan> chars{{0, 1, 0, 2}, {1, 2, 2, 4}, {2, 3, 4, 6}};
    const auto detail =
        build_line_grapheme_geometry(0, result.lines[0], {&result.words[0]}, chars, {6, 10, 10});
    EXPECT_TRUE(detail);
    result.lines[0].detail = std::make_shared<const LineGraphemeGeometry>(*detail);
    return result;
}

TEST(InkTightening, NarrowsWordsAndRefinesLineGeometry) {
    const OcrResult input = recognised_line();
    core::CancelSource token;
    const auto tightened = tighten_ocr_boxes_to_ink(input, three_glyphs(), token);
    ASSERT_TRUE(tightened);
    const OcrQuad& word = *tightened->words[0].quad;
    // The ink covers rows 18 to 29, so the quad has 8 spare pixels above it and 10 below. Both
    // edges move by 0.8 of the smaller gap, 6.4 pixels, to 16.4 and 33.6, which keeps the midline
    // at 25.
    EXPECT_NEAR(word[0].y, 10 + 0.8 * 8, 1e-3);
    EXPECT_NEAR(word[2].y, 40 - 0.8 * 8, 1e-3);
    EXPECT_EQ(tightened->words[0].box, input.words[0].box);
    EXPECT_EQ(tightened->boxes, input.boxes);
    EXPECT_EQ(tightened->text, input.text);
    EXPECT_EQ(tightened->lines[0].box, input.lines[0].box);
    EXPECT_EQ(tightened->lines[0].quad, input.lines[0].quad);

    const LineGraphemeGeometry& detail = *tightened->lines[0].detail;
    ASSERT_TRUE(detail.display_quad);
    EXPECT_NEAR((*detail.display_quad)[0].y, 16, 1e-3);
    EXPECT_FALSE(detail.display_quad_locked);
    EXPECT_GT(detail.span_start, 0.0);
    EXPECT_LT(detail.span_end, 1.0);
    EXPECT_EQ(input.lines[0].detail->span_start, 0.0); // the input's record is shared, not edited
}

// Each case breaks one condition and, where needed, updates the fields that depend on it, so that
// the named condition is what gets tested: 1001 lines get a matching joined text, for example. A
// refusal is a success value with the old geometry, not an error.
TEST(InkTightening, ResultsOfAnotherShapeComeBackUnchanged) {
    struct Case {
        const char* name;
        void (*change)(OcrResult&, ppocr::OcrRgbImage&);
    };
    const Case cases[] = {
        {"no words",
         [](OcrResult& r, ppocr::OcrRgbImage&) {
             r.words.clear();
             r.boxes.clear();
         }},
        {"too many lines",
         [](OcrResult& r, ppocr::OcrRgbImage&) {
             r.lines.resize(1001, r.lines[0]);
             r.text = join_line_texts(r.lines);
         }},
        {"NaN channel",
         [](OcrResult&, ppocr::OcrRgbImage& image) { image.pixels[7] = std::nanf(""); }},
        {"channel above 255",
         [](OcrResult&, ppocr::OcrRgbImage& image) { image.pixels[7] = 255.5f; }},
        {"word not in its line's text",
         [](OcrResult& r, ppocr::OcrRgbImage&) { r.words[0].text = "abd"; }},
        {"word ending inside a grapheme cluster",
         [](OcrResult& r, ppocr::OcrRgbImage&) {
             // The added bytes are U+0301, a combining accent that joins the c. The word "abc" is
             // still a prefix of the line, but it now ends between the c and its accent.
             r.lines[0].text = "abc\xCC\x81";
             r.text = r.lines[0].text;
         }},
        {"line box wider than its words",
         [](OcrResult& r, ppocr::OcrRgbImage&) { r.lines[0].box->width += 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OcrResult result = recognised_line();
        ppocr::OcrRgbImage image = three_glyphs();
        c.change(result, image);
        // The shared pointer is kept so that the last check compares addresses: the same record
        // must come back, not an equal copy.
        const auto detail = result.lines[0].detail;
        core::CancelSource token;
        const auto same = tighten_ocr_boxes_to_ink(result, image, token);
        ASSERT_TRUE(same);
        if (!same->words.empty()) {
            EXPECT_EQ(same->words[0].quad, result.words[0].quad);
        }
        EXPECT_EQ(same->lines[0].detail, detail);
    }

    core::CancelSource cancelled;
    cancelled.cancel_and_drop();
    const auto ended = tighten_ocr_boxes_to_ink(recognised_line(), three_glyphs(), cancelled);
    ASSERT_FALSE(ended);
    EXPECT_TRUE(core::is_cancelled_error(ended.error()));
}

TEST(InkTightening, WordGraphemeCounts) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> count;
    };
    for (const Case& c : {Case{"abc", 3},
                          {"表格", 2},
                          {"A1", 2},
                          {"e.g.", std::nullopt},
                          {"你好！", std::nullopt},
                          {"e\xCC\x81", std::nullopt},
                          {"a b", std::nullopt},
                          {"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(word_grapheme_count(c.text), c.count);
    }
    EXPECT_EQ(word_grapheme_count(std::string(256, 'a')), 256u);
    EXPECT_FALSE(word_grapheme_count(std::string(257, 'a')));
}

TEST(InkTightening, WordQuadMustKeepItsMidline) {
    const OcrQuad old_quad = rect_quad(20, 10, 80, 40);
    const InkJob job{*quad_homography_from_points(old_quad), {19, 9, 81, 41}, 3};
    const OcrBox box{20, 10, 60, 30};
    EXPECT_TRUE(accept_word_ink_quad(job, rect_quad(20, 16, 80, 34), box, 3));
    // One hundredth of a pixel on the lower edge moves the midline from 25 to 25.005, which is
    // already refused. The next quad is centred on 25 but reaches from 5 to 45, outside the old 10
    // to 40.
    EXPECT_FALSE(accept_word_ink_quad(job, rect_quad(20, 16, 80, 34.01f), box, 3));
    EXPECT_FALSE(accept_word_ink_quad(job, rect_quad(20, 5, 80, 45), box, 3));
}

TEST(InkLineGeometry, ActiveSpanOnlyNarrowsAndKeepsInnerGraphemes) {
    LineGraphemeGeometry record = *recognised_line().lines[0].detail;
    // The first letter ends at 1/3 and the last begins at 2/3, so 0.4 drops the first and 0.6 the
    // last. A refused call must leave the record alone: had 0.4 been stored, the later 0.1 would
    // count as widening.
    EXPECT_FALSE(set_line_active_span(record, 0.4, 0.9)); // cuts past the first grapheme
    EXPECT_FALSE(set_line_active_span(record, 0.1, 0.6)); // cuts past the last grapheme
    EXPECT_TRUE(set_line_active_span(record, 0.1, 0.9));
    EXPECT_FALSE(set_line_active_span(record, 0.05, 0.9)); // would widen again
    EXPECT_DOUBLE_EQ(record.span_start, 0.1);

    record.display_quad_locked = true;
    apply_line_ink_quad(record, rect_quad(20, 16, 80, 34));
    EXPECT_FALSE(record.display_quad);
    record.display_quad_locked = false;
    // The strips cut off are 6 pixels above (16 − 10) and 5 below (40 − 35). With 34 as the lower
    // edge both are 6, and the quad is taken.
    apply_line_ink_quad(record, rect_quad(20, 16, 80, 35)); // strips of unequal height
    EXPECT_FALSE(record.display_quad);
    apply_line_ink_quad(record, rect_quad(20, 16, 80, 34));
    ASSERT_TRUE(record.display_quad);
    apply_line_ink_quad(record, rect_quad(20, 12, 80, 38)); // looser than the one shown
    EXPECT_EQ(record.display_quad, rect_quad(20, 16, 80, 34));
}

TEST(InkLineGeometry, AlignedQuadLocksTheDisplayQuad) {
    LineGraphemeGeometry record = *recognised_line().lines[0].detail;
    EXPECT_FALSE(apply_line_aligned_quad(record, rect_quad(20, 16, 80.01f, 34)));
    LineGraphemeGeometry steep = record;
    steep.quad = {OcrPoint{20, 10}, {80, 14.2f}, {80, 44.2f}, {20, 40}}; // 4° off level
    EXPECT_FALSE(apply_line_aligned_quad(steep, rect_quad(20, 16, 80, 34)));

    EXPECT_TRUE(apply_line_aligned_quad(record, rect_quad(20, 16, 80, 34)));
    EXPECT_TRUE(record.display_quad_locked);
    // This quad is tighter and cuts 8 pixels from both sides; the lock is what keeps the aligned
    // quad in place.
    apply_line_ink_quad(record, rect_quad(20, 18, 80, 32));
    EXPECT_EQ(record.display_quad, rect_quad(20, 16, 80, 34));
}

} // namespace
} // namespace brivanta::ocr
