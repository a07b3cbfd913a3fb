#pragma once

#include <cstdint>

#include "core/bilingual_text.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::vector {

using core::PointF;

// Stored as one byte in the annotation style (`arrowHead`); append only.
enum class ArrowHeadKind : std::uint8_t { Open = 0, Triangle = 1, Dart = 2 };

// The entries of the arrow menu; stored as one byte.
enum class ArrowPreset : std::uint8_t {
    Line = 0,
    Arrow = 1,
    DoubleArrow = 2,
    SolidArrow = 3,
    SolidDoubleArrow = 4,
    DartArrow = 5,
};

// The arrow settings of an annotation style (`width`, `arrowHead`, `arrowStart`, `arrowEnd`).
struct ArrowStyle {
    float width = 0.0f;
    ArrowHeadKind head = ArrowHeadKind::Open;
    bool head_at_start = false;
    bool head_at_end = true;
};

struct ArrowHeadBase {
    PointF point;
    PointF direction;  // unit vector from the base towards the tip
    float parameter = 0.0f;
    float chord_distance = 0.0f;
};

struct Quadratic {
    PointF p0;
    PointF q;
    PointF p2;
};

// The preset a style shows as (a style with only a start head shows as a double preset).
ArrowPreset arrow_preset_of(const ArrowStyle& style);

// The menu label of a preset byte; values outside 1 … 5 are the plain line. Both languages travel
// together; the menu picks one when it shows the text.
core::BilingualText arrow_preset_label(std::uint8_t preset);

// The outline of an arrow from `start` to `end` through `bend`: the shaft is the first segment,
// open heads follow as line segments, solid heads and the dart body are fill polygons. Arrows
// shorter than one pixel or with non-finite input give an empty path.
VectorPath build_arrow_geometry(PointF start, PointF end, PointF bend, const ArrowStyle& style);

// The part of the quadratic between parameters t0 and t1 as a line or an equivalent cubic.
VectorSegment quadratic_subcurve_segment(const Quadratic& curve, float t0, float t1);

// Where a head's base sits at chord distance `chord_distance` from the tip (the end point when
// `from_end`, else the start point).
ArrowHeadBase arrow_head_base(const Quadratic& curve, bool from_end, float chord_distance);

}  // namespace brivanta::vector
