/*
 * Draws the custom-colour dialog and turns pointer, key and button input into calls on its model.
 * Painting the strip and the field records their bounds in the model, which later presses need to
 * turn a position into a colour. Drags and presets change the model first, and show_hex then
 * copies its text into the hex field; typing runs the other way, from field to model. OK and
 * Cancel leave through the two host events. The callbacks hold weak references, so elements that
 * outlive the picker do nothing.
 */
#include "toolbar/color_picker_view.hpp"

#include <array>
#include <string>

#include "settings/ui_language.hpp"
#include "toolbar/ui_kit.hpp"
#include "ui/painter.hpp"

namespace brivanta::toolbar {

namespace {

using settings::pick_ui_text;

// Seven stops bound six segments of 60 degrees, with red at both ends. Neighbouring stops differ
// in one channel only, so a linear gradient between them follows the hue exactly.
constexpr std::array<std::uint32_t, 7> kHueStops{0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};
// Paired by index with kColorPresets in render, so both arrays must keep the same length and
// order.
constexpr std::array<std::string_view, 10> kPresetIds{
    "custom-color-preset-0", "custom-color-preset-1", "custom-color-preset-2", "custom-color-preset-3",
    "custom-color-preset-4", "custom-color-preset-5", "custom-color-preset-6", "custom-color-preset-7",
    "custom-color-preset-8", "custom-color-preset-9"};
constexpr float kHueStripHeight = 12;
constexpr float kFieldHeight = 132;

core::RectF rect_of(const ui::Bounds& b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// A 16-pixel ring with a thin dark outline around the colour under it, bordered in white.
void paint_color_marker(ui::Painter& painter, float x, float y, std::uint32_t colour) {
    // The half-transparent ring goes down first; the coloured disc starts one pixel further in, so
    // the ring's one-pixel edge stays visible around the white border.
    painter.paint_quad({{x - 8, y - 8}, {16, 16}}, std::nullopt, ui::Corners::all(8), ui::Edges::all(1),
                       ui::rgba(0x00000080));
    painter.paint_quad({{x - 7, y - 7}, {14, 14}}, ui::rgb(colour), ui::Corners::all(7), ui::Edges::all(2),
                       ui::rgb(0xFFFFFF));
}

ui::Element colour_swatch(std::string_view id, std::uint32_t colour, const ThemePalette& palette) {
    return ui::div()
        .id_as(std::string(id))
        .size(44, 26)
        .rounded(ui::Corners::all(6))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border))
        .bg(ui::rgb(colour));
}

}  // namespace

std::shared_ptr<ColorPicker> ColorPicker::create(ColorTarget target, std::uint32_t colour, ColorPickerEvents events,
                                                 TextFieldClipboard clipboard) {
    // The picker must be owned by a shared pointer before the hex field is made, because the
    // field's callback needs a weak reference to it. A strong one would form a cycle, as the
    // picker owns the field and the field owns the callback.
    std::shared_ptr<ColorPicker> picker(new ColorPicker(target, colour & 0xFFFFFF, std::move(events)));
    const std::weak_ptr<ColorPicker> weak = picker;
    auto model = TextFieldModel::plain(picker->model_.hex_text(), "#RRGGBB");
    picker->hex_ = TextField::create(std::move(model), {std::move(clipboard), [weak](TextFieldEvent event) {
                                                            const auto self = weak.lock();
                                                            if (!self || self->model_.closed()) return;
                                                            // Events other than Submit reread the whole text.
                                                            // Nothing is written back to the field here, so a
                                                            // half-typed entry is not replaced under the user's
                                                            // cursor.
                                                            if (event == TextFieldEvent::Submit)
                                                                self->apply();
                                                            else
                                                                self->model_.edit_hex(self->hex_->model().text());
                                                        }});
    return picker;
}

ColorPicker::ColorPicker(ColorTarget target, std::uint32_t colour, ColorPickerEvents events)
    : model_(target, colour), events_(std::move(events)) {}

void ColorPicker::apply() {
    // During an input-method composition the text is not final yet, so nothing is handed over.
    // Applying does not close the model; taking the dialog down is left to the host.
    if (model_.closed() || hex_->model().composing()) return;
    if (const auto colour = model_.apply(); colour && events_.apply) events_.apply(model_.target(), *colour);
}

void ColorPicker::cancel() {
    if (model_.closed()) return;
    // The drag and the pointer capture end before the model closes, because the pointer handler
    // ignores a closed model and would not release the capture on mouse up. The closed check above
    // also keeps a second cancel from reporting again.
    model_.release();
    if (window_) window_->release_pointer();
    model_.cancel();
    if (events_.cancelled) events_.cancelled(model_.target());
}

