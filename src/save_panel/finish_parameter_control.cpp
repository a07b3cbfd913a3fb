/*
 * Turns slider, wheel, key and typed input into requests to a host that owns the finish style, and
 * draws one number of that style. The control keeps a copy of the style it last saw and sends it
 * along with a request, so the host can tell when a change was based on an old style. Input first
 * passes refresh, which compares that copy with the host's style, then apply, which sends the
 * value and handles the answer. Painting stores the slider's bar in a shared track, and pointer
 * positions are converted to values against it, so a press before the first paint picks nothing.
 * The control itself lives in the window's element state and outlasts single renders.
 */
#include "save_panel/finish_parameter_control.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "settings/ui_language.hpp"
#include "ui/app.hpp"
#include "ui/painter.hpp"

namespace brivanta::save_panel {
namespace {

// Rows are indexed by the numeric value of the kind, so their order must match the enumeration.
// The last column is the upper limit used by the slider, the keys, the wheel and the text parser;
// the lower limit is 0 throughout.
constexpr std::array<FinishKindInfo, 4> kKinds{{
    {"finish-inline-radius", "finish-radius", "finish-radius-value", "finish-radius-slider", "finish-radius-start",
     "finish-radius-end", "px", 60},
    {"finish-inline-blur", "finish-blur", "finish-blur-value", "finish-blur-slider", "finish-blur-start",
     "finish-blur-end", "px", 48},
    {"finish-inline-opacity", "finish-opacity", "finish-opacity-value", "finish-opacity-slider",
     "finish-opacity-start", "finish-opacity-end", "%", 100},
    {"finish-inline-thickness", "finish-thickness", "finish-thickness-value", "finish-thickness-slider",
     "finish-thickness-start", "finish-thickness-end", "px", 8},
}};

// The opacity control has nothing to act on while the style has no shadow, so it is disabled then
// whatever the caller passes. The other kinds follow the caller's flag.
bool enabled_for(FinishParameterKind kind, const SelectionFinishStyle& style, bool props_enabled) {
    return props_enabled && (kind != FinishParameterKind::ShadowOpacity || style.shadow != 0);
}

float shown_value(FinishParameterKind kind, const SelectionFinishStyle& style) {
    return selection_finish::selection_finish_control_value(kind, style);
}

// The control is looked up by element id in the window's state; the slot holds it shared.
struct ControlSlot {
    std::shared_ptr<InlineControl> control;
};

}  // namespace

const FinishKindInfo& finish_kind_info(FinishParameterKind kind) {
    // A value beyond the table falls back to the last row instead of reading past the end: 7
    // becomes index 3.
    return kKinds[std::min<std::size_t>(static_cast<std::size_t>(kind), kKinds.size() - 1)];
}

std::string format_finish_value(float value) {
    // Negative zero compares equal to 0 and is caught here too, so the box does not show "-0".
    if (value == 0 || !std::isfinite(value)) return "0";
    // Fixed notation needs at most about 50 characters for a float, even for the smallest
    // magnitudes, so 64 is enough.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) return "0";
    return std::string(buffer, end);
}

float round_finish_value(float value, float maximum) {
    const float rounded = std::round(value * 10.0f) / 10.0f;
    // NaN is replaced before the clamp, because clamp would hand it back unchanged. Example with
    // maximum 60: 35.64 gives 356.4, rounds to 356 and returns 35.6; 61 returns 60.
    return std::clamp(std::isnan(rounded) ? 0.0f : rounded, 0.0f, maximum);
}

SliderTrack finish_slider_bar(const ui::Bounds& bounds) {
    const float centre = bounds.top() + bounds.size.height / 2;
    // The inset of 8 at both ends leaves room for the knob, which reaches 6 pixels past the bar at
    // 0 and at the maximum. Bounds starting at 100 with width 200 give a bar from 108 with width
    // 184.
    return {true, bounds.left() + 8, centre - 2, std::max(bounds.size.width - 16, 1.0f), 4};
}

std::optional<float> slider_value_at(const SliderTrack& track, float x, float maximum) {
    if (!track.valid) return std::nullopt;
    // With a bar at 108 of width 184 and maximum 60, a pointer at 200 gives 92 / 184 = 0.5 and so
    // 30. Positions beyond either end are clamped, so dragging past the bar holds 0 or the
    // maximum.
    float t = (x - track.x) / std::max(track.width, 1.0f);
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    return std::round(t * maximum * 10.0f) / 10.0f;
}

ParsedFinishText parse_finish_text(std::string_view text, float maximum) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone must leave here: the trimming below relies on a first non-blank
    // position.
    if (first == std::string_view::npos) return core::BilingualText{"请输入数值", "Enter a number"};
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text has to be consumed, so "12px" is not a number. An overflow such as
    // "1e99" does consume its text and is let through to get the range message instead.
    if (end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return core::BilingualText{"请输入数值", "Enter a number"};
    }
    // The error code is tested besides the value, because from_chars leaves value at its initial 0
    // on overflow, which would otherwise pass as valid. "inf" and "nan" parse successfully and are
    // stopped by the finiteness test.
    if (error == std::errc::result_out_of_range || !std::isfinite(value) || value < 0 || value > maximum) {
        return core::BilingualText{"超出范围", "Out of range"};
    }
    // The number is not rounded to one decimal here, unlike slider, wheel and arrow key values:
    // "12.34" is passed on as typed.
    return value;
}

