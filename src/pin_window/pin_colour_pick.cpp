/*
 * Runs the colour picking mode of a pin, from a pointer position to a shown and copied colour
 * text. sample_pin_colour_at is the centre: it scales the logical point to physical pixels, finds
 * the picture's pixel and its neighbourhood, builds the readout, and updates the notice and the
 * magnifier. The mode's PinColourPick is the shared state; its colour_text is filled only by a
 * successful sample, and copying takes a new sample first. Key and modifier handlers change the
 * format flags and sample again at the last known pointer position.
 */
#include "pin_window/pin_colour_pick.hpp"

#include <cmath>

#include "canvas/magnifier_panel.hpp"
#include "pin_window/chrome/pin_presentation_preview.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/pin_view_utility.hpp"

namespace brivanta::pin_window {

namespace {

bool alt_alone(const ui::Modifiers& m) { return m.alt && !m.control && !m.shift && !m.platform; }
bool nothing_held(const ui::Modifiers& m) { return !m.alt && !m.control && !m.shift && !m.platform; }

// Picking waits while the pin is busy with something else.
bool pick_allowed(const PinView& view) {
    // Asked both when the mode starts and before each sample, so work that begins during picking
    // suspends it instead of ending it.
    return !view.jobs().any() && !view.flags().locked() && !view.mode().gesture() && !view.ocr().text().drag_anchor() &&
           !pin_annotation_edit_in_progress(view);
}

void show_notice(PinView& view, std::string zh, std::string en) { view.show_status({std::move(zh), std::move(en)}); }

// The colour under a window pixel with its neighbourhood, and the picture's rectangle in the
// window (the coordinates are read relative to it).
struct PickedColour {
    std::uint32_t rgb = 0;
    PinColourPatch patch;
    platform::PhysicalRect canvas;
};

// A framed pin reads what it presents (the corners cut away give nothing); any other pin shows
// the picture over its window, or centred in it when the window is padded.
core::Result<std::optional<PickedColour>> pick_colour(const PinView& view, const image::BgraImage& frame,
                                                      const platform::PhysicalRect& bounds, double x, double y) {
    using Picked = std::optional<PickedColour>;
    const auto& finish = view.presentation().finish();
    if (!finish) {
        // Without a padded rectangle the picture is taken to fill the window. Sampling works in
        // coordinates of this rectangle: if it starts at (10, 10), window pixel (25, 18) is read
        // at (15, 8).
        const platform::PhysicalRect area = padded_image_rect(frame.width, frame.height, bounds.width, bounds.height)
                                                  .value_or(platform::PhysicalRect{0, 0, bounds.width, bounds.height});
        const double cx = x - area.x;
        const double cy = y - area.y;
        const auto sample = sample_pin_frame(frame, area.width, area.height, cx, cy);
        auto patch = pin_colour_patch(frame, area.width, area.height, cx, cy);
        if (!sample || !patch) return Picked{};
        return Picked{PickedColour{sample->rgb, std::move(*patch), area}};
    }
    // The lower bound of 1 comes before the cast, since a negative size would turn into a huge
    // unsigned one.
    BRIVANTA_TRY(const auto geometry, pin_appearance_geometry(view, static_cast<std::uint32_t>(std::max(bounds.width, 1)),
                                                              static_cast<std::uint32_t>(std::max(bounds.height, 1))));
    BRIVANTA_TRY(auto sample, sample_presented_colour(geometry, frame_plane_source(frame), x, y));
    if (!sample) return Picked{};
    const DesktopRect& content = geometry.device_content;
    return Picked{PickedColour{sample->rgb,
                               {std::move(sample->patch), sample->column, sample->row},
                               {content.x, content.y, static_cast<std::int32_t>(content.width),
                                static_cast<std::int32_t>(content.height)}}};
}

} // namespace

std::optional<PinPixelSample> sample_pin_frame(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y) {
    // Zero sizes have to go first: the window size is a divisor below, and width - 1 of an empty
    // frame would wrap around.
    if (window_width <= 0 || window_height <= 0 || frame.width == 0 || frame.height == 0) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= window_width || y >= window_height) {
        return std::nullopt;
    }
    // Scales from window to frame: with a frame 1600 wide in a window 800 wide, x = 100.6 gives
    // 201.2 and so column 201. The clamp below catches a product that rounds up to the frame's
    // width at the right edge.
    const auto column = static_cast<std::uint32_t>(std::floor(x * frame.width / window_width));
    const auto row = static_cast<std::uint32_t>(std::floor(y * frame.height / window_height));
    const std::uint32_t ix = std::min(column, frame.width - 1);
    const std::uint32_t iy = std::min(row, frame.height - 1);
    const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(iy) * frame.width + ix) * 4];
    return PinPixelSample{colour_over_black(p), ix, iy};
}