void ColorPicker::show_hex() {
    hex_->model().set_text(model_.hex_text());
    // There is no window until the first render; afterwards the refresh lets the markers and
    // swatches follow the new colour.
    if (window_) window_->refresh();
}

// A press in the area starts its drag; moves while pressed continue it; the release ends it.
ui::Element ColorPicker::drag_area(ui::Element canvas, std::string_view id, ColorDrag area) {
    const std::weak_ptr<ColorPicker> weak = weak_from_this();
    // An owned copy, because the handlers outlive this call and a view might not.
    const std::string name(id);
    const auto pointer = [weak, area, name](const ui::InputEvent& e, ui::EventContext& context) {
        const auto self = weak.lock();
        if (!self || self->model_.closed()) return;
        // Runs before the button check, so presses of the other buttons on the area do not reach
        // the elements behind it either.
        context.stop_propagation();
        if (const auto* down = std::get_if<ui::MouseDownEvent>(&e)) {
            if (down->button != ui::MouseButton::left) return;
            context.window().focus(self->focus_);
            // With the pointer captured, moves outside the area still arrive here, and the model
            // clamps them to the edge.
            context.window().capture_pointer(name);
            self->model_.press(area, down->position.x, down->position.y);
        } else if (const auto* move = std::get_if<ui::MouseMoveEvent>(&e)) {
            // Plain hovering also sends moves; without a drag they must not change the colour.
            if (self->model_.drag() == ColorDrag::None) return;
            self->model_.drag_to(move->position.x, move->position.y);
        } else if (self->model_.drag() != ColorDrag::None) {
            self->model_.release();
            context.window().release_pointer();
            // A release leaves the colour as the last press or move set it, so the hex field needs
            // no update.
            return;
        } else {
            return;
        }
        self->show_hex();
    };
    return std::move(canvas)
        .id_as(name)
        .w(ui::Length::full())
        .cursor(ui::CursorKind::crosshair)
        .on(ui::EventType::mouse_down, pointer)
        .on(ui::EventType::mouse_move, pointer)
        .on(ui::EventType::mouse_up, pointer);
}

ui::Element ColorPicker::hue_strip() {
    const std::weak_ptr<ColorPicker> weak = weak_from_this();
    // The paint callback works on this copy, so the marker shows the colour as it was when the
    // element was built.
    const auto hsv = model_.hsv();
    auto canvas = ui::canvas([weak, hsv](const ui::Bounds& b, ui::Painter& painter) {
        // The strip's place in the window is known only when it is painted. Pointer positions are
        // measured against these bounds, so they are recorded on each paint.
        if (const auto self = weak.lock()) self->model_.set_hue_strip_bounds(rect_of(b));
        const float segment = b.size.width / 6;
        for (std::size_t i = 0; i < 6; ++i) {
            ui::Corners radii;
            // Only the outer ends are rounded; rounding the inner segments would leave notches in
            // the strip.
            if (i == 0) radii.top_left = radii.bottom_left = 6;
            if (i == 5) radii.top_right = radii.bottom_right = 6;
            painter.paint_linear_gradient({{b.origin.x + segment * static_cast<float>(i), b.origin.y}, {segment, b.size.height}},
                                          90, ui::rgb(kHueStops[i]), ui::rgb(kHueStops[i + 1]), radii);
        }
        // The inverse of the mapping in drag_to, with the same 359.9, so the marker sits under the
        // pointer. On a strip 240 wide, hue 120 lands at 80, the start of the third segment. The
        // marker shows the pure hue, whatever the saturation and value.
        paint_color_marker(painter, b.origin.x + hsv.h / 359.9f * b.size.width, b.origin.y + b.size.height / 2,
                           hsv_to_rgb(hsv.h, 1, 1));
    });
    return drag_area(std::move(canvas).h(ui::Length::px(kHueStripHeight)), "custom-color-hue", ColorDrag::HueStrip);
}

ui::Element ColorPicker::colour_field() {
    const std::weak_ptr<ColorPicker> weak = weak_from_this();
    const auto hsv = model_.hsv();
    const auto current = model_.current();
    auto canvas = ui::canvas([weak, hsv, current](const ui::Bounds& b, ui::Painter& painter) {
        if (const auto self = weak.lock()) self->model_.set_field_bounds(rect_of(b));
        const auto radii = ui::Corners::all(8);
        // Three layers build the field: the pure hue, white fading out to the right for
        // saturation, then black growing downwards for value. The black must come last, so that
        // the bottom edge is black at every saturation. For hue 0 with both at 0.5, white gives
        // (255, 128, 128) and black halves it to (128, 64, 64), the same as hsv_to_rgb.
        painter.paint_quad(b, ui::rgb(hsv_to_rgb(hsv.h, 1, 1)), radii);
        painter.paint_linear_gradient(b, 90, ui::rgb(0xFFFFFF), ui::rgba(0xFFFFFF00), radii);
        painter.paint_linear_gradient(b, 180, ui::rgba(0x00000000), ui::rgb(0x000000), radii);
        // Value grows upwards while y grows downwards, hence 1 - v, as in drag_to.
        paint_color_marker(painter, b.origin.x + hsv.s * b.size.width, b.origin.y + (1 - hsv.v) * b.size.height,
                           current);
    });
    return drag_area(std::move(canvas).h(ui::Length::px(kFieldHeight)), "custom-color-field", ColorDrag::Field);
}

