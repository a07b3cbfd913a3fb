/*
 * Turns the regions of sensitive matches into one mosaic or blur annotation. Rectangles are
 * checked against their recognised area and moved into image coordinates; building makes one
 * object with all of them as a composite effect, tied to a token and to the address of its
 * document. The prepared mask can then be added to a copy of the objects, which leaves the
 * document alone, or be committed to that same document.
 */
#include "ocr/sensitive/sensitive_mask.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/editor/editor.hpp"

namespace brivanta::ocr {

core::Result<std::vector<SensitiveRect>> offset_sensitive_regions(std::span<const SensitiveRect> rects,
                                                                  const SensitiveRect& area) {
    std::vector<SensitiveRect> out;
    out.reserve(rects.size());
    for (const auto& r : rects) {
        const bool finite = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
        // One bad rectangle refuses the whole list. In an area at x 100 with width 40, x 5 and
        // width 10 moves to 105, while x 35 and width 10 ends at 45 and is an error.
        if (!finite || r.x < 0 || r.y < 0 || !(r.width > 0) || !(r.height > 0) || r.x + r.width > area.width ||
            r.y + r.height > area.height)
            return core::Error::internal("敏感候选定位超出原识别区域");
        out.push_back({r.x + area.x, r.y + area.y, r.width, r.height});
    }
    return out;
}

std::optional<std::vector<SensitiveRect>> sensitive_rects_to_image(std::span<const SensitiveRect> rects,
                                                                   const core::Rect<std::int32_t>& region,
                                                                   std::uint32_t image_width,
                                                                   std::uint32_t image_height) {
    if (rects.size() > kMaxSensitiveRects) return std::nullopt;
    constexpr auto kSide = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Clamped before the cast: a width of 3,000,000,000 would turn negative as a signed 32-bit
    // value, and becomes 2,147,483,647 instead.
    const core::Rect<std::int32_t> image{0, 0, static_cast<std::int32_t>(std::min(image_width, kSide)),
                                         static_cast<std::int32_t>(std::min(image_height, kSide))};
    if (!core::contains(image, region)) return std::nullopt;
    const SensitiveRect area{static_cast<float>(region.x), static_cast<float>(region.y),
                             static_cast<float>(region.width), static_cast<float>(region.height)};
    auto placed = offset_sensitive_regions(rects, area);
    if (!placed) return std::nullopt;
    return std::move(*placed);
}

core::Result<std::optional<PreparedSensitiveMask>> build_sensitive_mask(
    const annotation::AnnotationDocument& document, const SharedReviewToken& token,
    std::span<const SensitiveRect> rects, annotation::Tool tool, const annotation::AnnotationStyle& style) {
    using annotation::Tool;
    // Nothing to mask is a success without a mask, decided before tool and style are looked at.
    if (rects.empty()) return std::optional<PreparedSensitiveMask>{};
    if ((tool != Tool::Mosaic && tool != Tool::Blur) || !std::isfinite(style.opacity) || style.opacity < 0 ||
        style.opacity > 1)
        return core::Error::internal("敏感候选需要有效的马赛克或模糊参数");
    auto object = annotation::new_annotation_object(tool, {rects.front().x, rects.front().y}, style);
    std::vector<annotation::RegionRect> regions;
    regions.reserve(rects.size());
    for (const auto& r : rects) regions.push_back({r.x, r.y, r.width, r.height});
    BRIVANTA_TRY_VOID(annotation::editor_set_composite_effect(object, std::move(regions), false));
    if (!annotation::annotation_is_valid(object)) return core::Error::internal("敏感候选复合区域无效");
    return std::optional<PreparedSensitiveMask>{PreparedSensitiveMask{std::move(object), token, &document}};
}

std::optional<std::vector<annotation::AnnotationObject>> objects_with_sensitive_mask(
    const PreparedSensitiveMask& mask, const annotation::AnnotationDocument& document) {
    // The address is what counts, so a copy of the document with equal content is refused as well.
    if (mask.document != &document) return std::nullopt;
    auto objects = annotation::document_objects(document);
    objects.push_back(mask.object);
    return objects;
}

bool commit_sensitive_mask(const PreparedSensitiveMask& mask, annotation::AnnotationDocument& document,
                           bool same_source, const SharedReviewToken& token, bool allowed) {
    // Every condition is tested before the document is touched, so a refusal leaves it unchanged.
    if (!allowed || mask.document != &document || !same_source || token != mask.token) return false;
    annotation::document_insert_object(document, mask.object);
    return true;
}

}  // namespace brivanta::ocr
