/*
 * Makes formula images for a preview and cuts typeset formulas to their ink.
 * FormulaPreviews::preview answers from its cache or else prepares, typesets and crops the source,
 * then books the pixels and keeps the image. Failures go into the same cache as successes, with
 * their message also added to the notes, so a repeated formula is neither typeset nor reported
 * again.
 */
#include "markdown/formula_preview.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "formula/formula_layout.hpp"
#include "formula/latex_checks.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::markdown {
namespace {

// Compares the three colour channels and leaves out alpha, which the caller tests itself.
bool near_background(const std::uint8_t* pixel, const std::uint8_t* background) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int{pixel[c]} - int{background[c]}) > 1) return false;
    return true;
}

}  // namespace

core::Result<image::BgraImage> crop_formula_image(const image::BgraImage& typeset) {
    // Widened to 64 bits first, so that two large 32-bit sides cannot overflow the product.
    const std::uint64_t pixels = std::uint64_t{typeset.width} * typeset.height;
    if (pixels < 1 || pixels > 12'000'000 || !typeset.has_consistent_size())
        return core::Error::bad_input({"公式预览尺寸无效", "Invalid formula preview dimensions"});
    const auto* data = typeset.pixels.data();
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return data + (std::size_t{y} * typeset.width + x) * 4; };
    // Reading the first pixel relies on the check above, which has refused an empty image and a
    // buffer of the wrong size.
    const std::uint8_t* background = at(0, 0);
    const auto content = [&](const std::uint8_t* pixel) { return pixel[3] != 0 && !near_background(pixel, background); };
    // The bounds start inside out, so if no pixel counts as content, left stays greater than right
    // and the test below catches it.
    std::uint32_t left = typeset.width, right = 0, top = typeset.height, bottom = 0;
    for (std::uint32_t y = 0; y < typeset.height; ++y)
        for (std::uint32_t x = 0; x < typeset.width; ++x)
            if (content(at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (left > right)
        return core::Error::bad_input({"公式没有可见内容，已显示源码", "The formula has no visible content; showing source"});
    // Testing before subtracting keeps the unsigned value from wrapping below zero. Ink in columns
    // 10 to 20 becomes 8 to 22, so the cropped width is 15.
    left = left >= 2 ? left - 2 : 0;
    top = top >= 2 ? top - 2 : 0;
    right = std::min(right + 2, typeset.width - 1);
    bottom = std::min(bottom + 2, typeset.height - 1);
    image::BgraImage cropped;
    cropped.width = right - left + 1;
    cropped.height = bottom - top + 1;
    cropped.extra = typeset.extra;
    cropped.pixels.resize(std::size_t{cropped.width} * cropped.height * 4);
    auto* out = cropped.pixels.data();
    for (std::uint32_t y = top; y <= bottom; ++y)
        for (std::uint32_t x = left; x <= right; ++x, out += 4) {
            const auto* pixel = at(x, y);
            if (content(pixel)) std::copy(pixel, pixel + 4, out);
            else std::fill(out, out + 4, std::uint8_t{0});
        }
    return cropped;
}

FormulaPreview FormulaPreviews::preview(std::string_view source, float font_size) {
    // The size is keyed by its bits, which gives the map a strict order even for NaN.
    const auto key = std::pair{std::string(source), std::bit_cast<std::uint32_t>(font_size)};
    if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
    FormulaPreview result;
    result.source = std::string(source);
    const auto fail = [&](const core::BilingualText& message) {
        result.error = settings::pick_ui_text_pair(message);
        notes_.push_back(*result.error);
    };
    const auto made = [&]() -> core::Result<image::BgraImage> {
        // Failed formulas are in the cache as well, so they count towards the formula limit.
        if (cache_.size() >= kPreviewFormulaLimit || pixels_ >= kPreviewFormulaPixelLimit)
            return core::Error::budget({"公式数量或预览像素超过上限", "Formula count or preview pixels exceed the limit"});
        BRIVANTA_TRY(const auto prepared, formula::prepare_formula_latex(source));
        BRIVANTA_TRY(const auto typeset, formula::typeset_formula(prepared, dark_, font_size));
        BRIVANTA_TRY(auto cropped, crop_formula_image(typeset));
        // The final size is known only after cropping, so the budget is tested again with this
        // image included.
        if (pixels_ + std::uint64_t{cropped.width} * cropped.height > kPreviewFormulaPixelLimit)
            return core::Error::budget({"公式预览像素超过上限", "Formula preview pixels exceed the limit"});
        return cropped;
    }();
    if (!made) {
        fail(made.error().message());
    } else {
        // The sizes are read before the image is moved into shared ownership.
        pixels_ += std::uint64_t{made->width} * made->height;
        result.width = static_cast<float>(made->width);
        result.height = static_cast<float>(made->height);
        result.image = std::make_shared<const image::BgraImage>(std::move(*made));
        images_.push_back(result.image);
    }
    // Errors are cached too, which keeps a second request from adding the same note.
    cache_.emplace(key, result);
    return result;
}

}  // namespace brivanta::markdown
