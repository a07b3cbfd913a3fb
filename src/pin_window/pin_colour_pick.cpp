#include "pin_window/pin_colour_pick.hpp"

#include <cmath>

#include "canvas/magnifier_panel.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

bool alt_alone(const ui::Modifiers& m) { return m.alt && !m.control && !m.shift && !m.platform; }
bool nothing_held(const ui::Modifiers& m) { return !m.alt && !m.control && !m.shift && !m.platform; }

// Picking waits while the pin is busy with something else.
bool pick_allowed(const PinView& view) {
    return !view.output_job_running && !view.background_job_running && !view.image_processing_running &&
           !view.locked && !view.gesture && !view.ocr.drag_anchor && !pin_annotation_edit_in_progress(view);
}

void show_notice(PinView& view, std::string zh, std::string en) { view.show_status({std::move(zh), std::move(en)}); }

} // namespace

std::optional<PinPixelSample> sample_pin_frame(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y) {
    if (window_width <= 0 || window_height <= 0 || frame.width == 0 || frame.height == 0) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= window_width || y >= window_height) {
        return std::nullopt;
    }
    const auto column = static_cast<std::uint32_t>(std::floor(x * frame.width / window_width));
    const auto row = static_cast<std::uint32_t>(std::floor(y * frame.height / window_height));
    const std::uint32_t ix = std::min(column, frame.width - 1);
    const std::uint32_t iy = std::min(row, frame.height - 1);
    const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(iy) * frame.width + ix) * 4];
    // Channels weighed by alpha, rounded: the colour the pixel shows over black.
    const auto weigh = [a = p[3]](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return PinPixelSample{(weigh(p[2]) << 16) | (weigh(p[1]) << 8) | weigh(p[0]), ix, iy};
}

std::optional<PinColourPatch> pin_colour_patch(const image::BgraImage& frame, std::int32_t window_width,
                                               std::int32_t window_height, double x, double y) {
    if (!sample_pin_frame(frame, window_width, window_height, x, y)) return std::nullopt;
    const auto column = static_cast<std::int32_t>(std::floor(x));
    const auto row = static_cast<std::int32_t>(std::floor(y));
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
            const auto hit = sample_pin_frame(frame, window_width, window_height, cx + 0.5, cy + 0.5);
            const std::uint8_t* from = &frame.pixels[(static_cast<std::size_t>(hit->image_y) * frame.width + hit->image_x) * 4];
            std::copy(from, from + 4, to);
        }
    }
    return out;
}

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
    if (view.colour_pick.on) {
        end_pin_colour_pick(view);
        return;
    }
    if (!pick_allowed(view)) {
        show_notice(view, "请先结束当前编辑或输入，再切换取色", "Finish the current edit or input before picking colors");
        return;
    }
    view.colour_pick = {};
    view.colour_pick.on = true;
    view.colour_pick.shift_seen = window.modifiers().shift;
    show_notice(view, "取色：Shift 格式，P 坐标，C 复制，Alt/Esc 退出",
                "Color picker: Shift format, P coordinates, C copy, Alt/Esc exit");
    if (view.pointer_at) sample_pin_colour_at(view, window, *view.pointer_at);
}

void end_pin_colour_pick(PinView& view) {
    if (view.colour_pick.on) view.show_status({});
    view.colour_pick = {};
    if (view.chrome) view.chrome->hide_colour_magnifier();
}

void hide_pin_colour_magnifier(PinView& view) {
    view.colour_pick.colour_text.clear();
    if (view.chrome) view.chrome->hide_colour_magnifier();
}

bool pin_colour_pick_may_continue(const PinView& view, const ui::Window& window) {
    return window.is_active() && pick_allowed(view) && !(view.chrome && view.chrome->menu_shown()) &&
           !view.ocr.text_selection_on;
}

bool pause_pin_colour_pick(PinView& view, const ui::Window& window) {
    if (!view.colour_pick.on || pin_colour_pick_may_continue(view, window)) return false;
    const bool shown = !view.colour_pick.colour_text.empty() || (view.chrome && view.chrome->colour_magnifier_shown());
    if (shown) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "取色暂停，结束当前操作后继续", "Color picking paused; it resumes after the current action");
    }
    return true;
}

bool sample_pin_colour_at(PinView& view, ui::Window& window, ui::Point at) {
    auto& pick = view.colour_pick;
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
    const auto sample = frame ? sample_pin_frame(*frame, bounds.width, bounds.height, x, y) : std::nullopt;
    if (!sample) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "移回图像后取色", "Move back over the image to pick colors");
        return false;
    }
    // The image fills the window, so its top-left on screen is the window's.
    canvas::ReadoutInput input;
    input.pointer_x = static_cast<std::int64_t>(std::floor(x));
    input.pointer_y = static_cast<std::int64_t>(std::floor(y));
    input.canvas_width = static_cast<std::uint32_t>(bounds.width);
    input.canvas_height = static_cast<std::uint32_t>(bounds.height);
    input.canvas_origin_x = bounds.x;
    input.canvas_origin_y = bounds.y;
    input.colour = sample->rgb;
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
    if (auto patch = pin_colour_patch(*frame, bounds.width, bounds.height, x, y); patch && view.chrome) {
        MagnifierContent content{std::move(patch->patch), patch->column, patch->row, readout->colour,
                                 readout->coordinates,
                                 {static_cast<std::int32_t>(bounds.x + input.pointer_x),
                                  static_cast<std::int32_t>(bounds.y + input.pointer_y)}};
        if (auto shown = view.chrome->show_colour_magnifier(content); !shown) {
            const auto error = shown.error().message();
            notice.zh += " · 放大镜：" + error.zh;
            notice.en += " · Magnifier: " + error.en;
        }
    }
    view.show_status(std::move(notice));
    return true;
}

void copy_pin_colour(PinView& view, ui::Window& window, std::optional<ui::Point> at) {
    if (!window.is_active() || !view.pointer_inside) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "移回图像后复制颜色", "Move back over the image to copy the color");
        return;
    }
    if (!at) {
        hide_pin_colour_magnifier(view);
        show_notice(view, "取色鼠标坐标不可用", "Pointer position unavailable for color picking");
        return;
    }
    if (!sample_pin_colour_at(view, window, *at)) return;
    const std::string text = view.colour_pick.colour_text;
    const auto keeper = view.context().clipboard;
    using Copied = core::Result<void>;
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
    if (!view.colour_pick.on) return false;
    if (key == "escape") {
        end_pin_colour_pick(view);
        return true;
    }
    if (key == "c") {
        copy_pin_colour(view, window, view.pointer_at);
        return true;
    }
    if (key == "p") {
        view.colour_pick.relative = !view.colour_pick.relative;
        if (view.pointer_at) sample_pin_colour_at(view, window, *view.pointer_at);
        return true;
    }
    return false;
}

void pin_colour_pick_modifiers(PinView& view, ui::Window& window, const ui::Modifiers& modifiers) {
    auto& pick = view.colour_pick;
    if (!pick.on) return;
    const bool rise = modifiers.shift && !pick.shift_seen;
    pick.shift_seen = modifiers.shift;
    if (pause_pin_colour_pick(view, window) || !rise) return;
    pick.hex = !pick.hex;
    if (view.pointer_at) sample_pin_colour_at(view, window, *view.pointer_at);
}

} // namespace brivanta::pin_window
