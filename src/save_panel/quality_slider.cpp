/*
 * Keeps a quality value and lets the user change it by pointer or key. Both input paths end in
 * `set_value_by_user`, which clamps, drops non-changes, informs the listener and redraws. Painting
 * stores the track's window geometry in `track_`, and pointer positions are turned into values
 * against that geometry, so a slider that was never painted can't follow the pointer. The
 * element's closures capture `this`, so the slider must outlive the elements it renders.
 */
#include "save_panel/quality_slider.hpp"

#include <algorithm>
#include <cmath>

#include "ui/painter.hpp"
#include "ui/window.hpp"

namespace brivanta::save_panel {
namespace {

// Clamps before narrowing: 300 becomes 100, where a bare cast to eight bits would give 44.
std::uint8_t clamp_quality(int value) { return static_cast<std::uint8_t>(std::clamp(value, 1, 100)); }

}  // namespace

QualitySlider::QualitySlider(int value) : value_(clamp_quality(value)) {}

void QualitySlider::redraw() {
    if (redraw_) redraw_();
}

void QualitySlider::set_value(int value) {
    value_ = clamp_quality(value);
    redraw();
}

void QualitySlider::set_value_by_user(int value) {
    const auto clamped = clamp_quality(value);
    // Compares after clamping, so stepping up from 100 asks for 101, gets 100 and emits nothing.
    if (!enabled_ || clamped == value_) return;
    value_ = clamped;
    // The listener runs before the redraw, so what it updates is already in place when the owner
    // redraws.
    if (listener_) listener_(value_);
    redraw();
}

void QualitySlider::set_enabled(bool enabled) {
    enabled_ = enabled;
    // Disabling ends a drag; otherwise moves would resume changing the value once the slider is
    // enabled again.
    if (!enabled) dragging_ = false;
    redraw();
}

void QualitySlider::set_guard_list(std::vector<std::shared_ptr<TextFieldPort>> fields) { guard_ = std::move(fields); }

void QualitySlider::user_value_from(float x) {
    if (!track_->known) return;
    // The width is taken as at least 1, so a collapsed track can't divide by zero.
    float ratio = (x - track_->left) / std::max(track_->width, 1.0f);
    // `std::clamp` passes NaN through and rounding it has no defined integer result, so NaN
    // becomes 0 first.
    ratio = std::isnan(ratio) ? 0.0f : std::clamp(ratio, 0.0f, 1.0f);
    // Spreads 0–1 over the 100 values. With left 100 and width 200, x = 150 gives 0.25, then
    // 25.75, which rounds to 26.
    set_value_by_user(static_cast<int>(std::lround(ratio * 99.0f + 1.0f)));
}

bool QualitySlider::press(float x) {
    // A refused press leaves `dragging_` false, so the moves that follow it are ignored too.
    if (!enabled_ || any_composing(guard_)) return false;
    dragging_ = true;
    user_value_from(x);
    return true;
}

void QualitySlider::move_to(float x) {
    if (dragging_) user_value_from(x);
}

bool QualitySlider::key(std::string_view key) {
    if (key == "left" || key == "down") set_value_by_user(value_ - 1);
    else if (key == "right" || key == "up") set_value_by_user(value_ + 1);
    else if (key == "home") set_value_by_user(1);
    else if (key == "end") set_value_by_user(100);
    else return false;
    return true;
}

void QualitySlider::paint_geometry(float left, float top, float width, float height) {
    *track_ = {true, left, top, width, height};
}

ui::Element QualitySlider::render(const std::string& id, const PanelPalette& palette,
                                  const SharedElementPoints& points) {
    // Inverse of the pointer mapping: value 1 gives 0 and value 100 gives 1, so the bar is empty
    // at the minimum.
    const float fraction = static_cast<float>(value_ - 1) / 99.0f;
    const ui::Rgba track_colour = palette.border;
    const ui::Rgba accent = enabled_ ? palette.accent : palette.muted;
    // The paint closure shares the `Track` itself, so the geometry it writes is what the next
    // press reads.
    auto track = track_;
    auto bar = ui::canvas([track, fraction, track_colour, accent](const ui::Bounds& b, ui::Painter& painter) {
        *track = {true, b.left(), b.top(), b.size.width, b.size.height};
        const float c = b.top() + b.size.height / 2;
        painter.paint_quad({{b.left(), c - 2}, {b.size.width, 4}}, track_colour);
        painter.paint_quad({{b.left(), c - 2}, {b.size.width * fraction, 4}}, accent);
        // The 8 px handle travels over the width less its own size, so at fraction 1 its right
        // edge meets the bar's end.
        painter.paint_quad({{b.left() + (b.size.width - 8) * fraction, c - 6}, {8, 12}}, accent);
    });
    auto element = ui::div()
                       .id_as(id)
                       .flex_col()
                       .h(ui::Length::px(32))
                       .grow(1)
                       .cursor(ui::CursorKind::pointing_hand)
                       .track_focus(focus_)
                       .child(std::move(bar).grow(1))
                       .on(ui::EventType::mouse_down,
                           [this](const ui::InputEvent& event, ui::EventContext& context) {
                               const auto& down = std::get<ui::MouseDownEvent>(event);
                               // `press` comes last in the test because it already changes the
                               // value; other buttons must not reach it.
                               if (down.button != ui::MouseButton::left || !press(down.position.x)) return;
                               context.window().focus(focus_);
                               context.stop_propagation();
                           })
                       .on(ui::EventType::key_down, [this](const ui::InputEvent& event, ui::EventContext& context) {
                           if (!focus_.is_focused(context.window())) return;
                           if (key(std::get<ui::KeyDownEvent>(event).key)) context.stop_propagation();
                       })
                       .on_paint([this](const ui::Bounds&, ui::Window& window) {
                           // Moves and the release are followed window-wide, outside the slider too.
                           window.on_pointer_event([this](const ui::InputEvent& event, ui::EventContext&) {
                               if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
                                   if (dragging_) move_to(move->position.x);
                               } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
                                   if (up->button == ui::MouseButton::left) release();
                               }
                           });
                       });
    return record_element_center(std::move(element), id, points);
}

}  // namespace brivanta::save_panel
