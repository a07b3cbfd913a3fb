#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

enum class CornerLink : std::uint8_t { Linked = 0, Unlinked = 1 };

// Top-left, top-right, bottom-right, bottom-left; an absent value leaves its corner as it is.
struct CornerRadiusEdit {
    std::array<std::optional<float>, 4> corners;
    std::optional<CornerLink> link;
};

// A corner edit on a style: linking folds the corners into one radius, unlinking or a corner value
// keeps four.
AnnotationStyle apply_corner_radius_edit(const AnnotationStyle& style,
                                         const CornerRadiusEdit& edit);

// The style with the tool's one adjustable radius set from the control (every corner follows on a
// rectangle with four).
AnnotationStyle style_with_radius(const AnnotationStyle& style, Tool tool, std::int32_t value);

// The edits the property controls apply to each selected object.
struct CornerRadiiStyleEdit {
    CornerRadiusEdit edit;
};
struct WidthStyleEdit {
    float width = 0.0F;
};
struct RadiusControlStyleEdit {
    std::int32_t value = 0;
};
struct ColorStyleEdit {
    std::uint32_t color = 0;
};
struct RadiusValueStyleEdit {
    float radius = 0.0F;
};
struct MoveStyleEdit {
    float dx = 0.0F;
    float dy = 0.0F;
};
struct ColorWidthOpacityStyleEdit {
    std::optional<std::uint32_t> color;
    std::optional<float> width;
    std::optional<float> opacity;
    std::optional<HighlighterBlend> blend; // highlighters only
};
using ObjectStyleEdit =
    std::variant<CornerRadiiStyleEdit, WidthStyleEdit, RadiusControlStyleEdit, ColorStyleEdit,
                 RadiusValueStyleEdit, MoveStyleEdit, ColorWidthOpacityStyleEdit>;

// Applies one edit to an object, keeping a turned object in place and dropping the managed mark of
// an effect the edit changed. Objects the edit does not concern stay as they are.
void apply_object_style_edit(const ObjectStyleEdit& edit, AnnotationObject& object);

// Writes into the object the values that differ between `old_style` and `new_style`, each only into
// the kinds of object that use it.
void apply_style_change(const AnnotationStyle& old_style, const AnnotationStyle& new_style,
                        AnnotationObject& object);

// A style chosen in the property controls: the working style, the tool memory, and everything
// being worked on take it, the selected objects as one history step.
void editor_apply_style(AnnotationEditor& editor, const AnnotationStyle& style);

// Only the colour, or only the width, taking the route of `editor_apply_style`.
void editor_apply_color(AnnotationEditor& editor, std::uint32_t color);
void editor_apply_width(AnnotationEditor& editor, float width);

// Which of colour, width and opacity `editor_apply_style_fields` takes from its style.
inline constexpr std::uint32_t kStyleFieldColor = 1U << 0;
inline constexpr std::uint32_t kStyleFieldWidth = 1U << 8;
inline constexpr std::uint32_t kStyleFieldOpacity = 1U << 16;
inline constexpr std::uint32_t kStyleFieldBlend = 1U << 24;

// Sets just the flagged fields (the blend on highlighters only) on the working style and on everything being worked on; false,
// changing nothing, when all of them already hold those values.
bool editor_apply_style_fields(AnnotationEditor& editor, const AnnotationStyle& style,
                               std::uint32_t fields);

} // namespace brivanta::annotation
