/*
 * Maps a rectangle chosen in the image as displayed back to the rectangle of stored pixels behind
 * it, for eight mirrored or turned orientations. Sample sizes are checked first, then the region
 * against the displayed sides, and after mapping the result is checked again against the stored
 * sides and the samples. The viewer's orientation index is turned into an EXIF value before the
 * mapping, and the two must not be mixed up.
 */
#include "viewer/oriented_preview.hpp"

#include <array>
#include <optional>
#include <utility>

namespace brivanta::viewer {
namespace {

constexpr std::array<std::uint8_t, 9> kExifOfIndex{1, 6, 3, 8, 2, 4, 5, 7, 1};
constexpr std::uint32_t kMaxPreviewSide = 65'535;
constexpr std::uint64_t kMaxPreviewPixels = 32'000'000;

core::Error region_refused() {
    return core::Error::bad_input({"局部预览范围为空、越界或采样尺寸超过范围",
                                   "Preview region is empty, out of bounds, or smaller than its samples"});
}

// Non-empty and inside width × height, the sums taken without 32-bit overflow.
bool fits(const PreviewRegion& r, std::uint32_t width, std::uint32_t height) {
    return r.width > 0 && r.height > 0 && std::uint64_t{r.x} + r.width <= width &&
           std::uint64_t{r.y} + r.height <= height;
}

// a − b − c, none below 0.
std::optional<std::uint32_t> less(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint64_t taken = std::uint64_t{b} + c;
    // Zero is a valid result, when b + c reaches a exactly; the sum is 64-bit so it cannot wrap.
    if (taken > a) return std::nullopt;
    return static_cast<std::uint32_t>(a - taken);
}

}  // namespace

core::Result<PreviewPlan> check_preview_size(std::uint32_t source_width, std::uint32_t source_height,
                                             std::uint32_t preview_width, std::uint32_t preview_height,
                                             std::uint8_t orientation) {
    if (preview_width == 0 || preview_height == 0 || source_width == 0 || source_height == 0 ||
        preview_width > source_width || preview_height > source_height) {
        return core::Error::bad_input({"预览尺寸为空或超过原图尺寸", "Preview dimensions are empty or exceed the source"});
    }
    if (preview_width > kMaxPreviewSide || preview_height > kMaxPreviewSide ||
        std::uint64_t{preview_width} * preview_height > kMaxPreviewPixels) {
        return core::Error::bad_input({"预览像素超过解码上限", "Preview pixels exceed the decode limit"});
    }
    // The orientation is stored as given, without a range check; exif_orientation_of_index handles
    // values past its table.
    return PreviewPlan{source_width, source_height, preview_width, preview_height, orientation};
}

std::uint8_t exif_orientation_of_index(std::uint8_t index) {
    return index < kExifOfIndex.size() ? kExifOfIndex[index] : std::uint8_t{1};
}

core::Result<OrientedPreviewRegion> map_oriented_preview_region(std::uint32_t width, std::uint32_t height,
                                                                const PreviewRegion& region, std::uint32_t sample_width,
                                                                std::uint32_t sample_height,
                                                                std::uint8_t orientation_index) {
    BRIVANTA_TRY(auto plan, check_preview_size(width, height, sample_width, sample_height, orientation_index));
    const std::uint8_t o = exif_orientation_of_index(orientation_index);
    // Values 5 to 8 exchange the axes, so displayed width runs along stored height.
    const bool swaps = o >= 5;
    const std::uint32_t shown_width = swaps ? height : width;
    const std::uint32_t shown_height = swaps ? width : height;
    if (!fits(region, shown_width, shown_height)) return region_refused();

    const auto [x, y, w, h] = region;
    std::optional<std::uint32_t> sx, sy;
    std::uint32_t sw = swaps ? h : w;
    std::uint32_t sh = swaps ? w : h;
    // Where an axis runs backwards, the region's far edge becomes its stored start, hence size −
    // start − length. Value 6 on a 400 × 300 image shows 300 × 400; the displayed region (10, 20)
    // of 50 × 60 then maps to x = 20, y = 300 − 10 − 50 = 240, sized 60 × 50.
    switch (o) {
    case 2: sx = less(width, x, w), sy = y; break;
    case 3: sx = less(width, x, w), sy = less(height, y, h); break;
    case 4: sx = x, sy = less(height, y, h); break;
    case 5: sx = y, sy = x; break;
    case 6: sx = y, sy = less(height, x, w); break;
    case 7: sx = less(width, y, h), sy = less(height, x, w); break;
    case 8: sx = less(width, y, h), sy = x; break;
    default: sx = x, sy = y; break;
    }
    if (!sx || !sy) return region_refused();
    const PreviewRegion stored{*sx, *sy, sw, sh};
    // Samples are measured along the stored axes, so they are compared with the mapped sides, not
    // the displayed ones. In the example above, 60 × 50 samples pass and 50 × 60 are refused.
    if (!fits(stored, width, height) || stored.height < sample_height || stored.width < sample_width) {
        return region_refused();
    }
    return OrientedPreviewRegion{stored, region, plan};
}

}  // namespace brivanta::viewer