ui::Element ColorPicker::render(ui::Window& window, const ThemePalette& palette, const SharedCentreRegistry& registry) {
    // Kept for show_hex and cancel, which are given no window; the pointer must stay valid as long
    // as either can run.
    window_ = &window;
    const std::weak_ptr<ColorPicker> weak = weak_from_this();
    // The annotation colour and both finish colours share the general title.
    const auto title = model_.target() == ColorTarget::TextOutline      ? pick_ui_text("描边颜色", "Outline color")
                       : model_.target() == ColorTarget::TextBackground ? pick_ui_text("底色颜色", "Background color")
                                                                        : pick_ui_text("自定义颜色", "Custom color");
    auto presets = ui::div().grid(5).gap(2);
    for (std::size_t i = 0; i < kColorPresets.size(); ++i) {
        const auto colour = kColorPresets[i];
        // A preset is marked only on an exact match with the working colour, so a change of one
        // step in one channel clears the mark.
        auto swatch = swatch_button(kPresetIds[i], colour, model_.current() == colour, palette)
                          .on_click(click_runs([weak, colour] {
                              const auto self = weak.lock();
                              if (!self || self->model_.closed()) return;
                              self->model_.pick_preset(colour);
                              self->show_hex();
                          }));
        presets = ui::Element(std::move(presets).child(anchored(std::move(swatch), kPresetIds[i], registry)));
    }
    const auto act = [weak](void (ColorPicker::*what)()) {
        return click_runs([weak, what] {
            // The locked pointer keeps the picker alive until the call returns, even if the host
            // drops its own reference inside an event.
            if (const auto self = weak.lock()) (self.get()->*what)();
        });
    };
    auto cancel = dialog_button("custom-color-cancel", std::string(pick_ui_text("取消", "Cancel")), false, palette)
                      .on_click(act(&ColorPicker::cancel));
    auto ok = dialog_button("custom-color-apply", std::string(pick_ui_text("确定", "OK")), true, palette)
                  .on_click(act(&ColorPicker::apply));
    return ui::div()
        .id_as("custom-color-picker")
        .flex_col()
        .gap(8)
        .w(ui::Length::full())
        .font_size(12)
        .text_color(ui::rgb(palette.text_primary))
        .track_focus(focus_)
        .on(ui::EventType::key_down,
            [weak](const ui::InputEvent& e, ui::EventContext& context) {
                const auto self = weak.lock();
                const auto& key = std::get<ui::KeyDownEvent>(e);
                const auto& m = key.modifiers;
                // Combinations with a modifier pass on to outer handlers, and during a composition
                // Enter and Escape are left to the input method.
                if (!self || m.control || m.alt || m.shift || m.platform || self->hex_->model().composing()) return;
                if (key.key != "enter" && key.key != "escape") return;
                // Only the two handled keys stop here; without this, Escape could also reach a
                // handler further out and act twice.
                context.stop_propagation();
                if (key.key == "enter")
                    self->apply();
                else
                    self->cancel();
            })
        .child(ui::div().h(ui::Length::px(26)).items(ui::Align::center).child(
            ui::text(std::string(title)).font_weight(ui::FontWeight::semibold).no_wrap()))
        .child(anchored(hue_strip(), "custom-color-hue", registry))
        .child(anchored(colour_field(), "custom-color-field", registry))
        .child(std::move(presets))
        .child(ui::div()
                   .flex_row()
                   .items(ui::Align::center)
                   .gap(6)
                   .child(anchored(colour_swatch("custom-color-initial", model_.initial(), palette),
                                   "custom-color-initial", registry))
                   .child(colour_swatch("custom-color-current", model_.current(), palette))
                   .child(ui::div().grow(1).child(hex_->render(window, "custom-color-hex", palette, TextFieldBox::Compact))))
        .child(message_line(std::string(pick_ui_text("Enter 确定 · Esc 返回", "Enter OK · Esc Back")), false, palette))
        .child(ui::div()
                   .flex_row()
                   .gap(6)
                   .child(anchored(std::move(cancel), "custom-color-cancel", registry))
                   .child(anchored(std::move(ok), "custom-color-apply", registry)));
}

}  // namespace brivanta::toolbar
