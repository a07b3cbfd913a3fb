#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/editor/editor.hpp"
#include "annotation/editor/style_application.hpp"
#include "core/error.hpp"

namespace brivanta::annotation {

// The radius controls show a snapshot of the selection and hand it back with the chosen value;
// the editor applies the value only while the snapshot still describes the editor, so a value
// chosen for one selection never lands on another.

struct RadiusSummary {
    std::optional<ObjectId> primary;
    std::vector<std::pair<ObjectId, float>> values; // selected objects with a finite radius
    std::vector<ObjectId> selection_ids;
    std::uint64_t selection_count = 0;
    std::uint64_t revision = 0;
    std::uint64_t change_counter = 0;
    float value = 0.0F;    // the representative radius
    float maximum = 50.0F; // the slider's maximum
    bool mixed = false;
    Tool tool = Tool::Crop;         // the representative's tool, else the current one
    Tool current_tool = Tool::Crop;
};

// Floats compare exactly; NaN differs from everything.
bool radius_summary_equals(const RadiusSummary& a, const RadiusSummary& b);

RadiusSummary editor_selection_style_summary(const AnnotationEditor& editor);

// Sets the one adjustable radius of the selection (or of the tool's style with nothing
// selected); true when something changed, false when nothing needed to, or the refusal to show.
core::Result<bool> editor_set_adjustable_radius(AnnotationEditor& editor,
                                                const RadiusSummary& snapshot, float value);

enum class CornerLinkState : std::uint8_t { Linked = 0, Unlinked = 1, Mixed = 2 };

struct CornerRadiusPanel {
    RadiusSummary summary;
    std::vector<std::pair<ObjectId, AnnotationStyle>> rectangles;
    std::optional<AnnotationStyle> reference;
    std::array<float, 4> corners{};
    std::array<bool, 4> corner_mixed{};
    float maximum = 50.0F;
    CornerLinkState linked = CornerLinkState::Linked;
};

bool corner_panel_equals(const CornerRadiusPanel& a, const CornerRadiusPanel& b);

// The four-corner control's snapshot; none when it has nothing to show.
std::optional<CornerRadiusPanel> editor_corner_radius_panel(const AnnotationEditor& editor);

// Applies a four-corner edit to the selected rectangles, or to the working style with none.
core::Result<bool> editor_apply_corner_radii(AnnotationEditor& editor,
                                             const CornerRadiusPanel& snapshot,
                                             const CornerRadiusEdit& edit);

// Remembers a radius for the tool of a single selected Rectangle (one radius) or Spotlight
// before the caller applies it to the object.
void editor_remember_tool_radius(AnnotationEditor& editor, float radius);

} // namespace brivanta::annotation
