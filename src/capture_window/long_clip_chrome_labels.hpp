#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "capture_window/long_clip_palette.hpp"
#include "long_clip/clip_view.hpp"
#include "ui/element.hpp"
#include "ui/render_image.hpp"

// The clip editor's labels beside the image: a tag per cut in the rail strip (click: show it in
// place or collapse it), the bar over a cut shown in place (Restore, Collapse), the band anchor's
// "Start", the trim a dragged edge makes, and the ruler's numbers.
namespace brivanta::capture_window {

enum class ClipCutAction : std::uint8_t { toggle_expanded, restore, hover_tag, leave_tag, hover_preview, leave_preview };
using ClipCutDispatch = std::function<void(ClipCutAction, std::size_t cut)>;

std::vector<ui::Element> long_clip_cut_tags(const long_clip::LongClipView& view, const ClipChromePalette& palette,
                                            ui::Size window, const ClipCutDispatch& dispatch);
// The preview of the selected collapsed cut beside its tag: what it removed (`pictures`, made by
// `cut_preview_images`), its length and source range, Expand in place and Restore.
struct ClipCutPicture {
    ui::RenderImage image;
    std::uint32_t width = 0, height = 0;
};
std::optional<ui::Element> long_clip_cut_preview(const long_clip::LongClipView& view, const ClipChromePalette& palette,
                                                 const std::vector<ClipCutPicture>& pictures, const ClipCutDispatch& dispatch);

std::vector<ui::Element> long_clip_position_labels(const long_clip::LongClipView& view, const ClipChromePalette& palette,
                                                   ui::Size window);

}  // namespace brivanta::capture_window