float finish_wheel_step_size(const ui::Modifiers& modifiers) {
    // Control is tested first, so it wins when Shift is held as well.
    if (modifiers.control) return 0.1f;
    return modifiers.shift ? 5.0f : 1.0f;
}

std::optional<float> finish_key_value(std::string_view key, const ui::Modifiers& modifiers, float current, float maximum) {
    if (modifiers.control || modifiers.alt || modifiers.platform) return std::nullopt;
    if (key == "home") return 0.0f;
    if (key == "end") return maximum;
    const float step = modifiers.shift ? 5.0f : 1.0f;
    // The limits are kept by the rounding helper: from 3 with Shift, a step down gives -2 and
    // returns 0.
    if (key == "left" || key == "down") return round_finish_value(current - step, maximum);
    if (key == "right" || key == "up") return round_finish_value(current + step, maximum);
    return std::nullopt;
}

// Builds the control and its value box, but installs no window observers; subscribe has to follow
// once the control is held by a shared pointer.
std::shared_ptr<InlineControl> InlineControl::create(const InlineControlProps& props, const TextFieldFactory& make_field) {
    auto control = std::shared_ptr<InlineControl>(new InlineControl());
    control->kind_ = props.kind;
    control->style_ = props.style;
    control->host_ = props.host;
    control->points_ = props.points;
    control->palette_ = props.palette;
    control->props_enabled_ = props.enabled;
    control->enabled_ = enabled_for(props.kind, props.style, props.enabled);
    control->text_ = format_finish_value(shown_value(props.kind, props.style));
    // The control owns the field and the field's callback refers back to the control, so the
    // callback holds a weak reference to avoid an ownership cycle.
    std::weak_ptr<InlineControl> weak = control;
    control->field_ = make_field({control->text_, std::string(settings::pick_ui_text("数值", "Value"))},
                                 [weak](FieldEvent event) {
                                     auto self = weak.lock();
                                     if (!self || !ui::App::exists()) return;
                                     // The field's events carry no window: the focused one holds the field.
                                     for (const auto handle : ui::App::current().windows()) {
                                         ui::Window* window = ui::App::current().window(handle);
                                         if (window && self->field_->focus_handle().is_focused(*window)) {
                                             // A submit asks for the text to be rewritten in
                                             // standard form; other field events keep the text as
                                             // typed. If none of the windows has the field
                                             // focused, the event is dropped.
                                             self->commit_text(event == FieldEvent::submitted, *window);
                                             return;
                                         }
                                     }
                                 });
    control->field_->set_tab_peers({});
    control->field_->set_enabled(control->enabled_);
    return control;
}

