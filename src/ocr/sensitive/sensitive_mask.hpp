#pragma once

#include <optional>
#include <span>
#include <vector>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "ocr/sensitive/sensitive_review.hpp"

// The mask of the ticked sensitive matches: one Mosaic or Blur object whose effect regions are
// their rectangles, inserted as one undoable step. The original pixels stay under it in the
// document (undo brings them back); every output renders the document's objects over the image,
// so a copy, save, pin or export carries the masked pixels only (see docs/ocr.md).
namespace brivanta::ocr {

// Moves rectangles of the recognised area (its origin and size in capture-image pixels) into the
// capture image; any rectangle that is not finite, not of positive size or not inside the area
// refuses the whole step with "敏感候选定位超出原识别区域".
core::Result<std::vector<SensitiveRect>> offset_sensitive_regions(std::span<const SensitiveRect> rects,
                                                                  const SensitiveRect& area);

// A pin's candidate rectangles, relative to the region its recognition covered, in image pixels.
// Refused as a whole (none) for more than `kMaxSensitiveRects` rectangles, an empty region or one
// not wholly inside the width × height image, and any rectangle that is not finite, not of
// positive size, starts left of or above the region or reaches past its width or height. An
// empty list gives an empty result.
inline constexpr std::size_t kMaxSensitiveRects = 4096;
std::optional<std::vector<SensitiveRect>> sensitive_rects_to_image(std::span<const SensitiveRect> rects,
                                                                   const core::Rect<std::int32_t>& region,
                                                                   std::uint32_t image_width,
                                                                   std::uint32_t image_height);

struct PreparedSensitiveMask {
    annotation::AnnotationObject object;
    SharedReviewToken token;
    // The document it was built for, by identity.
    const annotation::AnnotationDocument* document = nullptr;
};

// Nothing to do without rectangles; the error "敏感候选需要有效的马赛克或模糊参数" for a tool other
// than Mosaic or Blur or an opacity outside 0 … 1; the composite-region errors of the editor; and
// "敏感候选复合区域无效" when the object is not valid.
core::Result<std::optional<PreparedSensitiveMask>> build_sensitive_mask(
    const annotation::AnnotationDocument& document, const SharedReviewToken& token,
    std::span<const SensitiveRect> rects, annotation::Tool tool, const annotation::AnnotationStyle& style);

// The document's objects followed by the mask, for the trial render before committing; none for
// another document.
std::optional<std::vector<annotation::AnnotationObject>> objects_with_sensitive_mask(
    const PreparedSensitiveMask& mask, const annotation::AnnotationDocument& document);

// Inserts the mask as one step when allowed, in the same document, for the same source and the
// same review state. True when inserted.
bool commit_sensitive_mask(const PreparedSensitiveMask& mask, annotation::AnnotationDocument& document,
                           bool same_source, const SharedReviewToken& token, bool allowed);

}  // namespace brivanta::ocr
