/*
 * Accepts a set of text annotations only if it is small enough, holds nothing but text objects,
 * and their rotated bounds neither overlap nor leave the pin image. The cheap count, size and tool
 * checks run before any geometry is computed.
 */
#include "ocr/find/text_pin_layout_check.hpp"

#include <cmath>
#include <vector>

#include "annotation/object_geometry.hpp"

namespace brivanta::ocr {

namespace {

// Also caps the pairwise overlap test at 64 * 63 / 2 = 2,016 comparisons.
constexpr std::size_t kMaxObjects = 64;
constexpr std::size_t kMaxTextBytes = 65'536;

// Strict comparisons let rectangles touch: one from 0 to 10 and one from 10 to 20 don't overlap.
bool overlap(const annotation::Rect& a, const annotation::Rect& b) {
    return a.x < b.x + b.width && a.x + a.width > b.x && a.y < b.y + b.height && a.y + a.height > b.y;
}

}  // namespace

bool text_pin_annotations_fit(std::span<const annotation::AnnotationObject> objects, const PinImageRect& rect) {
    if (objects.empty() || objects.size() > kMaxObjects) return false;
    std::size_t bytes = 0;
    for (const auto& object : objects) bytes += object.text.size();
    if (bytes > kMaxTextBytes) return false;
    for (const auto& object : objects) {
        if (object.tool != annotation::Tool::Text) return false;
    }
    std::vector<annotation::Rect> bounds;
    for (const auto& object : objects) bounds.push_back(annotation::annotation_rotated_bounds(object));
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        for (std::size_t j = i + 1; j < bounds.size(); ++j) {
            if (overlap(bounds[i], bounds[j])) return false;
        }
    }
    // The right and bottom edges in 32-bit integer arithmetic, as the pin image measures them.
    const auto right = static_cast<float>(static_cast<std::int32_t>(rect.x) + rect.width);
    const auto bottom = static_cast<float>(static_cast<std::int32_t>(rect.y) + rect.height);
    for (const auto& b : bounds) {
        // NaN bounds pass the overlap test, since their comparisons are false, and are caught
        // here. Bounds that end exactly on an image edge fit.
        if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
            !(b.width > 0) || !(b.height > 0) || b.x < static_cast<float>(rect.x) || b.y < static_cast<float>(rect.y) ||
            b.x + b.width > right || b.y + b.height > bottom)
            return false;
    }
    return true;
}

}  // namespace brivanta::ocr