void InlineControl::show_value_of(const SelectionFinishStyle& style) {
    text_ = format_finish_value(shown_value(kind_, style));
    // The field is written just when its text differs, so repeated calls with the same number
    // leave it alone.
    if (field_->text() != text_) field_->set_text(text_);
    message_ = {};
}

// Brings the control in line with the host's style and the caller's enabled flag. A changed style
// ends a drag and replaces the shown number, except during an input method's composition: then the
// text is left alone and editing_ marks it as out of date. The first sync after the composition
// ends restores the number.
void InlineControl::sync(const SelectionFinishStyle& host_style, bool props_enabled, ui::Window& window) {
    props_enabled_ = props_enabled;
    const bool composing = field_->composing();
    if (!(host_style == style_)) {
        if (dragging_) release_drag(window);
        style_ = host_style;
        editing_ = composing;
        // Typed text stays while the style it was typed against is still the host's.
        if (!composing) show_value_of(style_);
    } else if (editing_ && !composing) {
        editing_ = false;
        show_value_of(style_);
    }
    // This is evaluated after style_ has been updated, since the opacity control's state depends
    // on the shadow in the new style.
    const bool now = enabled_for(kind_, style_, props_enabled);
    if (now == enabled_) return;
    enabled_ = now;
    field_->set_enabled(now);
    if (!now) {
        if (dragging_) release_drag(window);
        // A control that becomes disabled must not keep the keyboard, so focus held by its value
        // box goes back to the host.
        if (field_->focus_handle().is_focused(window))
            if (auto host = host_.lock()) host->focus_host(window);
    }
}

// Gate for user input: true means the control was already in step with the host and may change the
// value. If the host's style had moved on, the new style is adopted and the answer is false, so
// input aimed at the old number is discarded rather than applied to the new one.
bool InlineControl::refresh(ui::Window& window) {
    auto host = host_.lock();
    if (!host) {
        end_drag();
        return false;
    }
    const auto host_style = host->finish_style();
    // Compared before sync, which overwrites style_ and would make the two equal.
    const bool was_equal = host_style == style_;
    sync(host_style, props_enabled_, window);
    return was_equal && enabled_ && !editing_ && !field_->composing();
}

// Sends one value to the host and returns true only if it was applied. The value box is not
// updated here; callers decide whether the text is rewritten.
bool InlineControl::apply(float value, ui::Window& window) {
    if (!enabled_ || editing_ || field_->composing()) return false;
    auto host = host_.lock();
    if (!host) {
        end_drag();
        return false;
    }
    // style_ goes along as the expected style, which lets the host detect a change made since the
    // control last looked.
    const auto answer = host->set_finish_parameter(kind_, value, style_);
    switch (answer.answer) {
    case FinishControlHost::Answer::applied:
        // The host's resulting style becomes the new basis; without this, the next step of a drag
        // would compare as outdated.
        style_ = answer.style;
        message_ = {};
        if (kind_ == FinishParameterKind::ShadowOpacity && style_.shadow == 0) {
            enabled_ = false;
            field_->set_enabled(false);
        }
        return true;
    case FinishControlHost::Answer::stale:
        // The answer already carries the host's current style, so the control adopts it and drops
        // the requested value.
        sync(answer.style, props_enabled_, window);
        return false;
    case FinishControlHost::Answer::refused:
        break;
    }
    // A refusal ends the drag, so further pointer moves do not repeat the request.
    if (dragging_) release_drag(window);
    return false;
}

// The kind is not copied, because the element id that leads to this control is derived from it.
// Palette and points may change with each render.
void InlineControl::update(const InlineControlProps& props, ui::Window& window) {
    palette_ = props.palette;
    points_ = props.points;
    sync(props.style, props.enabled, window);
}

void InlineControl::set_value(float value, ui::Window& window) {
    // The order matters: refresh settles outdated styles and disabled states before apply contacts
    // the host. When either fails, the text stays as they left it.
    if (!std::isfinite(value) || !refresh(window) || !apply(value, window)) return;
    text_ = format_finish_value(value);
    if (field_->text() != text_) field_->set_text(text_);
    window.refresh();
}

void InlineControl::slider_press(float x, ui::Window& window) {
    if (auto value = slider_value_at(*track_, x, finish_kind_info(kind_).maximum)) set_value(*value, window);
}

