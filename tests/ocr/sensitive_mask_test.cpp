/*
 * Follows sensitive matches from the review list to the masked pixels of the finished image. A
 * review holds matches, ticks and a token that changes with the ticks; ticked matches become
 * rectangles, those become a prepared mask bound to one document, and committing adds it to that
 * document as an undoable step. Each stage takes the token again, so a choice made on an older
 * state is refused. The later tests cover the conversion of rectangles from a recognised area or
 * pinned region into image coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "annotation/history.hpp"
#include "capture_view/capture_output.hpp"
#include "ocr/sensitive/sensitive_mask.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::ocr {
namespace {

using annotation::Tool;
using image::BgraImage;

// Three words on one line, each its own box and quad; the e-mail address is the second word.
OcrResult mail_line() {
    // The words start at 10 and end at 165, which the line box of width 155 must match, or the
    // finder would report nothing.
    OcrResult result;
    const struct {
        const char* text;
        std::uint32_t x, width;
    } words[] = {{"mail", 10, 36}, {"li@ex.cn", 55, 80}, {"ok", 145, 20}};
    for (const auto& w : words) {
        OcrWord word{w.text, {w.x, 20, w.width, 20}, 0, std::nullopt, false};
        const float x0 = float(w.x), x1 = float(w.x + w.width);
        // Without a quad the word could not be masked and the address would not appear among the
        // matches.
        word.quad = OcrQuad{OcrPoint{x0, 20}, OcrPoint{x1, 20}, OcrPoint{x1, 40}, OcrPoint{x0, 40}};
        result.words.push_back(word);
        result.boxes.push_back(word.box);
    }
    result.lines.push_back({"mail li@ex.cn ok", OcrBox{10, 20, 155, 20}, std::nullopt, false, nullptr});
    result.text = result.lines[0].text;
    return result;
}

// Every channel of every pixel its own pseudo-random value, as fine print looks to a mosaic.
std::shared_ptr<const BgraImage> noise_image(std::uint32_t width, std::uint32_t height) {
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    // A fixed seed gives the same picture on every run, so the difference thresholds below cannot
    // fail by chance. Unsigned arithmetic wraps by definition.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after very few
        // steps. Alpha stays 255, so the image is opaque.
        image.pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(state >> 24);
    }
    return std::make_shared<const BgraImage>(std::move(image));
}

const std::uint8_t* pixel(const BgraImage& image, std::uint32_t x, std::uint32_t y) {
    // Widening before the multiplication keeps the byte offset from wrapping in 32 bits.
    return image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
}

bool same_pixel(const BgraImage& a, const BgraImage& b, std::uint32_t x, std::uint32_t y) {
    // Compares all four bytes, alpha included.
    return std::equal(pixel(a, x, y), pixel(a, x, y) + 4, pixel(b, x, y));
}

struct RegionComparison {
    std::size_t equal_pixels = 0;
    double mean_difference = 0;
};

// Counts untouched pixels and averages the colour difference over a rectangle whose right and
// bottom edges are excluded. The rectangle must lie inside both images and must not be empty, as
// the average divides by the number of channels visited.
RegionComparison compare(const BgraImage& output, const BgraImage& original, const SensitiveRect& r) {
    RegionComparison out;
    double sum = 0;
    std::size_t count = 0;
    for (auto y = std::uint32_t(r.y); y < std::uint32_t(r.y + r.height); ++y) {
        for (auto x = std::uint32_t(r.x); x < std::uint32_t(r.x + r.width); ++x) {
            if (same_pixel(output, original, x, y)) ++out.equal_pixels;
            // Alpha is left out: it is 255 in the original, and counting it would only dilute the
            // average.
            for (int c = 0; c < 3; ++c) sum += std::abs(int(pixel(output, x, y)[c]) - int(pixel(original, x, y)[c]));
            count += 3;
        }
    }
    out.mean_difference = sum / double(count);
    return out;
}

render::SceneSource source_of(std::shared_ptr<const BgraImage> image) {
    render::SceneSource source;
    // The canvas is filled in first because the pointer is moved away on the next line.
    source.canvas = {0, 0, image->width, image->height};
    source.images.push_back({std::move(image), source.canvas});
    return source;
}

using Output = std::function<BgraImage(const render::SceneSource&, const annotation::AnnotationDocument&)>;

// The capture window's road for copy, save and pin, and the pins' road for export and copy.
const std::vector<std::pair<const char*, Output>>& outputs() {
    // Both ways of rendering start from the same document and source, so one test body can hold
    // each to the same pixels. A failed rendering is recorded and gives an empty image; the width
    // check in the masked round then stops before any pixel is read.
    static const std::vector<std::pair<const char*, Output>> list = {
        {"capture output",
         [](const render::SceneSource& source, const annotation::AnnotationDocument& document) {
             const auto objects = annotation::document_objects(document);
             const auto scene = render::build_scene(nullptr, objects, source);
             auto out = capture_view::render_selection_output(source, *scene, source.canvas, nullptr);
             EXPECT_TRUE(out.has_value());
             return out ? std::move(out->image) : BgraImage{};
         }},
        {"pin output",
         [](const render::SceneSource& source, const annotation::AnnotationDocument& document) {
             const auto objects = annotation::document_objects(document);
             const auto scene = render::build_scene(nullptr, objects, source);
             auto out = render::render_scene_region(*scene, source, source.canvas);
             EXPECT_TRUE(out.has_value());
             return out ? std::move(*out) : BgraImage{};
         }},
    };
    return list;
}

TEST(SensitiveMask, OutputsCarryOnlyMaskedPixelsAndUndoKeepsTheOriginal) {
    // Noise matters here: on a flat area a mosaic or blur would return the original colours, and
    // unmasked pixels could not be told from masked ones.
    const auto original = noise_image(200, 60);
    const auto source = source_of(original);
    // The windows mask with the tools' default style (16 px blocks); a finer 8 px block as well.
    annotation::AnnotationStyle fine;
    fine.block_size = 8;
    for (const auto& [tool, style] : std::vector<std::pair<Tool, annotation::AnnotationStyle>>{
             {Tool::Mosaic, {}}, {Tool::Blur, {}}, {Tool::Mosaic, fine}, {Tool::Blur, fine}}) {
        // Review and document are made anew for each style, so no tick, token or undo step carries
        // over from the round before.
        auto review = new_sensitive_review(mail_line());
        ASSERT_EQ(review.matches.size(), 1u);
        ASSERT_TRUE(tick_all_sensitive_matches(review));
        const auto rects = selected_sensitive_rects(review, true, review.text, review.token);
        ASSERT_TRUE(rects.has_value());
        // The rectangle equals the box of the address alone; the words on either side stay
        // readable.
        ASSERT_EQ(*rects, (std::vector<SensitiveRect>{{55, 20, 80, 20}}));

        annotation::AnnotationDocument document;
        // The result has two layers: the outer one is empty on refusal, the inner one when there
        // is nothing to mask. Both must be filled before the double dereference in the commit.
        const auto prepared = build_sensitive_mask(document, review.token, *rects, tool, style);
        ASSERT_TRUE(prepared.has_value() && prepared->has_value());
        ASSERT_TRUE(commit_sensitive_mask(**prepared, document, true, review.token, true));
        // The mask is one step, so a single undo further down takes it away completely.
        EXPECT_EQ(document.undo_stack.size(), 1u);

        for (const auto& [name, render] : outputs()) {
            const auto masked = render(source, document);
            ASSERT_EQ(masked.width, 200u) << name;
            const auto inside = compare(masked, *original, rects->front());
            // Not one pixel may survive, since a remaining strip along an edge could still show
            // part of a letter. The average then demands a clear change, not merely one level per
            // pixel.
            EXPECT_EQ(inside.equal_pixels, 0u) << name << " tool " << int(tool);
            EXPECT_GT(inside.mean_difference, 30.0) << name << " tool " << int(tool);
            // Outside the mask every pixel is the original's.
            EXPECT_EQ(compare(masked, *original, {0, 0, 200, 10}).equal_pixels, 2000u) << name;
            EXPECT_EQ(compare(masked, *original, {140, 20, 60, 20}).equal_pixels, 1200u) << name;
        }

        ASSERT_TRUE(annotation::document_undo(document));
        for (const auto& [name, render] : outputs()) {
            // 80 × 20 = 1600: after the undo every masked pixel is the original's again, so the
            // source image itself was never altered.
            EXPECT_EQ(compare(render(source, document), *original, rects->front()).equal_pixels, 1600u) << name;
        }
    }
}

TEST(SensitiveMask, RefusalsAndStaleSteps) {
    auto review = new_sensitive_review(mail_line());
    annotation::AnnotationDocument document;
    // Nothing ticked: no rectangles, nothing to do.
    const auto none = selected_sensitive_rects(review, true, review.text, review.token);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    // An empty list is no error: the outer result succeeds and holds no mask, so the caller has
    // nothing to commit.
    const auto nothing = build_sensitive_mask(document, review.token, *none, Tool::Mosaic, {});
    ASSERT_TRUE(nothing.has_value());
    EXPECT_FALSE(nothing->has_value());

    // Copied before the tick, which changes the token and so turns this copy into the outdated
    // one.
    const auto old_token = review.token;
    ASSERT_TRUE(set_sensitive_match_ticked(review, 0, true));
    EXPECT_FALSE(selected_sensitive_rects(review, true, review.text, old_token).has_value());
    EXPECT_FALSE(selected_sensitive_rects(review, false, review.text, review.token).has_value());
    // Only the case of the last word differs, outside the match itself. The full text is compared,
    // because offsets are only meaningful in the text they were found in.
    EXPECT_FALSE(selected_sensitive_rects(review, true, "mail li@ex.cn OK", review.token).has_value());
    const auto rects = *selected_sensitive_rects(review, true, review.text, review.token);

    annotation::AnnotationStyle faint;
    faint.opacity = 1.5F;
    annotation::AnnotationStyle nan;
    // NaN makes every comparison false, so a test for values below 0 or above 1 would let it
    // through. It needs a case of its own beside 1.5.
    nan.opacity = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<Tool, annotation::AnnotationStyle>> refused = {
        {Tool::Pen, {}}, {Tool::Mosaic, faint}, {Tool::Blur, nan}};
    for (const auto& [tool, style] : refused) {
        const auto built = build_sensitive_mask(document, review.token, rects, tool, style);
        ASSERT_FALSE(built.has_value());
        EXPECT_EQ(built.error().message().zh, "敏感候选需要有效的马赛克或模糊参数");
    }

    const auto prepared = **build_sensitive_mask(document, review.token, rects, Tool::Mosaic, {});
    // An equally empty document is still not the one the mask was prepared for, so content alone
    // does not make it acceptable.
    annotation::AnnotationDocument other;
    EXPECT_FALSE(objects_with_sensitive_mask(prepared, other).has_value());
    // Gives the object list as it would be with the mask, without committing it; the last check of
    // this test confirms that the document is still empty.
    EXPECT_EQ(objects_with_sensitive_mask(prepared, document)->size(), 1u);
    // Each of the four calls departs in one argument from the combination that the test above
    // commits successfully.
    EXPECT_FALSE(commit_sensitive_mask(prepared, other, true, review.token, true));
    EXPECT_FALSE(commit_sensitive_mask(prepared, document, false, review.token, true));
    EXPECT_FALSE(commit_sensitive_mask(prepared, document, true, old_token, true));
    EXPECT_FALSE(commit_sensitive_mask(prepared, document, true, review.token, false));
    EXPECT_TRUE(document.entries.empty());
}

TEST(SensitiveReview, LabelsFocusAndDuplicateRegions) {
    OcrResult result = mail_line();
    // The same address again on a fifth line whose word sits exactly where the first one does.
    for (int i = 0; i < 4; ++i) {
        result.lines.push_back({i == 3 ? "li@ex.cn" : "x", OcrBox{55, 20, 80, 20}, std::nullopt, false, nullptr});
        // A copy of the address word, keeping its box and quad; this is what makes the two regions
        // coincide.
        auto word = result.words[1];
        word.text = result.lines.back().text;
        // The line has just been appended, so its index is one less than the count.
        word.line_index = result.lines.size() - 1;
        if (i < 3) word.quad.reset();
        result.words.push_back(word);
    }
    result.text = join_line_texts(result.lines);
    auto review = new_sensitive_review(result);
    ASSERT_EQ(review.matches.size(), 2u);
    EXPECT_EQ(review.focused, 0u);
    EXPECT_EQ(sensitive_match_label(review, review.matches[1]).en, "☐ Email · line 5: li@ex.cn");
    ASSERT_TRUE(move_sensitive_focus(review, ReviewFocusStep::Last));
    ASSERT_TRUE(toggle_focused_sensitive_match(review));
    EXPECT_EQ(sensitive_match_label(review, review.matches[1]).zh, "☑ 邮箱 · 第 5 行：li@ex.cn");
    // The focus is on the last match and does not wrap round; false says that it did not move.
    EXPECT_FALSE(move_sensitive_focus(review, ReviewFocusStep::Next));
    // The return value tells whether anything changed. The first match is still unticked here, so
    // the first call has work to do and the second has none.
    ASSERT_TRUE(tick_all_sensitive_matches(review));
    EXPECT_FALSE(tick_all_sensitive_matches(review));
    // Two ticked matches with identical bounds give one rectangle.
    EXPECT_EQ(selected_sensitive_rects(review, true, review.text, review.token)->size(), 1u);
}

}  // namespace
}  // namespace brivanta::ocr

namespace brivanta::ocr {
namespace {

TEST(SensitiveMask, RegionsMoveIntoTheCaptureImageOnlyFromInsideTheArea) {
    const SensitiveRect area{300, 200, 100, 50};
    // The second rectangle ends exactly on the area's right and bottom edges, 90 + 10 = 100 and 45
    // + 5 = 50, and is still inside. Moving adds the area's origin: 300 + 90 = 390 and 200 + 45 =
    // 245.
    const std::vector<SensitiveRect> inside = {{0, 0, 10, 5}, {90, 45, 10, 5}};
    EXPECT_EQ(*offset_sensitive_regions(inside, area), (std::vector<SensitiveRect>{{300, 200, 10, 5}, {390, 245, 10, 5}}));
    // The first ends at 101, one past the area. Infinity is refused along with zero and negative
    // values, under the same message.
    const std::vector<std::vector<SensitiveRect>> refused = {
        {{91, 0, 10, 5}}, {{-1, 0, 10, 5}}, {{0, 0, 0, 5}}, {{0, 0, 10, std::numeric_limits<float>::infinity()}}};
    for (const auto& rects : refused) {
        const auto moved = offset_sensitive_regions(rects, area);
        ASSERT_FALSE(moved.has_value());
        EXPECT_EQ(moved.error().message().zh, "敏感候选定位超出原识别区域");
    }
}

}  // namespace
}  // namespace brivanta::ocr

namespace brivanta::ocr {
namespace {

TEST(SensitiveMask, PinRectanglesReachTheImageOnlyWithinTheRegionAndTheCap) {
    // The region sits off the image origin, so an offset that was left out or doubled shows.
    const core::Rect<std::int32_t> region{30, 20, 100, 50};
    // Both touch an edge of the region without crossing it. The first moves to 30 + 90 = 120
    // across, the second to 20 + 45 = 65 down.
    const std::vector<SensitiveRect> edge = {{90, 0, 10, 5}, {0, 45, 4, 5}};
    EXPECT_EQ(sensitive_rects_to_image(edge, region, 200, 80),
              (std::vector<SensitiveRect>{{120, 20, 10, 5}, {30, 65, 4, 5}}));
    // No rectangles in gives a successful empty list, which differs from a refusal.
    EXPECT_EQ(sensitive_rects_to_image({}, region, 200, 80), std::vector<SensitiveRect>{});

    // Identical rectangles are counted one by one and not merged, so the list reaches the cap
    // exactly and one more is refused as a whole.
    const std::vector<SensitiveRect> many(kMaxSensitiveRects, SensitiveRect{1, 2, 3, 4});
    const auto converted = sensitive_rects_to_image(many, region, 200, 80);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->size(), kMaxSensitiveRects);
    EXPECT_EQ(converted->back(), (SensitiveRect{31, 22, 3, 4}));
    auto too_many = many;
    too_many.push_back({1, 2, 3, 4});
    EXPECT_FALSE(sensitive_rects_to_image(too_many, region, 200, 80));

    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* why;
        std::vector<SensitiveRect> rects;
        core::Rect<std::int32_t> region;
        std::uint32_t width, height;
    } refused[] = {
        {"one pixel past the right edge", {{91, 0, 10, 5}}, region, 200, 80},
        {"one pixel past the bottom edge", {{0, 46, 10, 5}}, region, 200, 80},
        {"left of the region", {{-1, 0, 10, 5}}, region, 200, 80},
        {"no width", {{0, 0, 0, 5}}, region, 200, 80},
        {"not finite", {{0, 0, 10, inf}}, region, 200, 80},
        {"an empty region", {{0, 0, 1, 1}}, {30, 20, 0, 50}, 200, 80},
        {"a region past the image", {{0, 0, 1, 1}}, region, 129, 80},
        {"a region above the image", {{0, 0, 1, 1}}, {30, -1, 100, 50}, 200, 80},
    };
    for (const auto& row : refused) {
        EXPECT_FALSE(sensitive_rects_to_image(row.rects, row.region, row.width, row.height)) << row.why;
    }
}

}  // namespace
}  // namespace brivanta::ocr

namespace brivanta::ocr {
namespace {

TEST(SensitiveMask, TickingBackAndForthStillOutdatesTheEarlierConfirmation) {
    auto review = new_sensitive_review(mail_line());
    ASSERT_TRUE(set_sensitive_match_ticked(review, 0, true));
    // A copy of the token as a confirmation dialog would hold it while the review goes on
    // changing.
    const auto confirmed = review.token;
    ASSERT_TRUE(set_sensitive_match_ticked(review, 0, false));
    ASSERT_TRUE(set_sensitive_match_ticked(review, 0, true));
    // The same tick as at the confirmation, but not the same state of the review.
    EXPECT_FALSE(selected_sensitive_rects(review, true, review.text, confirmed).has_value());
    EXPECT_TRUE(selected_sensitive_rects(review, true, review.text, review.token).has_value());
    // A row outside the list and a tick that is already set change nothing, not even the token.
    const auto kept = review.token;
    // The size is the first index past the end.
    EXPECT_FALSE(set_sensitive_match_ticked(review, review.ticked.size(), true));
    EXPECT_FALSE(set_sensitive_match_ticked(review, 0, true));
    EXPECT_EQ(review.token, kept);
}

}  // namespace
}  // namespace brivanta::ocr
