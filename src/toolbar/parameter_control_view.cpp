/*
 * Draws the parameter popup and turns pointer, wheel, key and text input into calls on a
 * ParameterControl, which holds the pending value. One view is kept in the window's element state
 * under the parameter's id, so text, drag and wheel remainder survive repaints until the control
 * closes. Slider, wheel, keys and chips change the control first, then show_value copies its text
 * back into the field; typing travels the other way, from field to control. While the field is
 * composing text, input from those other sources is ignored. Pointer positions are mapped through
 * the track geometry stored by the last paint.
 */
#include "toolbar/parameter_control_view.hpp"

#include <array>
#include <cmath>
#include <string>

#include "annotation/editor/style_step.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/ui_kit.hpp"
#include "ui/painter.hpp"

namespace brivanta::parameter_control {

namespace {

using settings::pick_ui_text;
using toolbar::anchored;
using toolbar::click_runs;

// Indexed by corner number, clockwise from the top left. The tab loop passes the same index to
// select_corner and compares it with corners.selected, so ids and labels must keep one order.
constexpr std::array<std::string_view, 4> kCornerTabIds{"rectangle-radius-tl", "rectangle-radius-tr",
                                                        "rectangle-radius-br", "rectangle-radius-bl"};
// The inner pair is Chinese then English, the order in which pick_ui_text receives them.
constexpr std::array<std::array<std::string_view, 2>, 4> kCornerTabLabels{
    {{"左上", "TL"}, {"右上", "TR"}, {"右下", "BR"}, {"左下", "BL"}}};

// The editor's own clamped steps, for hosts that bring none of their own.
void editor_stepper(ParameterClass cls, AnnotationStyle& style, Tool tool, int steps) {
    // The cast carries the number across unchanged, so both enums must agree on it, for example
    // OutlineWidth as 6.
    style = annotation::step_style_parameter(static_cast<annotation::StyleStepKind>(cls), style, tool, steps);
}

// Stays unknown until the slider has been painted once; until then pointer positions cannot be
// turned into values.
struct SliderGeometry {
    bool known = false;
    float x = 0, width = 0;
};

// One open control: the model, its value field and the slider's last painted geometry.
class ControlView : public std::enable_shared_from_this<ControlView> {
public:
    // Builds in two stages because the field's callback needs a weak pointer to the view, which
    // exists only once a shared_ptr owns it. Views must come from here, since rendering calls
    // weak_from_this.
    static std::shared_ptr<ControlView> create(const ParameterOpening& opening, const ParameterViewHooks& hooks) {
        auto view = std::shared_ptr<ControlView>(new ControlView(opening, hooks));
        const std::weak_ptr<ControlView> weak = view;
        auto model = toolbar::TextFieldModel::plain(view->control_.text(),
                                                    settings::pick_ui_text_pair(view->control_.placeholder()));
        // The view owns the field and the field owns this callback, so a strong capture would form
        // a cycle and keep both alive.
        view->field_ = toolbar::TextField::create(
            std::move(model), {hooks.clipboard, [weak](toolbar::TextFieldEvent event) {
                                   if (const auto self = weak.lock()) self->field_event(event);
                               }});
        return view;
    }

    bool closed() const { return control_.closed(); }

