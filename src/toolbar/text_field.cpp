#include "toolbar/text_field.hpp"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "annotation/text/edit_boundary.hpp"
#include "text/qt_painter.hpp"
#include "ui/app.hpp"
#include "ui/painter.hpp"
#include "ui/text.hpp"

namespace brivanta::toolbar {

namespace {

struct BoxMeasures {
    float height, padding_x, padding_y, text_size, line_height;
};
constexpr BoxMeasures kStandardBox{36, 8, 4, 14, 26};
constexpr BoxMeasures kCompactBox{24, 4, 1, 12, 20};
constexpr float kCaretWidth = 1.5f;
// The caret keeps this much room from the right edge while the line scrolls.
constexpr float kCaretMargin = 3;

text::Font field_font(float size) {
    ui::TextStyle style;
    style.size = size;
    return text::Font(ui::font_of(style));
}

void fill(ui::Painter& painter, float x, float y, float width, float height, ui::Rgba colour) {
    painter.paint_quad({{x, y}, {width, height}}, colour);
}

}  // namespace

std::shared_ptr<TextField> TextField::create(TextFieldModel model, TextFieldOwner owner) {
    std::shared_ptr<TextField> field(new TextField(std::move(model), std::move(owner)));
    const std::weak_ptr<TextField> weak = field;
    field->input_ = std::make_shared<TextFieldInput>(
        field->model_,
        TextFieldInputHooks{[weak] {
                                const auto self = weak.lock();
                                return self && self->active();
                            },
                            [weak](std::size_t start, std::size_t end) -> std::optional<ui::Bounds> {
                                const auto self = weak.lock();
                                return self ? self->bounds_for_bytes(start, end) : std::nullopt;
                            },
                            [weak](ui::Point point) {
                                const auto self = weak.lock();
                                return self ? self->index_for_point(point) : std::size_t{0};
                            },
                            [weak] {
                                if (const auto self = weak.lock()) self->changed();
                            }});
    return field;
}

TextField::TextField(TextFieldModel model, TextFieldOwner owner)
    : model_(std::make_shared<TextFieldModel>(std::move(model))), owner_(std::move(owner)) {}

ui::Window* TextField::window() const { return app_ ? app_->window(window_) : nullptr; }

bool TextField::active() const {
    const auto* w = window();
    return w && w->is_active() && focused_in(*w);
}

bool TextField::group_composing() const {
    if (model_->composing()) return true;
    return std::ranges::any_of(tab_group_, [](const auto& weak) {
        const auto peer = weak.lock();
        return peer && peer->model_->composing();
    });
}

// Focus leaving the field or the window going inactive abandons an open composition.
void TextField::attach(ui::Window& window) {
    if (app_ == &window.app() && window_ == window.handle()) return;
    app_ = &window.app();
    window_ = window.handle();
    const std::weak_ptr<TextField> weak = weak_from_this();
    focus_subscription_ = window.on_focus_change(focus_, [weak](bool focused, ui::Window&) {
        if (const auto self = weak.lock(); self && !focused) self->abandon_composition();
    });
    activation_subscription_ = window.observe_activation([weak](bool active, ui::Window&) {
        if (const auto self = weak.lock(); self && !active) self->abandon_composition();
    });
}

void TextField::abandon_composition() {
    const bool was = model_->composing();
    model_->release();
    model_->abandon_composition();
    if (was) changed();
}

void TextField::offer_primary() const {
    if (const auto selection = model_->primary_selection(); selection && owner_.clipboard.set_primary)
        owner_.clipboard.set_primary(*selection);
}

void TextField::changed() {
    for (const auto event : model_->take_events())
        if (owner_.on_event) owner_.on_event(event);
    if (auto* w = window()) w->refresh();
}

void TextField::key_down(const ui::KeyDownEvent& key, ui::EventContext& context) {
    auto result = model_->key_down(key, owner_.clipboard);
    const auto& m = key.modifiers;
    // Without an input method, typed characters come with their key.
    if (result == KeyResult::NotHandled && !key.text.empty() && !m.control && !m.alt && !m.platform) {
        model_->insert_text(key.text);
        result = KeyResult::Handled;
    }
    if (result == KeyResult::NotHandled) return;
    context.stop_propagation();
    if (result == KeyResult::FocusNext || result == KeyResult::FocusPrevious)
        if (context.window().is_active() && focused_in(context.window()))
            focus_peer(result == KeyResult::FocusPrevious, context.window());
    changed();
}

// The next (or previous) enabled field of the tab group, cyclically; nothing while one composes.
void TextField::focus_peer(bool backwards, ui::Window& window) {
    if (group_composing()) return;
    const auto n = tab_group_.size();
    std::size_t own = n;
    for (std::size_t i = 0; i < n; ++i)
        if (tab_group_[i].lock().get() == this) own = i;
    if (own == n) return;
    for (std::size_t step = 1; step < n; ++step) {
        const auto at = backwards ? (own + n - step) % n : (own + step) % n;
        const auto peer = tab_group_[at].lock();
        if (peer && peer.get() != this && peer->model_->enabled()) {
            window.focus(peer->focus_);
            return;
        }
    }
}

void TextField::mouse_down(const ui::MouseDownEvent& down, ui::EventContext& context, const std::string& id) {
    if (down.button != ui::MouseButton::left) return;
    context.stop_propagation();
    if (!model_->enabled() || group_composing()) return;
    auto& window = context.window();
    window.focus(focus_);
    model_->press_at(index_for_point(down.position), down.modifiers.shift);
    window.capture_pointer(id);
    window.refresh();
}

std::size_t TextField::index_for_point(ui::Point point) const {
    if (!painted_ || model_->text().empty() || painted_->shown != model_->shown_text()) return 0;
    const auto index = painted_->line.index_for_x(point.x - painted_->bounds.origin.x + scroll_);
    return annotation::previous_text_boundary(model_->text(), std::min(index, model_->text().size()));
}

std::optional<ui::Bounds> TextField::bounds_for_bytes(std::size_t start, std::size_t end) const {
    if (!painted_) return std::nullopt;
    const auto& line = painted_->line;
    const auto& b = painted_->bounds;
    const float x0 = line.x_for_index(start), x1 = line.x_for_index(end);
    return ui::Bounds{{b.origin.x + x0 - scroll_, b.origin.y}, {std::max(x1 - x0, 1.0f), b.size.height}};
}

// The blink restarts whenever the caret, the text or the composition moves; it runs only while
// the field is focused in an active window.
void TextField::update_blink(ui::Window& window, bool focused) {
    if (!focused || !window.is_active() || !model_->enabled()) {
        blink_.reset();
        blink_task_.cancel();
        caret_visible_ = true;
        return;
    }
    const BlinkKey key{model_->selection_start(), model_->selection_end(), model_->text().size(), model_->composing(),
                       model_->marked()};
    if (blink_ == key) return;
    blink_ = key;
    caret_visible_ = true;
    const std::weak_ptr<TextField> weak = weak_from_this();
    blink_task_ = ui::timer_repeat(kCaretBlinkMs, [weak] {
        const auto self = weak.lock();
        if (!self) return;
        if (!self->active() || !self->blink_) {
            self->blink_task_.cancel();
            return;
        }
        self->caret_visible_ = !self->caret_visible_;
        if (auto* w = self->window()) w->refresh();
    });
}

ui::Element TextField::render(ui::Window& window, std::string id, const theme::ThemePalette& palette,
                              TextFieldBox box_kind) {
    const auto& m = box_kind == TextFieldBox::Compact ? kCompactBox : kStandardBox;
    attach(window);
    const bool focused = focused_in(window);
    update_blink(window, focused);
    const bool accent_border = focused && model_->enabled();
    const std::weak_ptr<TextField> weak = weak_from_this();
    auto line = ui::canvas([weak, palette, focused, size = m.text_size](const ui::Bounds& bounds, ui::Painter& painter) {
                    if (const auto self = weak.lock()) self->paint(bounds, painter, palette, focused, size);
                })
                    .w(ui::Length::full())
                    .h(ui::Length::px(m.line_height));
    auto box = ui::div()
                   .id_as(id)
                   .w(ui::Length::full())
                   .h(ui::Length::px(m.height))
                   .padding(ui::Edges::xy(m.padding_x, m.padding_y))
                   .items(ui::Align::center)
                   .rounded(ui::Corners::all(6))
                   .border(ui::Edges::all(1))
                   .border_color(ui::rgb(accent_border ? palette.accent : palette.border))
                   .bg(ui::rgb(palette.surface))
                   .overflow_hidden()
                   .cursor(model_->enabled() ? ui::CursorKind::ibeam : ui::CursorKind::arrow)
                   .track_focus(focus_)
                   .on(ui::EventType::key_down,
                       [weak](const ui::InputEvent& e, ui::EventContext& context) {
                           if (const auto self = weak.lock()) self->key_down(std::get<ui::KeyDownEvent>(e), context);
                       })
                   .on(ui::EventType::mouse_down,
                       [weak, id](const ui::InputEvent& e, ui::EventContext& context) {
                           if (const auto self = weak.lock()) self->mouse_down(std::get<ui::MouseDownEvent>(e), context, id);
                       })
                   .on(ui::EventType::mouse_move,
                       [weak](const ui::InputEvent& e, ui::EventContext& context) {
                           const auto self = weak.lock();
                           if (!self || !self->model_->dragging()) return;
                           self->model_->drag_to(self->index_for_point(std::get<ui::MouseMoveEvent>(e).position));
                           context.window().refresh();
                       })
                   .child(std::move(line));
    const auto release = [weak](const ui::InputEvent&, ui::EventContext&) {
        const auto self = weak.lock();
        if (!self || !self->model_->dragging()) return;
        self->model_->release();
        self->offer_primary();
    };
    box = ui::Element(std::move(box).on(ui::EventType::mouse_up, release).on(ui::EventType::mouse_up_outside, release));
    if (focused) box = ui::Element(std::move(box).input_handler(input_));
    return box;
}

// One shaped line scrolled so the caret stays in view, the selection under it, the composition
// underlined and the caret over it.
void TextField::paint(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette,
                      bool focused, float text_size) {
    const auto& model = *model_;
    const bool empty = model.text().empty();
    const std::string shown = empty ? std::string(model.placeholder()) : model.shown_text();
    const auto font = field_font(text_size);
    const auto line = text::shape_line(shown, font);
    const auto x_of = [&](std::size_t byte) { return empty ? 0.0f : line.x_for_index(byte); };
    const float caret_x = x_of(model.head());
    const float width = std::max(bounds.size.width, 1.0f);
    float s = scroll_;
    if (caret_x < s) s = caret_x;
    if (caret_x > s + width - kCaretMargin) s = caret_x - width + kCaretMargin;
    s = std::max(s, 0.0f);
    s = std::min(s, std::max(line.width() - width + kCaretMargin, 0.0f));
    scroll_ = s;
    painted_ = Painted{line, shown, bounds};

    const float left = bounds.origin.x - s;
    const float top = bounds.origin.y;
    const float height = bounds.size.height;
    painter.with_clip(bounds, {}, [&] {
        if (focused && model.selection_start() < model.selection_end() && !empty) {
            const float a = x_of(model.selection_start()), b = x_of(model.selection_end());
            fill(painter, left + a, top, b - a, height, kTextSelectionColour);
        }
        auto& qp = painter.qpainter();
        const auto colour = ui::rgb(empty ? palette.text_muted : palette.text_primary);
        qp.setPen(QColor(colour.r, colour.g, colour.b, colour.a));
        text::text_painter(qp).draw_line(line, {left, top + (height - line.height()) / 2});
        if (model.composing()) {
            const auto [ma, mb] = model.marked();
            const float a = x_of(ma), b = x_of(mb);
            fill(painter, left + a, top + (height + line.height()) / 2 - 1, b - a, 1, colour);
        }
        if (focused && model.selection_start() == model.selection_end() && caret_visible_)
            fill(painter, left + caret_x, top, kCaretWidth, height, ui::rgb(palette.accent));
    });
}

}  // namespace brivanta::toolbar
