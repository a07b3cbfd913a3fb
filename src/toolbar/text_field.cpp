/*
 * Runs an editable text field, single-line or multi-line, on top of a model that holds text, caret
 * and composition. Rendering builds the box and its handlers; key, mouse and input-method calls
 * change the model, and changed() then passes its events to the owner and asks for a repaint.
 * Painting shapes the text, settles the scroll and stores the layout, which later turns mouse
 * points into byte offsets and offsets into boxes, so those lookups describe the last paint.
 * Handlers, timer and input hooks hold the field weakly, so they do not keep it alive.
 */
#include "toolbar/text_field.hpp"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "annotation/text/edit_boundary.hpp"
#include "text/qt_painter.hpp"
#include "ui/app.hpp"
#include "ui/painter.hpp"
#include "ui/text.hpp"

namespace brivanta::toolbar {

namespace {

TextFieldClipboard& shared_clipboard() {
    static TextFieldClipboard clipboard;
    return clipboard;
}

struct BoxMeasures {
    float height, padding_x, padding_y, text_size, line_height;
};
// The numbers belong together: 36 less 4 padding and 1 border at top and bottom leaves 26, the
// line height, and 24 less 1 and 1 at both ends leaves 20. In the multi-line box the line height
// is the distance between rows.
constexpr BoxMeasures kStandardBox{36, 8, 4, 14, 26};
constexpr BoxMeasures kCompactBox{24, 4, 1, 12, 20};
constexpr BoxMeasures kMultilineBox{150, 8, 4, 14, 22};
// A wheel line scrolls the multi-line field by this much.
constexpr float kWheelLinePixels = 44;
// A selected line break shows as a strip this wide after its line.
constexpr float kLineBreakStrip = 5;

// The lines of a text split at line feeds, each without its break (and a carriage return before
// it); a text ending in a line feed has an empty last line.
std::vector<std::pair<std::size_t, std::size_t>> split_lines(std::string_view text) {
    // For a, CR, LF, b, LF the ranges are 0 to 1, 3 to 4 and 5 to 5. The push after the loop gives
    // even an empty text one line, which paint_lines relies on when it shapes the caret's line.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        const std::size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
        lines.emplace_back(start, end);
        start = i + 1;
    }
    lines.emplace_back(start, text.size());
    return lines;
}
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
    // The input object needs a pointer to the finished field, so it is made after the field and
    // not in the constructor. Its hooks hold that pointer weakly because the field owns the input
    // object: a strong one would keep both alive for good.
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

// The window is looked up by handle on each call instead of being kept as a pointer, so callers
// must expect null, at the least before the first attach.
ui::Window* TextField::window() const { return app_ ? app_->window(window_) : nullptr; }

bool TextField::active() const {
    const auto* w = window();
    return w && w->is_active() && focused_in(*w);
}

bool TextField::group_composing() const {
    // The fields of a tab group count as one here: focus moves and presses are refused while any
    // of them composes, so a half-typed word is not cut off. Expired peers are skipped.
    if (model_->composing()) return true;
    return std::ranges::any_of(tab_group_, [](const auto& weak) {
        const auto peer = weak.lock();
        return peer && peer->model_->composing();
    });
}

// Focus leaving the field or the window going inactive abandons an open composition.
void TextField::attach(ui::Window& window) {
    // Rendering calls this each time, so the same window must return at once; for another window
    // the assignments below replace both subscriptions.
    if (app_ == &window.app() && window_ == window.handle()) return;
    app_ = &window.app();
    window_ = window.handle();
    const std::weak_ptr<TextField> weak = weak_from_this();
    focus_subscription_ = window.on_focus_change(focus_, [weak](bool focused, ui::Window&) {
        const auto self = weak.lock();
        if (!self) return;
        if (focused) {
            self->model_->report_focus(true);
            self->changed();
        } else {
            self->focus_lost();
        }
    });
    activation_subscription_ = window.observe_activation([weak](bool active, ui::Window& w) {
        const auto self = weak.lock();
        if (!self) return;
        if (!active) {
            self->focus_lost();
        } else if (self->focused_in(w)) {
            self->model_->report_focus(true);
            self->changed();
        }
    });
}

void TextField::focus_lost() {
    abandon_composition();
    model_->report_focus(false);
    changed();
}

void TextField::abandon_composition() {
    // Has to be read before the model gives the composition up. Without a composition there is no
    // changed() here, so a caller that needs one calls it itself, as focus_lost does.
    const bool was = model_->composing();
    model_->release();
    model_->abandon_composition();
    if (was) changed();
}

TextFieldClipboard set_shared_text_field_clipboard(TextFieldClipboard clipboard) {
    // Gives back the previous hooks so that a caller can put them in again later. Fields read the
    // shared set on each use, so a swap reaches existing fields too.
    return std::exchange(shared_clipboard(), std::move(clipboard));
}

TextFieldClipboard TextField::clipboard() const {
    // Each hook falls back on its own: an owner that sets only copy still gets paste and
    // set_primary from the shared set. Working on a copy leaves both sources as they were.
    TextFieldClipboard merged = owner_.clipboard;
    const TextFieldClipboard& shared = shared_clipboard();
    if (!merged.copy) merged.copy = shared.copy;
    if (!merged.paste) merged.paste = shared.paste;
    if (!merged.set_primary) merged.set_primary = shared.set_primary;
    return merged;
}

void TextField::offer_primary() const {
    const auto primary = clipboard().set_primary;
    if (const auto selection = model_->primary_selection(); selection && primary) primary(*selection);
}

void TextField::changed() {
    // Call this method after a change to the model, or its events are not passed on. The owner
    // hears first, then the controlled listener, and the repaint comes last.
    for (const auto event : model_->take_events())
        if (owner_.on_event) owner_.on_event(event);
    for (const auto& event : model_->take_controlled_events())
        if (controlled_listener_) controlled_listener_(event);
    if (auto* w = window()) w->refresh();
}

void TextField::key_down(const ui::KeyDownEvent& key, ui::EventContext& context) {
    // The model has first say, and typed text is inserted only when it declines the key. Shift is
    // not among the modifiers that block this, because it makes capitals.
    auto result = model_->key_down(key, clipboard());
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
        // Adding n before subtracting keeps the unsigned value from wrapping: with n 3, own 0 and
        // step 1, backwards gives 2. Steps stop at n - 1, so the search does not come back to the
        // field itself.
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
    // Must be read before focus() is called, or a first press would look like one into a focused
    // field and the select-all below would not run.
    const bool was_focused = focused_in(window);
    window.focus(focus_);
    // The first press into a controlled field takes its whole text, ready to be replaced.
    if (model_->kind() == TextFieldKind::Controlled && !was_focused && !down.modifiers.shift) {
        model_->select_range(0, model_->text().size());
        changed();
        // No press_at and no pointer capture here: a drag started now would replace the whole-text
        // selection at the first move.
        return;
    }
    model_->press_at(index_for_point(down.position), down.modifiers.shift);
    window.capture_pointer(id);
    window.refresh();
}

const TextField::PaintedLine* TextField::painted_line(std::size_t index) const {
    // Searched by index, not by position, as the list holds only the shaped lines and the caret's
    // line may stand out of order at its end.
    if (!painted_lines_) return nullptr;
    for (const auto& line : painted_lines_->lines)
        if (line.index == index) return &line;
    return nullptr;
}

// In the multi-line field a point that cannot be placed gives the present caret, so nothing moves;
// in the single-line field it gives 0.
std::size_t TextField::index_for_point(ui::Point point) const {
    if (!model_->single_line()) {
        if (!painted_lines_ || painted_lines_->count == 0) return model_->head();
        const auto& b = painted_lines_->bounds;
        // With 44 scrolled away, a point 30 below the top gives 74 / 22, so row 3. Points above or
        // below the text are clamped to the first or last line.
        const auto row = std::floor((point.y - b.origin.y + v_scroll_) / kMultilineBox.line_height);
        const auto index = static_cast<std::size_t>(
            std::clamp(row, 0.0f, static_cast<float>(painted_lines_->count - 1)));
        const auto* line = painted_line(index);
        if (!line) return model_->head();
        // Capped at the line's length so that a click right of the text stays before the line
        // break; the step after it snaps to a cluster boundary.
        const auto at = std::min(line->line.index_for_x(point.x - b.origin.x + scroll_), line->end - line->start);
        return annotation::previous_text_boundary(model_->text(), line->start + at);
    }
    // A layout whose shown text no longer matches the model would give offsets for other text, so
    // it is refused until the next paint.
    if (!painted_ || model_->text().empty() || painted_->shown != model_->shown_text()) return 0;
    const auto index = painted_->line.index_for_x(point.x - painted_->bounds.origin.x + scroll_);
    return annotation::previous_text_boundary(model_->text(), std::min(index, model_->text().size()));
}

std::optional<ui::Bounds> TextField::bounds_for_bytes(std::size_t start, std::size_t end) const {
    if (!model_->single_line()) {
        if (!painted_lines_) return std::nullopt;
        const auto& b = painted_lines_->bounds;
        for (const auto& line : painted_lines_->lines) {
            // Offsets on either end count as inside, so a caret at a line's end has a box. Lines
            // that were not shaped, and the offset between a carriage return and its line feed,
            // give nothing.
            if (start < line.start || start > line.end) continue;
            const float x0 = line.line.x_for_index(start - line.start);
            const float x1 = line.line.x_for_index(std::min(end, line.end) - line.start);
            const float row = static_cast<float>(line.index) * kMultilineBox.line_height;
            return ui::Bounds{{b.origin.x + x0 - scroll_, row + b.origin.y - v_scroll_},
                              {std::max(std::abs(x1 - x0), 1.0f), kMultilineBox.line_height}};
        }
        return std::nullopt;
    }
    if (!painted_) return std::nullopt;
    const auto& line = painted_->line;
    const auto& b = painted_->bounds;
    const float x0 = line.x_for_index(start), x1 = line.x_for_index(end);
    // An empty range, such as a bare caret, still gets a width of 1.
    return ui::Bounds{{b.origin.x + x0 - scroll_, b.origin.y}, {std::max(x1 - x0, 1.0f), b.size.height}};
}

// The blink restarts whenever the caret, the text or the composition moves; it runs only while
// the field is focused in an active window.
void TextField::update_blink(ui::Window& window, bool focused) {
    if (!focused || !window.is_active() || !model_->enabled()) {
        // Clearing the key makes the next focused render start a new timer; the caret is left
        // visible so that it does not come back in its hidden half.
        blink_.reset();
        blink_task_.cancel();
        caret_visible_ = true;
        return;
    }
    const BlinkKey key{model_->selection_start(), model_->selection_end(), model_->text().size(), model_->composing(),
                       model_->marked()};
    // Render calls this each time, and an equal key must leave the running timer alone, or
    // frequent repaints would keep restarting the blink.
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
    const bool multiline = !model_->single_line();
    const auto& m = multiline ? kMultilineBox : box_kind == TextFieldBox::Compact ? kCompactBox : kStandardBox;
    // Any move of the caret or change of the text brings the caret into view on the next paint.
    const std::pair caret{model_->head(), model_->text().size()};
    if (caret != caret_seen_) {
        caret_seen_ = caret;
        scroll_to_caret_ = true;
    }
    // Attaching comes before the blink update because the timer's callback reaches the window
    // through app_ and window_.
    attach(window);
    const bool focused = focused_in(window);
    update_blink(window, focused);
    const bool accent_border = focused && model_->enabled();
    const std::weak_ptr<TextField> weak = weak_from_this();
    // Painting happens after this function has built the element, so the palette, focus state and
    // text size are captured by value.
    auto line = ui::canvas([weak, palette, focused, size = m.text_size](const ui::Bounds& bounds, ui::Painter& painter) {
                    if (const auto self = weak.lock()) self->paint(bounds, painter, palette, focused, size);
                })
                    .w(ui::Length::full())
                    .h(multiline ? ui::Length::full() : ui::Length::px(m.line_height));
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
    // Shared by releases inside and outside the box, since a drag may end in either. The primary
    // selection is offered once the drag is over, not at each move.
    const auto release = [weak](const ui::InputEvent&, ui::EventContext&) {
        const auto self = weak.lock();
        if (!self || !self->model_->dragging()) return;
        self->model_->release();
        self->offer_primary();
    };
    box = ui::Element(std::move(box).on(ui::EventType::mouse_up, release).on(ui::EventType::mouse_up_outside, release));
    if (multiline)
        box = ui::Element(std::move(box).on(ui::EventType::scroll_wheel, [weak](const ui::InputEvent& e, ui::EventContext& context) {
            context.stop_propagation();
            if (const auto self = weak.lock()) self->wheel(std::get<ui::ScrollWheelEvent>(e));
        }));
    if (focused) box = ui::Element(std::move(box).input_handler(input_));
    return box;
}

// One shaped line scrolled so the caret stays in view, the selection under it, the composition
// underlined and the caret over it.
void TextField::wheel(const ui::ScrollWheelEvent& e) {
    // Line-based wheels move 44 per line, which is two rows of 22.
    const float dx = e.in_pixels ? e.delta.x : e.delta.x * kWheelLinePixels;
    const float dy = e.in_pixels ? e.delta.y : e.delta.y * kWheelLinePixels;
    if (e.modifiers.shift) {
        scroll_ = std::max(scroll_ - (dx != 0 ? dx : dy), 0.0f);
    } else {
        // Only the lower limit is applied here; paint_lines applies the upper one, as it knows the
        // number and widths of the lines.
        v_scroll_ = std::max(v_scroll_ - dy, 0.0f);
        scroll_ = std::max(scroll_ - dx, 0.0f);
    }
    // A pending jump to the caret would undo the wheel on the next paint.
    scroll_to_caret_ = false;
    if (auto* w = window()) w->refresh();
}

// The visible lines (and the caret's), scrolled to the caret after a change; selections per line
// with a strip for a selected line break.
void TextField::paint_lines(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette,
                            bool focused) {
    const auto& model = *model_;
    const auto& text = model.text();
    const float L = kMultilineBox.line_height;
    const float height = bounds.size.height, width = std::max(bounds.size.width, 1.0f);
    const auto lines = split_lines(text);
    const auto n = lines.size();
    const auto head = model.head();
    std::size_t caret_line = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (lines[i].first <= head) caret_line = i;
    const float c = static_cast<float>(caret_line);
    if (scroll_to_caret_) {
        if (c * L < v_scroll_) v_scroll_ = c * L;
        if ((c + 1) * L > v_scroll_ + height) v_scroll_ = (c + 1) * L - height;
    }
    // Needed apart from the caret, since deleting lines or wheeling too far can leave the scroll
    // past the end.
    v_scroll_ = std::clamp(v_scroll_, 0.0f, std::max(static_cast<float>(n) * L - height, 0.0f));
    const auto first = static_cast<std::size_t>(std::floor(v_scroll_ / L));
    const auto last = std::min(n, static_cast<std::size_t>(std::ceil((height + v_scroll_) / L)));
    const auto font = field_font(kMultilineBox.text_size);
    PaintedLines painted{{}, n, bounds};
    const auto shape = [&](std::size_t i) {
        const auto [s, e] = lines[i];
        painted.lines.push_back({text::shape_line(std::string_view(text).substr(s, e - s), font), i, s, e});
    };
    for (std::size_t i = first; i < last; ++i) shape(i);
    // The caret's line is shaped even when scrolled out of sight, so that bounds_for_bytes can
    // still give the input method a box for it.
    if (caret_line < first || caret_line >= last) shape(caret_line);
    float widest = 0;
    // Widths are known for shaped lines only, so the sideways limit follows what is in view and
    // can change while scrolling down.
    for (const auto& line : painted.lines) widest = std::max(widest, line.line.width());
    if (scroll_to_caret_) {
        for (const auto& line : painted.lines) {
            if (line.index != caret_line) continue;
            const float x = line.line.x_for_index(head - line.start);
            if (x < scroll_) scroll_ = x;
            if (x > scroll_ + width - kCaretMargin) scroll_ = x - width + kCaretMargin;
        }
    }
    scroll_ = std::clamp(scroll_, 0.0f, std::max(widest - width + kCaretMargin, 0.0f));

    const auto [sel_start, sel_end] = std::pair{model.selection_start(), model.selection_end()};
    const auto colour = ui::rgb(palette.text_primary);
    painter.with_clip(bounds, {}, [&] {
        auto& qp = painter.qpainter();
        for (const auto& line : painted.lines) {
            const float top = bounds.origin.y + static_cast<float>(line.index) * L - v_scroll_;
            const float left = bounds.origin.x - scroll_;
            // The start of the next line, not the end of this one, so a selection that holds only
            // the line break still counts as touching this line.
            const auto next_start = line.index + 1 < n ? lines[line.index + 1].first : text.size();
            if (focused && sel_start < sel_end && sel_start < next_start && sel_end > line.start) {
                const auto len = line.end - line.start;
                float x1 = line.line.x_for_index(std::min(len, sel_start > line.start ? sel_start - line.start : 0));
                float x2 = line.line.x_for_index(std::min(len, sel_end - line.start));
                // On an empty line inside a selection x2 becomes 0 + 5, so the strip is what shows
                // that the line is selected.
                if (sel_end > line.end) x2 = std::max(x2, line.line.width()) + kLineBreakStrip;
                fill(painter, left + std::min(x1, x2), top, std::max(std::abs(x2 - x1), 1.0f), L, kTextSelectionColour);
            }
            qp.setPen(QColor(colour.r, colour.g, colour.b, colour.a));
            text::text_painter(qp).draw_line(line.line, {left, top + (L - line.line.height()) / 2});
            if (focused && sel_start == sel_end && caret_visible_ && line.index == caret_line)
                fill(painter, left + line.line.x_for_index(head - line.start), top, kCaretWidth, L,
                     ui::rgb(palette.accent));
        }
        if (text.empty() && !model.placeholder().empty()) {
            const auto placeholder = text::shape_line(model.placeholder(), font);
            const auto muted = ui::rgb(palette.text_muted);
            qp.setPen(QColor(muted.r, muted.g, muted.b, muted.a));
            text::text_painter(qp).draw_line(placeholder, {bounds.origin.x, bounds.origin.y + (L - placeholder.height()) / 2});
        }
    });
    painted_lines_ = std::move(painted);
    scroll_to_caret_ = false;
}

void TextField::paint(const ui::Bounds& bounds, ui::Painter& painter, const theme::ThemePalette& palette,
                      bool focused, float text_size) {
    if (!model_->single_line()) {
        paint_lines(bounds, painter, palette, focused);
        return;
    }
    const auto& model = *model_;
    const bool empty = model.text().empty();
    const std::string shown = empty ? std::string(model.placeholder()) : model.shown_text();
    const auto font = field_font(text_size);
    const auto line = text::shape_line(shown, font);
    // Without text the line holds the placeholder, so each offset maps to 0 and the caret stands
    // before it rather than inside it.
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
        // Drawn last so that it lies over the text, and left out while a selection stands.
        if (focused && model.selection_start() == model.selection_end() && caret_visible_)
            fill(painter, left + caret_x, top, kCaretWidth, height, ui::rgb(palette.accent));
    });
}

}  // namespace brivanta::toolbar