    ui::Element render(ui::Window& window, const theme::ThemePalette& palette) {
        // Focus goes to the value field on the first render only. Repeating it on later renders
        // would take focus back from the slider and stop the arrow keys from stepping the value.
        if (!focused_once_) {
            focused_once_ = true;
            window.focus(field_->focus_handle());
        }
        const std::weak_ptr<ControlView> weak = weak_from_this();
        // Wraps a member function as a button action that does nothing once the view is gone or
        // while text is being composed.
        const auto act = [weak](void (ControlView::*what)()) {
            return [weak, what] {
                if (const auto self = weak.lock(); self && !self->composing()) (self.get()->*what)();
            };
        };
        auto root = ui::div()
                        .id_as("parameter-control")
                        .flex_col()
                        .gap(10)
                        .w(ui::Length::full())
                        .font_size(12)
                        .text_color(ui::rgb(palette.text_primary))
                        .track_focus(focus_)
                        .on(ui::EventType::scroll_wheel,
                            [weak](const ui::InputEvent& e, ui::EventContext& context) {
                                // Stopped before the view is asked, so a wheel turn that the view
                                // ignores still does not scroll what lies behind the popup.
                                context.stop_propagation();
                                if (const auto self = weak.lock()) self->wheel(std::get<ui::ScrollWheelEvent>(e));
                            })
                        .on(ui::EventType::key_down, [weak](const ui::InputEvent& e, ui::EventContext& context) {
                            if (const auto self = weak.lock()) self->key_down(std::get<ui::KeyDownEvent>(e), context);
                        });
        root = ui::Element(std::move(root).child(header(window, palette)).child(slider(palette)));
        // Preset chips are left out on the four-corner page, and the corner row appears only when
        // the opening brought corner data.
        if (!control_.four_corner_page()) root = ui::Element(std::move(root).child(presets(palette)));
        if (control_.corners()) root = ui::Element(std::move(root).child(corner_row(palette)));
        const auto& error = control_.error();
        // One line serves both purposes: the control's error replaces the scrolling hint while
        // there is one.
        root = ui::Element(
            std::move(root).child(toolbar::message_line(
                error ? settings::pick_ui_text_pair(*error)
                      : std::string(pick_ui_text("在栏上滚轮也能调，Shift 加快。", "Scroll on the bar to adjust; Shift is faster.")),
                error.has_value(), palette)));
        auto cancel = toolbar::dialog_button("parameter-cancel", std::string(pick_ui_text("取消", "Cancel")), false, palette);
        auto apply = toolbar::dialog_button("parameter-apply", std::string(pick_ui_text("确定", "OK")), true, palette);
        return std::move(root).child(
            ui::div()
                .flex_row()
                .gap(6)
                .child(anchored(std::move(cancel).on_click(click_runs(act(&ControlView::close))), "parameter-cancel", registry()))
                .child(anchored(std::move(apply).on_click(click_runs(act(&ControlView::commit))), "parameter-apply", registry())));
    }

private:
    // The radius summary is copied here as well as handed to the control, because the control
    // offers no accessor for it and the header text needs it.
    ControlView(const ParameterOpening& opening, const ParameterViewHooks& hooks)
        : control_(opening.spec, opening.radius, opening.corners, opening.separate_corners, hooks.host),
          hooks_(hooks),
          opening_radius_(opening.radius) {}

    const toolbar::SharedCentreRegistry& registry() const { return hooks_.registry; }
    bool composing() const { return field_->model().composing(); }

    // The model's text went out of step with the field (slider, wheel, keys, chips, corners).
    void show_value() {
        // Matching text leaves the field's model untouched; the repaint is requested either way,
        // since an error or highlight may have changed.
        if (field_->model().text() != control_.text()) field_->model().set_text(control_.text());
        refresh();
    }
    void refresh() const {
        // The window is unknown until the first render, so earlier calls do nothing.
        if (window_) window_->refresh();
    }

    void field_event(toolbar::TextFieldEvent event) {
        if (control_.closed()) return;
        if (event == toolbar::TextFieldEvent::Submit) {
            commit();
            return;
        }
        // A new value drops the saved wheel fraction. Otherwise 0.75 of a notch left from before
        // typing plus a later 0.25 would step the freshly typed value.
        wheel_remainder_ = 0;
        control_.edit_text(field_->model().text());
    }

    void commit() {
        // Checked here too because a Submit event from the field arrives without passing through
        // the button wrapper or key_down.
        if (composing()) return;
        control_.commit();
        show_value();
    }
    void close() {
        // The drag must end before the control closes: the pointer handler returns early on a
        // closed control, so a later button release would not free the captured pointer.
        end_drag();
        control_.close();
        refresh();
    }
    void end_drag() {
        // Without a drag there is no capture to give back, which lets close call this
        // unconditionally.
        if (!dragging_) return;
        dragging_ = false;
        if (window_) window_->release_pointer();
    }

    void set_value(float value) {
        if (composing()) return;
        wheel_remainder_ = 0;
        control_.set_value(value);
        show_value();
    }
    // Turns a window x into a fraction of the track. With the track at 50 and 200 wide, x 150
    // gives 0.5, and a drag to x 270 hands on 1.1. The width floor of 1 avoids dividing by zero on
    // a collapsed track.
    void set_value_at_pointer(float x) {
        if (!geometry_.known || composing()) return;
        wheel_remainder_ = 0;
        control_.set_value_at_slider((x - geometry_.x) / std::max(geometry_.width, 1.0f));
        show_value();
    }
    // Unlike the setters, this keeps the wheel remainder: wheel has already taken out the whole
    // notches, and clearing it here would lose the fraction that is meant to carry over.
    void step(int steps) {
        if (composing()) return;
        control_.step(steps, hooks_.stepper ? hooks_.stepper : editor_stepper);
        show_value();
    }

