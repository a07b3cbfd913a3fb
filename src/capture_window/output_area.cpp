/*
 * Works out one pixel rectangle by cutting a selection, a content rectangle and the bounds of a
 * mask down to their common part. The masked form calls the plain one first, passes its refusal
 * on, and then cuts the result further. When nothing is left the caller gets a refusal in two
 * languages, not an empty rectangle.
 */
#include "capture_window/output_area.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::capture_window {

namespace {

core::Error refusal(const char* zh, const char* en) {
    return core::Error::bad_input(core::BilingualText{zh, en});
}

// A float edge as a pixel coordinate: below 0 → 0, above the u32 range → its maximum.
std::uint64_t to_edge(double value) {
    // The negated comparison also catches NaN, which compares false with everything; converting it
    // to an integer would be undefined.
    if (!(value > 0.0)) return 0;
    return static_cast<std::uint64_t>(std::min(value, 4294967295.0));
}

}  // namespace

core::Result<PixelRect> resolve_output_area(const CanvasBounds& canvas,
                                            const std::optional<PixelRect>& selection,
                                            const std::optional<PixelRect>& content) {
    // The selection goes first, and the content stands in only when there is no selection.
    const std::optional<PixelRect> candidate = selection ? selection : content;
    if (!candidate || !core::fits_within(*candidate, canvas.width, canvas.height))
        return refusal("请先选择截图范围", "Select a capture area first");
    if (!content) return *candidate;
    // The check above covered the content only if it was the candidate, so it is repeated for the
    // case of a selection.
    if (!core::fits_within(*content, canvas.width, canvas.height))
        return refusal("贴图内容范围无效，请重新选择", "The pin content area is invalid; select again");
    const auto meet = core::intersect(*candidate, *content);
    if (!meet)
        return refusal("选区与贴图内容没有交集", "The selection does not overlap the pin content");
    return *meet;
}

core::Result<PixelRect> resolve_masked_output_area(const CanvasBounds& canvas,
                                                   const std::optional<PixelRect>& selection,
                                                   const std::optional<PixelRect>& content,
                                                   const std::optional<core::RectF>& mask_bounds) {
    BRIVANTA_TRY(const PixelRect area, resolve_output_area(canvas, selection, content));
    if (!mask_bounds) return area;
    const core::RectF& m = *mask_bounds;
    // The left and top edges round down, the right and bottom ones up, so a pixel the bounds only
    // partly cover is kept: x 10.4 with a width of 5.2 ends at 15.6 and gives the edges 10 and 16.
    // The sums are made in 64 bits so that area.x + area.width can't wrap.
    const std::uint64_t left = std::max(to_edge(std::floor(static_cast<double>(m.x))), std::uint64_t{area.x});
    const std::uint64_t top = std::max(to_edge(std::floor(static_cast<double>(m.y))), std::uint64_t{area.y});
    const std::uint64_t right = std::min(to_edge(std::ceil(static_cast<double>(m.x) + m.width)),
                                         std::uint64_t{area.x} + area.width);
    const std::uint64_t bottom = std::min(to_edge(std::ceil(static_cast<double>(m.y) + m.height)),
                                          std::uint64_t{area.y} + area.height);
    // Must come before the subtractions, which are unsigned and would wrap. Past this test both
    // edges are within to_edge's upper limit, so the casts to 32 bits lose nothing.
    if (left >= right || top >= bottom)
        return refusal("套索与选区没有交集", "The lasso does not overlap the selection");
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace brivanta::capture_window
