#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/bgra_image.hpp"
#include "ui/input.hpp"
#include "ui/window.hpp"

// A pin as a colour picker over its own image: the pixel under the pointer is read, its colour
// and position show as the pin's notice, Shift switches the colour form, P the coordinate origin,
// C or a click copies the colour text, and a lone Alt tap or Esc ends the mode.
namespace brivanta::pin_window {

class PinView;

// The picker's state while the pin picks colours (its mode, PinPicking); both flags start off each
// time the mode starts.
struct PinColourPick {
    // Off: "rgb(R, G, B)"; on: "#RRGGBB".
    bool hex = false;
    // Off: screen coordinates; on: relative to the image's top-left corner on screen.
    bool relative = false;
    // The last sampled colour text ("" when nothing was sampled).
    std::string colour_text;
    // The Shift state of the previous modifier change (its rise flips the form).
    bool shift_seen = false;
};

// What a pixel under the pointer gives: the colour (0xRRGGBB, channels times alpha) and the image
// pixel it came from.
struct PinPixelSample {
    std::uint32_t rgb = 0;
    std::uint32_t image_x = 0;
    std::uint32_t image_y = 0;
};

// The pixel of `frame` shown under the window pixel (`x`, `y`) of a window `window_width` ×
// `window_height` that shows the whole frame stretched; none outside the window.
std::optional<PinPixelSample> sample_pin_frame(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y);

// The magnifier's neighbourhood of the window pixel under (`x`, `y`): the window pixels from 7
// left to 7 right and from 4 above to 4 below it, cut at the window's edges, each showing the
// frame pixel at its centre (straight BGRA), and where the pointer's pixel lies in it; none
// outside the window.
struct PinColourPatch {
    image::BgraImage patch;
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};
std::optional<PinColourPatch> pin_colour_patch(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y);

// A lone tap of Alt: two modifier changes in a row, one showing Alt alone and the other nothing
// (the order depends on whether the system reports the state before or after the key).
class AltTapDetector {
public:
    // A modifier change; true when it completes a lone Alt tap.
    bool modifiers_changed(const ui::Modifiers& modifiers);
    // Any other key, button or wheel input ends a pending tap.
    void other_input() { pending_.reset(); }

private:
    std::optional<bool> pending_;  // the first change: true for Alt alone, false for nothing
};

// The action: starts the mode when it is off, ends it when it is on.
void toggle_pin_colour_pick(PinView& view, ui::Window& window);
void end_pin_colour_pick(PinView& view);

// Clears the colour text and hides the magnifier; picking stays on.
void hide_pin_colour_magnifier(PinView& view);

// Picking may go on: the pin window is active, nothing else runs on the pin (an export, a job,
// a gesture, an annotation edit), it is not locked, its menu is closed and text selection is off.
bool pin_colour_pick_may_continue(const PinView& view, const ui::Window& window);

// While picking cannot go on, a shown colour and the magnifier go with the notice
// "取色暂停，结束当前操作后继续"; picking resumes with the next move or key. True when paused.
bool pause_pin_colour_pick(PinView& view, const ui::Window& window);

// Samples at a point of the window (logical pixels) and shows the colour and its position; true
// when a colour was sampled.
bool sample_pin_colour_at(PinView& view, ui::Window& window, ui::Point at);

// Samples under the pointer and copies the colour text (C, a click, or the copy action while
// picking): "移回图像后复制颜色" while the pin is inactive or the pointer elsewhere,
// "取色鼠标坐标不可用" when the pointer is over the pin but its position is unknown.
void copy_pin_colour(PinView& view, ui::Window& window, std::optional<ui::Point> at);

// Keys while picking: P flips the coordinates, C copies, Esc ends; true when the key was used.
bool pin_colour_pick_key(PinView& view, ui::Window& window, std::string_view key);
// A rise of Shift flips the colour form and samples again.
void pin_colour_pick_modifiers(PinView& view, ui::Window& window, const ui::Modifiers& modifiers);

} // namespace brivanta::pin_window
