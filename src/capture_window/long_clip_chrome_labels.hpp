#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "capture_window/long_clip_palette.hpp"
#include "long_clip/clip_view.hpp"
#include "ui/element.hpp"

// The clip editor's labels beside the image: a tag per cut in the rail strip (click: show it in
// place or collapse it), the bar over a cut shown in place (Restore, Collapse), the band anchor's
// "Start", the trim a dragged edge makes, and the ruler's numbers.
namespace brivanta::capture_window {

enum class ClipCutAction : std::uint8_t { toggle_expanded, restore };
using ClipCutDispatch = std::function<void(ClipCutAction, std::size_t cut)>;

std::vector<ui::Element> long_clip_cut_tags(const long_clip::LongClipView& view, const ClipChromePalette& palette,
                                            ui::Size window, const ClipCutDispatch& dispatch);
std::vector<ui::Element> long_clip_position_labels(const long_clip::LongClipView& view, const ClipChromePalette& palette,
                                                   ui::Size window);

}  // namespace brivanta::capture_window