    // Whole notches step the value; the fraction of a smooth wheel waits for the next turn.
    void wheel(const ui::ScrollWheelEvent& e) {
        if (control_.closed() || composing()) return;
        // Some platforms report a wheel turned with Shift held as horizontal movement, so x is
        // used when Shift is down and y is zero.
        const bool sideways = e.modifiers.shift && e.delta.y == 0;
        const float delta = sideways ? e.delta.x : e.delta.y;
        wheel_remainder_ += e.in_pixels ? delta / kWheelPixelsPerNotch : delta;
        // Truncation goes toward zero, so both directions behave alike. Two turns of 0.75 add up
        // to 1.5, giving one step and a remainder of 0.5; two of -0.75 give one step back and
        // -0.5.
        const auto steps = static_cast<int>(std::trunc(wheel_remainder_));
        wheel_remainder_ -= static_cast<float>(steps);
        if (steps != 0) step(steps);
    }

    void key_down(const ui::KeyDownEvent& key, ui::EventContext& context) {
        // The event is left to travel on, since during composition Enter and Escape belong to the
        // text input and must not commit or close the popup.
        if (composing()) return;
        // A held Enter or Escape acts once. This stands before the closed test so that repeats
        // arriving after the popup has closed are swallowed too, rather than reaching whatever
        // handles keys behind it.
        if (key.is_repeat && (key.key == "enter" || key.key == "escape")) {
            context.stop_propagation();
            return;
        }
        if (control_.closed()) return;
        const auto& name = key.key;
        // Arrows, Home and End change the value only when the control itself has focus, as after a
        // click on the slider. With the value field focused they fall through to the plain return,
        // leaving them for moving the caret.
        const bool own_focus = focus_.is_focused(context.window());
        const auto& spec = control_.spec();
        if (name == "escape")
            close();
        else if (name == "enter")
            commit();
        else if (own_focus && (name == "left" || name == "down"))
            step(-1);
        else if (own_focus && (name == "right" || name == "up"))
            step(1);
        else if (own_focus && (name == "home" || name == "end"))
            set_value(name == "home" ? spec.min : spec.max);
        else
            return;
        // Reached only for keys acted on above; the rest keep propagating.
        context.stop_propagation();
    }

    std::string header_text() const {
        if (control_.four_corner_page()) {
            // The dereference relies on the four-corner page being open only when corner data was
            // supplied. A count of zero means the radii apply to the next shape drawn.
            const auto n = control_.corners()->rectangles;
            if (n == 0) return std::string(pick_ui_text("矩形圆角 · 下一笔", "Rectangle corners · next shape"));
            return settings::ui_language_is_english() ? "Rectangle corners · " + std::to_string(n) + " objects"
                                                      : "矩形圆角 · 适用 " + std::to_string(n) + " 个";
        }
        // Counts show only for two or more selected objects: 3 applicable out of 5 reads "applies
        // to 3/5". The summary dates from the opening, so the mixed mark does not follow the
        // pending value.
        if (const auto& radius = radius_summary(); radius && radius->selected >= 2) {
            const auto counts = std::to_string(radius->applicable) + "/" + std::to_string(radius->selected);
            auto text = settings::ui_language_is_english() ? "Radius · applies to " + counts : "圆角 · 适用 " + counts;
            if (radius->mixed) text += pick_ui_text(" · 混合", " · mixed");
            return text;
        }
        return control_.spec().label;
    }
    const std::optional<RadiusSummary>& radius_summary() const { return opening_radius_; }

    ui::Element header(ui::Window& window, const theme::ThemePalette& palette) {
        // Stored on every render because refresh and end_drag run from input callbacks that are
        // not handed a window.
        window_ = &window;
        auto value_box = ui::div().w(ui::Length::px(72)).child(field_->render(window, "parameter-value-field", palette, toolbar::TextFieldBox::Compact));
        return ui::div()
            .flex_row()
            .items(ui::Align::center)
            .justify(ui::Justify::space_between)
            .gap(8)
            .min_h(ui::Length::px(26))
            .child(ui::text(header_text()).font_weight(ui::FontWeight::semibold).no_wrap())
            .child(anchored(std::move(value_box), "parameter-value", registry()));
    }