std::optional<PinColourPatch> pin_colour_patch(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y) {
    // Besides rejecting points outside, this guarantees that column and row lie in the window, so
    // the clipped area below has at least one pixel.
    if (!sample_pin_frame(frame, window_width, window_height, x, y)) return std::nullopt;
    const auto column = static_cast<std::int32_t>(std::floor(x));
    const auto row = static_cast<std::int32_t>(std::floor(y));
    // Away from the edges this gives 15 × 9 pixels with the pointer's pixel at (7, 4). Near the
    // left edge the patch shrinks instead of shifting: column 3 in a window 100 wide gives left 0,
    // right 11, and the pointer's pixel stays at column 3.
    const std::int32_t left = std::max(column - 7, 0);
    const std::int32_t top = std::max(row - 4, 0);
    const std::int32_t right = std::min(column + 8, window_width);
    const std::int32_t bottom = std::min(row + 5, window_height);
    PinColourPatch out;
    out.patch.width = static_cast<std::uint32_t>(right - left);
    out.patch.height = static_cast<std::uint32_t>(bottom - top);
    out.patch.pixels.resize(static_cast<std::size_t>(out.patch.width) * out.patch.height * 4);
    out.column = static_cast<std::uint32_t>(column - left);
    out.row = static_cast<std::uint32_t>(row - top);
    std::uint8_t* to = out.patch.pixels.data();
    for (std::int32_t cy = top; cy < bottom; ++cy) {
        for (std::int32_t cx = left; cx < right; ++cx, to += 4) {
            // Half a pixel is added to read at the centre. The result is used unchecked because cx
            // and cy are clipped to the window and the sizes have already passed the same tests.
            const auto hit = sample_pin_frame(frame, window_width, window_height, cx + 0.5, cy + 0.5);
            const std::uint8_t* from = &frame.pixels[(static_cast<std::size_t>(hit->image_y) * frame.width + hit->image_x) * 4];
            // The four bytes are copied with their alpha, unlike the sampled colour, which goes
            // through colour_over_black.
            std::copy(from, from + 4, to);
        }
    }
    return out;
}

// Compares the change with the remembered one: Alt alone then nothing sets pending to true and
// then finds false, which completes the tap; the reverse order works alike. A repeated equal state
// keeps waiting. Completion clears the memory, so Alt, nothing, Alt, nothing reports true at the
// second and fourth change.
bool AltTapDetector::modifiers_changed(const ui::Modifiers& modifiers) {
    const bool alt = alt_alone(modifiers);
    const bool none = nothing_held(modifiers);
    if (!alt && !none) {
        pending_.reset();
        return false;
    }
    if (pending_ && *pending_ != alt) {
        pending_.reset();
        return true;
    }
    pending_ = alt;
    return false;
}

