#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/text/rich_text.hpp"
#include "annotation/style.hpp"
#include "annotation/tool.hpp"
#include "core/geometry.hpp"

namespace brivanta::annotation {

// Document pixels, y downwards; the same records the renderer measures and draws with.
using Point = core::PointF;
// x, y the top-left corner; document pixels.
using RegionRect = core::RectF;

using SharedRegions = std::shared_ptr<const std::vector<RegionRect>>;

// `Stroke` while `regions` is null: the points are a brush stroke. Otherwise the resolved area a
// LocalFill fills, shared between copies.
struct FillGeometry {
    SharedRegions regions;
    bool is_stroke() const { return regions == nullptr; }
};

// The areas of a composite effect. `managed` belongs to the editor that created the regions; any
// move, scale, fit or turn clears it and nothing here sets it again.
struct EffectRegions {
    SharedRegions regions;
    bool managed = false;
};

inline constexpr std::size_t kMaxEffectRegions = 4096;

// One annotation drawn over a canvas. A value: copies share the fill regions, effect regions and
// rich text (immutable while shared) and copy everything else.
struct AnnotationObject {
    Tool tool = Tool::Rectangle;
    std::vector<Point> points;
    AnnotationStyle style;
    std::string text;
    float rotation = 0.0F;  // degrees, clockwise on screen, about the centre of the unrotated bounds
    FillGeometry fill_geometry;
    std::optional<EffectRegions> effect_regions;
    std::shared_ptr<const RichText> rich;
};

AnnotationObject new_annotation_object(Tool tool, Point start, const AnnotationStyle& style);

// Adds a pointer point while the object is drawn, by the tool's capture class.
void annotation_push_point(AnnotationObject& object, Point point);

// Whether the object may be committed to a document or restored from storage.
bool annotation_is_valid(const AnnotationObject& object);

// Equality with floats compared as numbers (-0.0 == 0.0; an object holding NaN is unequal to itself).
bool annotation_equals(const AnnotationObject& a, const AnnotationObject& b);

// An upright composite effect still managed by its creator, with sane regions.
bool annotation_is_managed_effect(const AnnotationObject& object);

// Point 2, or the midpoint of points 0 and 1, or point 0. Needs at least one point.
Point annotation_arrow_bend(const AnnotationObject& arrow);

// Moves node 0 (start), 1 (end) or 2 (bend) of an arrow; a bent arrow keeps its bend at the same
// place relative to the shaft.
void annotation_set_arrow_node(AnnotationObject& arrow, std::size_t index, Point point);

// Nothing but Unicode white space (an empty text included).
bool text_is_blank(std::string_view text);

// True when a region has finite corners and a positive size.
bool region_is_sane(const RegionRect& region);

}  // namespace brivanta::annotation
