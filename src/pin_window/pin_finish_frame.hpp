#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "pin_window/chrome/pin_presentation.hpp"
#include "pin_window/pin_sizing.hpp"
#include "platform/types.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// A pin's content in its finish frame (rounded corners, shadow, border): the size its window
// takes at a zoom, where the content sits in the window, and the check every new window rectangle
// of a framed pin passes. A pin without a finish style is its picture alone throughout.
namespace brivanta::pin_window {

class PinView;

// The style a pin keeps: clamped, and only when it changes the look.
std::optional<SelectionFinishStyle> pin_finish_style(std::optional<SelectionFinishStyle> style);

// The shown picture with its frame at zoom 1 (the picture alone without a style, or when the
// frame cannot be planned, which the opener refuses).
PinSize pin_framed_size(const PinView& view);

// The virtual desktop (at least 1 × 1): where a framed pin's preview must fit.
DesktopRect pin_visible_desktop();

// The framed content as the window shows it in a client of that size (device pixels).
core::Result<AppearanceGeometry> pin_appearance_geometry(const PinView& view, std::uint32_t client_width,
                                                         std::uint32_t client_height);

// Without a style every rectangle passes; with one the content must be presentable in it on the
// desktop (`layout_pin_presentation`), whose first refusal is the answer.
core::Result<void> check_pin_window_bounds(const PinView& view, const platform::PhysicalRect& rect, bool exact);

// The window takes the framed size of its content at the pin's zoom (held to that size's limit),
// its centre staying where it was. A rectangle the check refuses changes nothing.
core::Result<void> resize_pin_window_to_finish_frame(PinView& view, ui::Window& window);

// Before each render: a framed pin that can no longer be presented in its window (the desktop
// changed) shrinks to the largest window of the same shape that can, saying
// "正在调整贴图尺寸以适应预览范围…", or says "贴图预览调整失败：…" when none can. True while that is
// under way or failed: the pin then shows only that message.
bool fit_pin_to_preview(PinView& view, ui::Window& window);

// The text a framed pin shows while it shrinks to fit, and with which it refuses to annotate.
core::BilingualText pin_preview_resize_text();

}  // namespace brivanta::pin_window