void toggle_pin_colour_pick(PinView& view, ui::Window& window) {
    if (view.mode().picking()) {
        end_pin_colour_pick(view);
        return;
    }
    PinColourPick pick;
    // Taken from the keyboard as it is now, so a Shift already held when the mode starts is not
    // mistaken for a rise and leaves the format alone.
    pick.shift_seen = window.modifiers().shift;
    // Picking starts from a pin that does nothing else: not even its title input stays open.
    if (!pick_allowed(view) || !view.mode().start_picking(pick)) {
        show_notice(view, "请先结束当前编辑或输入，再切换取色", "Finish the current edit or input before picking colors");
        return;
    }
    show_notice(view, "取色：Shift 格式，P 坐标，C 复制，Alt/Esc 退出",
                "Color picker: Shift format, P coordinates, C copy, Alt/Esc exit");
    // With a known position the colour is shown at once, without waiting for the pointer to move.
    if (const auto& at = view.status().pointer_at()) sample_pin_colour_at(view, window, *at);
}

void end_pin_colour_pick(PinView& view) {
    // The notice is cleared only if the mode was really on, so a call at another time leaves an
    // unrelated notice alone.
    if (view.mode().end_picking()) view.show_status({});
    if (view.chrome()) view.chrome()->hide_colour_magnifier();
}

void hide_pin_colour_magnifier(PinView& view) {
    if (auto* pick = view.mode().picking()) pick->colour_text.clear();
    if (view.chrome()) view.chrome()->hide_colour_magnifier();
}

bool pin_colour_pick_may_continue(const PinView& view, const ui::Window& window) {
    return window.is_active() && pick_allowed(view) && !(view.chrome() && view.chrome()->menu_shown()) &&
           !view.ocr().text().on();
}

bool pause_pin_colour_pick(PinView& view, const ui::Window& window) {
    const PinColourPick* pick = view.mode().picking();
    if (!pick || pin_colour_pick_may_continue(view, window)) return false;
    // Hiding clears both things tested here, so the notice appears once per pause; later calls
    // still return true but leave the status as it is.
    const bool shown = !pick->colour_text.empty() || (view.chrome() && view.chrome()->colour_magnifier_shown());
    if (shown) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "取色暂停，结束当前操作后继续", "Color picking paused; it resumes after the current action");
    }
    return true;
}

bool sample_pin_colour_at(PinView& view, ui::Window& window, ui::Point at) {
    PinColourPick* picking = view.mode().picking();
    if (!picking) return false;
    PinColourPick& pick = *picking;
    // Cleared before any test, so a sample that fails leaves no old colour behind to be taken for
    // the current one.
    pick.colour_text.clear();
    if (!pin_colour_pick_may_continue(view, window)) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "贴图操作进行中，暂不可取色", "A pin action is in progress; color picking is unavailable");
        return false;
    }
    const auto bounds = window.physical_bounds();
    const double scale = window.scale_factor();
    const double x = at.x * scale;
    const double y = at.y * scale;
    const auto frame = view.shown_frame();
    auto picked = frame ? pick_colour(view, *frame, bounds, x, y) : std::optional<PickedColour>{};
    // Two levels are told apart: an error from reading the pin shows its own message, while an
    // empty value, also given when there is no frame, means that no picture pixel lies under the
    // pointer.
    if (!picked) {
        hide_pin_colour_magnifier(view);
        view.show_status(picked.error().message());
        return false;
    }
    if (!*picked) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "移回图像后取色", "Move back over the image to pick colors");
        return false;
    }
    // Coordinates relative to the picture count from its top-left corner on screen.
    PickedColour& sample = **picked;
    canvas::ReadoutInput input;
    // The pointer is counted from the picture's corner and the origin places that corner on
    // screen. With x = 25.7, a canvas at 10 and a window at 200, the pointer is 15 and the origin
    // 210, so the screen position is 225.
    input.pointer_x = static_cast<std::int64_t>(std::floor(x)) - sample.canvas.x;
    input.pointer_y = static_cast<std::int64_t>(std::floor(y)) - sample.canvas.y;
    input.canvas_width = static_cast<std::uint32_t>(sample.canvas.width);
    input.canvas_height = static_cast<std::uint32_t>(sample.canvas.height);
    input.canvas_origin_x = bounds.x + sample.canvas.x;
    input.canvas_origin_y = bounds.y + sample.canvas.y;
    input.colour = sample.rgb;
    input.format = pick.hex ? canvas::ColourFormat::hex : canvas::ColourFormat::rgb;
    input.mode = pick.relative ? canvas::CoordinateMode::relative : canvas::CoordinateMode::desktop;
    const auto readout = canvas::magnifier_readout(input);
    if (!readout) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "移回图像后取色", "Move back over the image to pick colors");
        return false;
    }
    pick.colour_text = readout->colour;
    const std::string line = readout->colour + " · " + readout->coordinates;
    core::BilingualText notice{line + " · C/单击复制", line + " · C/click copies"};
    if (view.chrome()) {
        MagnifierContent content{std::move(sample.patch.patch), sample.patch.column, sample.patch.row, readout->colour,
                                 readout->coordinates,
                                 {static_cast<std::int32_t>(input.canvas_origin_x + input.pointer_x),
                                  static_cast<std::int32_t>(input.canvas_origin_y + input.pointer_y)}};
        // A magnifier that can't be shown only adds its error to the notice: the colour has been
        // read and can still be copied.
        if (auto shown = view.chrome()->show_colour_magnifier(content); !shown) {
            const auto error = shown.error().message();
            notice.zh += " · 放大镜：" + error.zh;
            notice.en += " · Magnifier: " + error.en;
        }
    }
    view.show_status(std::move(notice));
    return true;
}

