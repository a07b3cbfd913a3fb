/*
 * Exercises the two steps behind a formula preview: cropping a rendered BGRA picture to its ink,
 * and the per-build cache that typesets formulas through Qt. The crop tests paint small pictures
 * pixel by pixel, so the expected box can be worked out by hand. The cache tests keep one
 * FormulaPreviews across calls, because reuse, notes and the formula count all build up inside it.
 * Qt and the interface language are set up before its first preview.
 */
#include "markdown/formula_preview.hpp"

#include <gtest/gtest.h>

#include "image/pixel_rect.hpp"
#include "settings/ui_language.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::markdown {
namespace {

// Appends four bytes per pixel, row by row with no padding, which is the layout set() relies on
// for its offsets.
image::BgraImage filled(std::uint32_t width, std::uint32_t height, image::BgraColour colour) {
    image::BgraImage picture;
    picture.width = width;
    picture.height = height;
    for (std::uint32_t i = 0; i < width * height; ++i) picture.pixels.insert(picture.pixels.end(), colour.begin(), colour.end());
    return picture;
}

// Overwrites one pixel in place. The coordinates must lie inside the picture, as nothing here
// checks them; y is widened first so that the product is computed in size_t.
void set(image::BgraImage& picture, std::uint32_t x, std::uint32_t y, image::BgraColour colour) {
    std::copy(colour.begin(), colour.end(), picture.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * picture.width + x) * 4));
}

// The ink's box, grown by 2 and clipped, with the background turned transparent; a pixel within
// 1 of the background in every channel counts as background.
TEST(CropFormulaImage, CutsToTheInkAndClearsTheBackground) {
    constexpr image::BgraColour kBackground{33, 28, 26, 255};
    auto picture = filled(20, 10, kBackground);
    set(picture, 5, 3, {240, 30, 26, 255});
    set(picture, 9, 4, {200, 200, 200, 255});
    set(picture, 1, 9, {34, 29, 27, 255});  // within 1: background
    set(picture, 18, 1, {0, 0, 0, 0});      // transparent: background
    const auto cropped = crop_formula_image(picture);
    ASSERT_TRUE(cropped) << cropped.error().message().en;
    // Ink from (5, 3) to (9, 4); grown: x 3 … 11, y 1 … 6.
    EXPECT_EQ(cropped->width, 9u);
    EXPECT_EQ(cropped->height, 6u);
    // Reads by cropped coordinates. The crop starts at source (3, 1), so the ink from (5, 3) is
    // found at (2, 2) and that from (9, 4) at (6, 3).
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = cropped->pixels.data() + (std::size_t{y} * cropped->width + x) * 4;
        return image::BgraColour{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(2, 2), (image::BgraColour{240, 30, 26, 255}));
    EXPECT_EQ(pixel(6, 3), (image::BgraColour{200, 200, 200, 255}));
    EXPECT_EQ(pixel(0, 0), (image::BgraColour{0, 0, 0, 0}));

    // Ink at the edge is grown only as far as the picture goes.
    auto corner = filled(4, 4, kBackground);
    set(corner, 0, 3, {0, 0, 0, 255});
    // Ink at (0, 3) would grow to x -2 … 2 and y 1 … 5; clipped to the 4 × 4 picture that leaves x
    // 0 … 2 and y 1 … 3.
    const auto edge = crop_formula_image(corner);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->width, 3u);
    EXPECT_EQ(edge->height, 3u);
}

TEST(CropFormulaImage, RefusesBadSizesAndPicturesWithoutInk) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    auto blank = filled(5, 5, {255, 255, 255, 255});
    set(blank, 2, 2, {254, 254, 254, 255});
    // The single 254 pixel differs from white by just 1, so it does not count as ink.
    const auto none = crop_formula_image(blank);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message().en, "The formula has no visible content; showing source");
    image::BgraImage short_buffer = filled(5, 5, {0, 0, 0, 255});
    // 99 bytes remain where 5 × 5 × 4 = 100 are needed. The picture is also one flat colour, so
    // the message shows that the size is judged before the ink.
    short_buffer.pixels.pop_back();
    EXPECT_EQ(crop_formula_image(short_buffer).error().message().en, "Invalid formula preview dimensions");
    EXPECT_FALSE(crop_formula_image(image::BgraImage{}));
}

// One build typesets a formula once per size; a failing one leaves its note once.
TEST(FormulaPreviews, TypesetEachFormulaOnceAndNoteEachFailureOnce) {
    brivanta::testing::start_offscreen_qt();
    // A preview's error is one string, not a language pair, so the language has to be fixed before
    // comparing it.
    settings::resolve_ui_language(settings::UiLanguage::english);
    FormulaPreviews previews(false);
    const auto first = previews.preview("x^2", 17);
    const auto again = previews.preview("x^2", 17);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image, again.image);
    EXPECT_EQ(first.width, static_cast<float>(first.image->width));
    const auto larger = previews.preview("x^2", 26);
    ASSERT_TRUE(larger.image);
    EXPECT_GT(larger.height, first.height);
    // Three calls leave two images: size 17 is reused, while 26 gets an entry of its own.
    EXPECT_EQ(previews.images().size(), 2u);

    // \frac takes two arguments, and the denominator is missing.
    const auto broken = previews.preview("\\frac{a}", 17);
    (void)previews.preview("\\frac{a}", 17);
    EXPECT_FALSE(broken.image);
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(*broken.error, "This formula syntax cannot be rendered; edit the LaTeX and retry");
    EXPECT_EQ(previews.notes(), std::vector<std::string>{*broken.error});
}

// The 128th distinct formula of a build is still typeset; from the 129th on the count refuses.
TEST(FormulaPreviews, TheCountBudgetStopsAtTheLimit) {
    brivanta::testing::start_offscreen_qt();
    settings::resolve_ui_language(settings::UiLanguage::english);
    FormulaPreviews previews(true);
    // Makes one formula fewer than the limit, each with a different text so that none is answered
    // from the cache; "last" then takes the final place.
    for (std::size_t i = 0; i + 1 < kPreviewFormulaLimit; ++i) (void)previews.preview(std::to_string(i), 10);
    EXPECT_TRUE(previews.preview("last", 10).image);
    const auto over = previews.preview("over", 10);
    ASSERT_TRUE(over.error);
    EXPECT_EQ(*over.error, "Formula count or preview pixels exceed the limit");
    // The refusal holds for later new formulas too, not just for the first one over.
    EXPECT_TRUE(previews.preview("more", 10).error);
}

}  // namespace
}  // namespace brivanta::markdown
