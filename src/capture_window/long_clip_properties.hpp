#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "capture_window/long_clip_palette.hpp"
#include "long_clip/clip_trim_fields.hpp"
#include "long_clip/clip_view.hpp"
#include "ui/element.hpp"

// The clip editor's properties panel: the result's size, the four edge trims as numbers, the list
// of everything removed with Locate and Restore, the two options and short guidance; while an
// annotation tool is chosen or an annotation focused, that tool's name and how drawing works.
namespace brivanta::capture_window {

struct ClipPropertiesActions {
    std::function<void()> restore_all;
    std::function<void(std::size_t)> locate;
    std::function<void(std::size_t)> restore;
    std::function<void()> toggle_snap;
    std::function<void()> toggle_show_removed;
    std::function<void(std::size_t)> focus_field;  // top, right, bottom, left
};

ui::Element long_clip_properties(const long_clip::LongClipView& view, const long_clip::ClipTrimFields& fields,
                                 std::optional<std::size_t> focused, const ClipChromePalette& palette,
                                 const ClipPropertiesActions& actions);

}  // namespace brivanta::capture_window
