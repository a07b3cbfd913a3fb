#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "annotation/object.hpp"
#include "annotation/object_geometry.hpp"
#include "canvas/canvas_units.hpp"
#include "canvas/probes.hpp"
#include "ui/element.hpp"

// What shows the state of annotation editing over the rendered scene: the box-selection marquee,
// outlines of hovered and selected objects, node dots, the rectangle-radius handles and their
// chip, the bounding box of a multiple selection, the rotation handle and the outline of an open
// text edit. The editor decides; this draws what it reports. Positions are document pixels.
namespace brivanta::canvas {

struct TextEditOverlay;

inline constexpr ui::Rgba kEditAccent = ui::rgb(0x6C9FFC);

// One radius handle the editor reports: index 0-3 are the corners.
struct RadiusHandleEntry {
    std::uint32_t index = 0;
    annotation::Point position{};
    float hit_radius = 0;
};

struct RotationHandle {
    annotation::Point anchor{};
    annotation::Point handle{};
};

struct FocusedObject {
    annotation::AnnotationObject object{};
    std::optional<std::size_t> selected_node{};  // a Polyline's selected node
};

struct EditingOverlayInput {
    float ratio = 1;  // image pixels per logical pixel
    std::optional<core::RectF> marquee{};
    // Hovered objects, without the one under text edit.
    std::vector<annotation::AnnotationObject> hovered{};
    std::optional<FocusedObject> focused{};
    std::size_t selected_count = 0;
    std::optional<annotation::Rect> selection_bounds{};
    // A running rectangle-radius drag: the dragged handle's index, and the editor's working copy.
    std::optional<std::uint32_t> radius_drag{};
    std::optional<annotation::AnnotationObject> pending_copy{};
    std::vector<RadiusHandleEntry> radius_handles{};
    std::optional<RotationHandle> rotation{};
    bool rotation_allowed = false;  // of the single selected object
    std::optional<annotation::AnnotationObject> text_edit{};
    // The open edit's selection and caret, painted inside its outline; each paint hands the caret
    // box the input method's candidate window goes to (none while unfocused) to `on_caret_box`.
    // (Held by pointer: the overlay carries a Qt transform, which this header keeps out of the
    // files that include it.)
    std::shared_ptr<const TextEditOverlay> text_caret{};
    std::function<void(std::optional<ui::Bounds>)> on_caret_box{};
    annotation::Point pointer{};  // document pixels
    CanvasPalette palette{};
    SharedProbeMap probes{};
};

// The full-size layer with every overlay, in drawing order.
ui::Element editing_overlays(const EditingOverlayInput& input);

// The outline of one object: its rounded effect outline, its box when upright, else its turned
// quadrilateral.
ui::Element annotation_outline_element(const annotation::AnnotationObject& object, float ratio);

// One corner curve: start, two control points, end, in document pixels.
using CornerCurve = std::array<annotation::Point, 4>;
// The rounded corners of a rectangle-like object, turned with it; corners of radius 0 have none.
std::vector<CornerCurve> rounded_corner_curves(const annotation::AnnotationObject& object);

// The radius the chip shows for a handle: a rectangle's own corner (the uniform radius above
// index 3), a Mosaic's or Blur's effect radius, else the style radius.
float handle_radius_value(const annotation::AnnotationObject& object, std::uint32_t index);

}  // namespace brivanta::canvas
