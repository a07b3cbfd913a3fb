#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "capture_window/long_clip_palette.hpp"
#include "core/geometry.hpp"
#include "long_clip/clip_trim_fields.hpp"
#include "long_clip/clip_view.hpp"
#include "ui/element.hpp"

// The clip editor's properties panel: the result's size, the four edge trims as numbers, the list
// of everything removed with Locate and Restore, the two options and short guidance; while an
// annotation tool is chosen or an annotation focused, that tool's name, its style controls and how
// drawing works.
namespace brivanta::capture_window {

struct ClipPropertiesActions {
    std::function<void()> restore_all;
    std::function<void(std::size_t)> locate;
    std::function<void(std::size_t)> restore;
    std::function<void()> toggle_snap;
    std::function<void()> toggle_show_removed;
    std::function<void(std::size_t)> focus_field;  // top, right, bottom, left
};

// Where the window places the capture view's property row (the style controls of the tool the
// panel shows) over the panel's spacer: 14 px inside the panel and below its header, 28 px
// narrower than the panel, as high as the row's lines at that width; `level` is the row's
// compaction. None while the panel is closed or the tool has no style controls (Clip, Select).
struct ClipStyleBar {
    core::RectF rect;
    std::uint8_t level = 0;
};
std::optional<ClipStyleBar> long_clip_style_bar(const annotation::AnnotationEditor& editor, float window_width,
                                                float window_height, bool properties_open);

ui::Element long_clip_properties(const long_clip::LongClipView& view, const long_clip::ClipTrimFields& fields,
                                 std::optional<std::size_t> focused, const ClipChromePalette& palette,
                                 const ClipPropertiesActions& actions);

}  // namespace brivanta::capture_window