void copy_pin_colour(PinView& view, ui::Window& window, std::optional<ui::Point> at) {
    if (!window.is_active() || !view.status().pointer_inside()) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "移回图像后复制颜色", "Move back over the image to copy the color");
        return;
    }
    if (!at) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "取色鼠标坐标不可用", "Pointer position unavailable for color picking");
        return;
    }
    // Samples anew so that the copied text belongs to the pixel under the pointer now. Success
    // also implies that the mode is on, which the unchecked use of picking() below relies on.
    if (!sample_pin_colour_at(view, window, *at)) return;
    const std::string text = view.mode().picking()->colour_text;
    const auto keeper = view.context().clipboard;
    using Copied = core::Result<void>;
    // The background task gets copies of the text and the clipboard keeper and does not touch the
    // view. The completion holds the pin weakly: if it has gone by then, the result is dropped
    // without a notice.
    window.spawn_background<Copied>(
        [text, keeper]() -> Copied { return clipboard::copy_text_to_clipboard(text, keeper); },
        [weak = view.weak_from_this(), text](Copied copied, ui::Window&) {
            auto live = weak.lock();
            if (!live) return;
            if (!copied) {
                live->show_status(copied.error().message());
                return;
            }
            live->show_status({"已复制 " + text, "Copied " + text});
        }).detach();
}

bool pin_colour_pick_key(PinView& view, ui::Window& window, std::string_view key) {
    PinColourPick* pick = view.mode().picking();
    if (!pick) return false;
    const auto& at = view.status().pointer_at();
    if (key == "escape") {
        // Ends the mode whose state pick points to, so pick must not be used after this call.
        end_pin_colour_pick(view);
        return true;
    }
    if (key == "c") {
        copy_pin_colour(view, window, at);
        return true;
    }
    if (key == "p") {
        pick->relative = !pick->relative;
        // Without a known position only the flag changes, and the next sample shows it.
        if (at) sample_pin_colour_at(view, window, *at);
        return true;
    }
    return false;
}

void pin_colour_pick_modifiers(PinView& view, ui::Window& window, const ui::Modifiers& modifiers) {
    PinColourPick* pick = view.mode().picking();
    if (!pick) return;
    const bool rise = modifiers.shift && !pick->shift_seen;
    // Stored before the pause test, so a Shift pressed during a pause is used up and does not flip
    // the format later. Otherwise a change from released to held flips it once: rgb(18, 52, 86)
    // becomes #123456, and holding Shift while another modifier changes does nothing more.
    pick->shift_seen = modifiers.shift;
    if (pause_pin_colour_pick(view, window) || !rise) return;
    pick->hex = !pick->hex;
    if (const auto& at = view.status().pointer_at()) sample_pin_colour_at(view, window, *at);
}

} // namespace brivanta::pin_window