void InlineControl::slider_move(const ui::MouseMoveEvent& event, ui::Window& window) {
    if (!dragging_) return;
    // A drag goes on only in the window where it began and with the left button still down. A move
    // without the button means the release was missed, so the drag is ended without setting a
    // value.
    if (drag_ == window.native_window() && event.pressed_button == ui::MouseButton::left) {
        slider_press(event.position.x, window);
        return;
    }
    release_drag(window);
}

// Ends a drag with a final value taken from the release position.
void InlineControl::slider_release(const ui::MouseUpEvent& event, ui::Window& window) {
    if (!dragging_ || event.button != ui::MouseButton::left) return;
    const float maximum = finish_kind_info(kind_).maximum;
    const float value = slider_value_at(*track_, event.position.x, maximum).value_or(0.0f);
    // Cleared before set_value, so that a refusal or a changed style inside it does not start
    // release_drag through its dragging_ check. drag_ has to survive until the comparison in the
    // next step and is cleared after it.
    dragging_ = false;
    if (drag_ == window.native_window() && !editing_) set_value(value, window);
    drag_.reset();
    window.release_pointer();
}

void InlineControl::release_drag(ui::Window& window) {
    // Read before end_drag clears drag_. The pointer is released only if the drag belongs to this
    // window.
    const bool held = drag_ == window.native_window();
    end_drag();
    if (held) window.release_pointer();
}

// Needs a control already owned by a shared pointer, as weak_from_this is empty otherwise. The
// callbacks hold weak references because the control itself stores the subscriptions.
void InlineControl::subscribe(ui::Window& window) {
    std::weak_ptr<InlineControl> weak = weak_from_this();
    subscriptions_.push_back(window.observe_activation([weak](bool active, ui::Window& w) {
        if (auto self = weak.lock(); self && !active) self->revert_edit(w);
    }));
    // Losing the slider's own focus ends a drag but leaves the text alone; losing the value box's
    // focus, below, also discards unfinished text.
    subscriptions_.push_back(window.on_focus_change(focus_, [weak](bool focused, ui::Window& w) {
        if (auto self = weak.lock(); self && !focused) self->release_drag(w);
    }));
    subscriptions_.push_back(window.on_focus_change(field_->focus_handle(), [weak](bool focused, ui::Window& w) {
        auto self = weak.lock();
        if (!self) return;
        if (!focused) {
            self->revert_edit(w);
        } else if (!self->field_->composing()) {
            // Entering the box starts from the current style's number, dropping an old message
            // with it.
            self->show_value_of(self->style_);
            w.refresh();
        }
    }));
}

bool InlineControl::key(const ui::KeyDownEvent& key, ui::Window& window) {
    const ui::Modifiers& m = key.modifiers;
    const bool enter = key.key == "enter", escape = key.key == "escape";
    // A held Enter or Escape acts once; an input method's composition keeps every key.
    if (((enter || escape) && key.is_repeat) || field_->composing()) return true;
    // Shift is not excluded, so Shift+Tab reverts as well. Ctrl+Tab does not match and ends up
    // unhandled below.
    if ((key.key == "tab" && !m.control && !m.alt && !m.platform) || escape) {
        revert_edit(window);
        // Tab goes on to the window, which moves the focus to the next control.
        if (!escape) return false;
        if (auto host = host_.lock()) host->focus_host(window);
        return true;
    }
    if (enter) {
        commit_text(true, window);
        return true;
    }
    const auto value = finish_key_value(key.key, m, shown_value(kind_, style_), finish_kind_info(kind_).maximum);
    if (!value) return false;
    // The target was computed from style_ before this check. That is sound because refresh returns
    // true only if the style was unchanged; otherwise the key is consumed without a step.
    if (refresh(window)) set_value(*value, window);
    return true;
}

