#pragma once

#include <cstdint>
#include <optional>

#include "image/pixel_rect.hpp"

namespace brivanta::capture_window {

// The capture view's area flag pair: refresh the area-dependent state; the editor's area is not
// usable.
struct AreaFlags {
    bool refresh = false;
    bool unusable = false;
    friend bool operator==(const AreaFlags&, const AreaFlags&) = default;
};

// What the annotation editor says of its area: absent (no area state), no area, or an area, with
// the size of its canvas.
struct EditorArea {
    bool present = false;
    std::optional<image::PixelRect> area;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

// Whether the editor's area lies within its canvas; flags an unusable area, and asks for a
// refresh when a previously unusable area became usable again.
bool editor_area_within_canvas(AreaFlags& flags, const EditorArea& editor);

// `new_area`: not given (nothing happens), no area, or an area. Asks for a refresh when the
// editor's usable area changed.
void note_editor_area_change(AreaFlags& flags, const EditorArea& editor,
                             const std::optional<std::optional<image::PixelRect>>& new_area);

}  // namespace brivanta::capture_window
