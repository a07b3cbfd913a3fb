#pragma once

#include <span>
#include <vector>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "ocr/marks/text_line_frame.hpp"
#include "ocr/marks/text_mark_kind.hpp"

// The annotation objects that show text marks: a highlighter rectangle (or a filled polygon on a
// perspective line) for highlights, and pen lines under, through or waving under the text; and
// the clipping of a stored mark to part of its range, waves keeping their phase.
namespace brivanta::ocr {

// One mark as built or stored: its object, the sub-quad of its line it covers, and its kind.
struct TextMarkRegion {
    annotation::AnnotationObject object;
    OcrQuad quad{};
    TextMarkKind kind = TextMarkKind::Highlight;
};

inline constexpr std::size_t kMaxMarkQuads = 4096;
inline constexpr std::size_t kMaxMarkPoints = 65'536;

// Only the style's colour, width and opacity are read; every other value is the mark's own.
core::Result<std::vector<TextLineFrame>> prepare_mark_frames(TextMarkKind kind, std::span<const OcrQuad> quads,
                                                             const annotation::AnnotationStyle& style);
annotation::AnnotationObject build_highlight_mark_object(const TextLineFrame& frame,
                                                         const annotation::AnnotationStyle& style);
annotation::AnnotationObject build_line_mark_object(TextMarkKind kind, const TextLineFrame& frame,
                                                    const annotation::AnnotationStyle& style);
// The points a mark of this kind has over the frame.
std::size_t mark_point_count(TextMarkKind kind, const TextLineFrame& frame);

core::Result<TextMarkRegion> build_mark_region(TextMarkKind kind, const TextLineFrame& frame, float s0, float s1,
                                               const annotation::AnnotationStyle& style);
// The stored mark cut to s0 … s1 of its own frame.
core::Result<TextMarkRegion> clip_mark_region(const TextMarkRegion& region, const TextLineFrame& frame, float s0,
                                              float s1);
// Where along the segment a → b (at line positions e and g) the line position `target` lies.
core::Result<double> wave_clip_parameter(const TextLineFrame& frame, OcrPoint a, OcrPoint b, double e, double g,
                                         double target);

}  // namespace brivanta::ocr