    ui::Element slider(const theme::ThemePalette& palette) {
        const std::weak_ptr<ControlView> weak = weak_from_this();
        // Computed at render time and captured by value, so the paint shows the value this element
        // was built for.
        const double fraction = slider_fraction(control_.spec(), control_.current_value());
        const auto registry = hooks_.registry;
        // The closure runs later, at paint time, so it holds copies of the palette and registry
        // and a weak reference to the view.
        auto canvas = ui::canvas([weak, fraction, palette, registry](const ui::Bounds& b, ui::Painter& painter) {
            const float c = b.origin.y + b.size.height / 2;
            const ui::Corners track_radii = ui::Corners::all(2);
            painter.paint_quad({{b.origin.x, c - 2}, {b.size.width, 4}}, ui::rgb(palette.control_hover), track_radii);
            // The accent bar covers the track from its left end: a fraction of 0.25 on a 200 wide
            // track fills 50.
            painter.paint_quad({{b.origin.x, c - 2}, {static_cast<float>(b.size.width * fraction), 4}},
                               ui::rgb(palette.accent), track_radii);
            painter.paint_quad({{slider_thumb_left(b.origin.x, b.size.width, fraction), c - kSliderThumb / 2},
                                {kSliderThumb, kSliderThumb}},
                               ui::rgb(0xFFFFFF), ui::Corners::all(kSliderThumb / 2), ui::Edges::all(2),
                               ui::rgb(palette.accent));
            if (registry) {
                // A box without size has its centre at its origin, so these entries record the
                // exact end points of the track.
                toolbar::record_element_centre(*registry, "parameter-slider-start", {{b.origin.x, c}, {}});
                toolbar::record_element_centre(*registry, "parameter-slider-end", {{b.right(), c}, {}});
            }
            // Saved on each paint so that pointer handling follows the track when the popup moves
            // or changes width.
            if (const auto self = weak.lock()) self->geometry_ = {true, b.origin.x, b.size.width};
        });
        // One handler serves press, move and release, told apart by the event's type. The dragging
        // flag links them, so moves and releases without a preceding press on the slider leave the
        // value alone.
        const auto pointer = [weak](const ui::InputEvent& e, ui::EventContext& context) {
            const auto self = weak.lock();
            if (!self || self->control_.closed()) return;
            context.stop_propagation();
            if (const auto* down = std::get_if<ui::MouseDownEvent>(&e)) {
                if (down->button != ui::MouseButton::left || self->composing()) return;
                // Focus leaves the value field for the control, which makes the arrow, Home and
                // End keys adjust the slider.
                context.window().focus(self->focus_);
                self->dragging_ = true;
                // With the pointer captured, the drag goes on when it leaves the narrow slider
                // strip.
                context.window().capture_pointer("parameter-slider");
                self->set_value_at_pointer(down->position.x);
            } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&e)) {
                if (!self->dragging_) return;
                // The left button was let go without a release event arriving here; the drag ends
                // and the last value stays.
                if (move->pressed_button != ui::MouseButton::left) {
                    self->end_drag();
                    return;
                }
                self->set_value_at_pointer(move->position.x);
            } else if (const auto* up = std::get_if<ui::MouseUpEvent>(&e); up && self->dragging_) {
                // The release position is applied first, so the final value matches where the
                // pointer was let go even if no move event reported it.
                self->set_value_at_pointer(up->position.x);
                self->end_drag();
            }
        };
        auto element = std::move(canvas)
                           .id_as("parameter-slider")
                           .w(ui::Length::full())
                           .h(ui::Length::px(kSliderHeight))
                           .cursor(ui::CursorKind::pointing_hand)
                           .on(ui::EventType::mouse_down, pointer)
                           .on(ui::EventType::mouse_move, pointer)
                           .on(ui::EventType::mouse_up, pointer);
        return anchored(std::move(element), "parameter-slider", hooks_.registry);
    }