void InlineControl::on_wheel(const ui::ScrollWheelEvent& event, ui::Window& window) {
    // One notch is one step of the value.
    const float notches = ui::wheel_notches(event);
    // isnormal turns away zero, NaN and infinity, so an event without vertical movement or with a
    // broken delta does nothing.
    if (!std::isnormal(notches) || !refresh(window)) return;
    const float maximum = finish_kind_info(kind_).maximum;
    const float shown = shown_value(kind_, style_);
    // Fractions of a notch count proportionally: from 12, half a notch gives 12.5, and two notches
    // with Control give 12.2.
    set_value(round_finish_value(shown + notches * finish_wheel_step_size(event.modifiers), maximum), window);
}

// Parses the box's text and sends it to the host. Invalid text stays in the box beside its
// message, and the host's style is untouched.
void InlineControl::commit_text(bool reformat, ui::Window& window) {
    if (!refresh(window)) return;
    text_ = field_->text();
    auto parsed = parse_finish_text(text_, finish_kind_info(kind_).maximum);
    if (auto* message = std::get_if<core::BilingualText>(&parsed)) {
        message_ = *message;
    } else {
        message_ = {};
        // While typing, reformat is false, so "12." is applied as 12 but not rewritten under the
        // caret. Enter then turns it into the host's number in standard form.
        if (apply(std::get<float>(parsed), window) && reformat) show_value_of(style_);
    }
    window.refresh();
}

void InlineControl::revert_edit(ui::Window& window) {
    release_drag(window);
    if (field_->composing()) {
        // Text in composition cannot be replaced now; the flag makes the next sync after the
        // composition restore the number.
        editing_ = true;
    } else if (auto host = host_.lock()) {
        style_ = host->finish_style();
        show_value_of(style_);
        editing_ = false;
    }
    // Needed for the composition case and for a lost host, where show_value_of has not cleared the
    // message.
    message_ = {};
    window.refresh();
}

ui::Element InlineControl::render(ui::Window& window) {
    const auto& info = finish_kind_info(kind_);
    const auto& palette = palette_;
    const bool enabled = enabled_;
    const float maximum = info.maximum;
    // The filled share of the bar: a radius of 15 out of 60 gives 0.25. The clamp keeps the knob
    // on the bar if the style holds a number outside the control's range.
    const float ratio = std::clamp(shown_value(kind_, style_) / maximum, 0.0f, 1.0f);
    // The handlers and paint callbacks below share ownership, so the control stays alive as long
    // as the elements that refer to it.
    auto self = shared_from_this();
    // A message is held back during a composition, since the text is still incomplete.
    const bool show_message = !(message_.zh.empty() && message_.en.empty()) && !field_->composing();

    auto slider_canvas = ui::canvas([self, ratio, enabled, palette, info](const ui::Bounds& b, ui::Painter& painter) {
        const auto bar = finish_slider_bar(b);
        *self->track_ = bar;
        const float cy = bar.y + 2;
        (*self->points_)[info.start_id] = {bar.x, cy};
        (*self->points_)[info.end_id] = {bar.x + bar.width, cy};
        (*self->points_)[info.slider_id] = {b.left() + b.size.width / 2, cy};
        const ui::Rgba fill = enabled ? palette.accent : palette.muted;
        painter.paint_quad({{bar.x, bar.y}, {bar.width, 4}}, palette.border, ui::Corners::all(2));
        painter.paint_quad({{bar.x, bar.y}, {bar.width * ratio, 4}}, fill, ui::Corners::all(2));
        // The knob is a 12 pixel circle centred on the end of the fill: with a bar at 108, width
        // 184 and ratio 0.5, it starts at 108 + 92 - 6 = 194.
        painter.paint_quad({{bar.x + bar.width * ratio - 6, cy - 6}, {12, 12}}, fill, ui::Corners::all(6));
    });
    auto slider = ui::div()
                      .id_as(info.slider_id)
                      .flex_col()
                      .grow(1)
                      .shrink(1)
                      .basis(ui::Length::px(0))
                      .min_w(ui::Length::px(48))
                      .h(ui::Length::px(36))
                      .child(std::move(slider_canvas).grow(1))
                      .on(ui::EventType::mouse_down,
                          [self](const ui::InputEvent& event, ui::EventContext& context) {
                              const auto& down = std::get<ui::MouseDownEvent>(event);
                              if (down.button != ui::MouseButton::left) return;
                              // Stopped before the refresh check, so a press that the control
                              // turns down does not reach the elements behind it either.
                              context.stop_propagation();
                              ui::Window& w = context.window();
                              if (!self->refresh(w)) return;
                              // Focus moves before the drag state is set, because taking it from
                              // the value box triggers revert_edit, which ends a running drag.
                              w.focus(self->focus_);
                              self->dragging_ = true;
                              self->drag_ = w.native_window();
                              self->slider_press(down.position.x, w);
                          })
                      .on_paint([self](const ui::Bounds&, ui::Window& w) {
                          w.on_pointer_event([self](const ui::InputEvent& event, ui::EventContext& context) {
                              // The listener belongs to the window and sees pointer events
                              // unrelated to this slider; without a drag they pass on untouched.
                              if (!self->dragging_) return;
                              if (const auto* move = std::get_if<ui::MouseMoveEvent>(&event)) {
                                  self->slider_move(*move, context.window());
                                  context.stop_propagation();
                              } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&event)) {
                                  self->slider_release(*up, context.window());
                                  context.stop_propagation();
                              }
                          });
                      });
    // The handlers stay attached while disabled, and refresh rejects their input.
    if (enabled) std::move(slider).cursor(ui::CursorKind::pointing_hand);

    auto value_box = ui::div().w(ui::Length::px(64)).shrink(0).child(field_->render(window));
    if (show_message) {
        std::move(value_box).border(ui::Edges::all(1)).border_color(palette.error).rounded(ui::Corners::all(6));
    }
    auto column = ui::div()
                      .id_as(info.control_id)
                      .flex_col()
                      .w(ui::Length::full())
                      .track_focus(focus_)
                      .on(ui::EventType::key_down,
                          [self](const ui::InputEvent& event, ui::EventContext& context) {
                              // Keys the control does not take, Tab among them, keep propagating.
                              if (self->key(std::get<ui::KeyDownEvent>(event), context.window())) context.stop_propagation();
                          })
                      .on(ui::EventType::scroll_wheel,
                          [self](const ui::InputEvent& event, ui::EventContext& context) {
                              self->on_wheel(std::get<ui::ScrollWheelEvent>(event), context.window());
                              // Stopped even if the value did not change, so turning the wheel at
                              // a limit does not scroll something around the control.
                              context.stop_propagation();
                          })
                      .child(ui::div()
                                 .flex_row()
                                 .items(ui::Align::center)
                                 .gap(6)
                                 .child(std::move(slider))
                                 .child(record_element_center(std::move(value_box), info.value_id, points_))
                                 .child(ui::div().w(ui::Length::px(18)).shrink(0).font_size(11).text_color(palette.muted)
                                            .child(ui::text(info.unit))));
    if (show_message) {
        std::move(column).child(ui::div().h(ui::Length::px(15)).font_size(10).text_color(palette.error)
                                             .child(ui::text(settings::pick_ui_text_pair(message_))));
    }
    return record_element_center(std::move(column), info.control_id, points_);
}

// Reuses the control across renders, which preserves typed text, drag state and subscriptions.
ui::Element inline_control_element(const InlineControlProps& props, const TextFieldFactory& make_field,
                                   ui::Window& window) {
    const auto& info = finish_kind_info(props.kind);
    auto& slot = window.element_state<ControlSlot>(info.element_id);
    // The locked pointers are compared, so two expired hosts count as the same and the existing
    // control is kept.
    const auto props_host = props.host.lock();
    const auto control_host = slot.control ? slot.control->host().lock() : nullptr;
    if (!slot.control || props_host != control_host) {
        // A new host (or none yet): a fresh control, so nothing typed for the old one survives.
        if (slot.control) slot.control->release_drag(window);
        slot.control = InlineControl::create(props, make_field);
        slot.control->subscribe(window);
    } else {
        slot.control->update(props, window);
    }
    return ui::div().id_as(info.element_id).w(ui::Length::full()).child(slot.control->render(window));
}

}  // namespace brivanta::save_panel