    ui::Element presets(const theme::ThemePalette& palette) {
        const std::weak_ptr<ControlView> weak = weak_from_this();
        auto row = ui::div().flex_row().gap(4);
        for (const auto& preset : parameter_presets(control_.spec())) {
            // Copied for the click closure, because the preset list is a temporary that is gone
            // after the loop.
            const float value = preset.value;
            auto chip = toolbar::preset_chip(preset.id, preset.text, control_.preset_highlighted(value), true, palette)
                            .on_click(click_runs([weak, value] {
                                const auto self = weak.lock();
                                if (!self || self->composing() || self->control_.closed()) return;
                                self->wheel_remainder_ = 0;
                                self->control_.choose_preset(value);
                                self->show_value();
                            }));
            row = ui::Element(std::move(row).child(anchored(std::move(chip), preset.id, registry())));
        }
        return row;
    }

    // Must be called only when corner data exists, as render ensures; the optional is dereferenced
    // without a test.
    ui::Element corner_row(const theme::ThemePalette& palette) {
        const std::weak_ptr<ControlView> weak = weak_from_this();
        const auto& corners = *control_.corners();
        const bool page = control_.four_corner_page();
        // The chip names what a click will do: "Link" while the four corners are edited apart,
        // "Separate" on the single-value page or when they are linked.
        const bool link_label = page && !corners.linked;
        auto link = toolbar::preset_chip("rectangle-radius-link",
                                         std::string(link_label ? pick_ui_text("四角联动", "Link")
                                                                : pick_ui_text("分离四角", "Separate")),
                                         false, true, palette)
                        .on_click(click_runs([weak] {
                            const auto self = weak.lock();
                            if (!self || self->composing()) return;
                            self->wheel_remainder_ = 0;
                            // Hands over the field's text first, so the toggle starts from what
                            // the user sees there.
                            self->control_.edit_text(self->field_->model().text());
                            self->control_.toggle_link();
                            self->show_value();
                        }));
        auto row = ui::div().flex_row().gap(4).child(anchored(std::move(link), "rectangle-radius-link", registry()));
        // Corner tabs make sense only while the corners are edited apart; otherwise the link chip
        // stands alone.
        if (!page || corners.linked) return row;
        for (std::uint8_t corner = 0; corner < 4; ++corner) {
            const auto& label = kCornerTabLabels[corner];
            auto tab = toolbar::preset_chip(kCornerTabIds[corner], std::string(pick_ui_text(label[0], label[1])),
                                            corners.selected == corner, true, palette)
                           .on_click(click_runs([weak, corner] {
                               const auto self = weak.lock();
                               if (!self || self->composing()) return;
                               self->wheel_remainder_ = 0;
                               // The control switches corner first; show_value then puts the text
                               // it now holds into the field.
                               self->control_.select_corner(corner);
                               self->show_value();
                           }));
            row = ui::Element(std::move(row).child(anchored(std::move(tab), kCornerTabIds[corner], registry())));
        }
        return row;
    }

    ParameterControl control_;
    ParameterViewHooks hooks_;
    std::optional<RadiusSummary> opening_radius_;
    std::shared_ptr<toolbar::TextField> field_;
    ui::FocusHandle focus_;
    // Not owned, and null until the first render.
    ui::Window* window_ = nullptr;
    SliderGeometry geometry_;
    // Signed part of a notch not yet turned into a step; below 1 in size between wheel events.
    float wheel_remainder_ = 0;
    bool dragging_ = false;
    bool focused_once_ = false;
};

}  // namespace

float slider_thumb_left(float x, float width, double fraction) {
    // The thumb travels the track's width less its own, so it stays inside: fraction 0 puts its
    // left edge at x, and fraction 1 puts its right edge at x + width.
    return x + static_cast<float>((width - kSliderThumb) * fraction);
}

ui::Element parameter_control_element(ui::Window& window, const ParameterOpening& opening,
                                      const ParameterViewHooks& hooks, const theme::ThemePalette& palette) {
    const std::string id(parameter_control_element_id(opening.spec));
    // A reference into the window's state, so assigning to it below is what keeps the view for the
    // next render.
    auto& view = window.element_state<std::shared_ptr<ControlView>>(id);
    // A live view keeps the opening and hooks it was created with, so differing arguments on later
    // renders have no effect on it. Once closed it is replaced, and the next opening starts from
    // fresh values.
    if (!view || view->closed()) view = ControlView::create(opening, hooks);
    return ui::div().id_as(id).w(ui::Length::full()).child(view->render(window, palette));
}

}  // namespace brivanta::parameter_control
