/*
 * Lays out a retry candidate's text, paints it and selects in it with the pointer. Building the
 * element breaks the text into visual lines, and painting it records those lines with the bounds
 * and scroll as the candidate's layout, which is needed to turn a point into a byte index. Work
 * that depends on a finished paint is queued for the next frame. Queued steps and event handlers
 * hold a weak view and the candidate's token and look the candidate up again, so one meant for a
 * replaced candidate does nothing.
 */
#include "pin_window/pin_candidate_text.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "ocr/readonly_navigation.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_retry_intent.hpp"
#include "pin_window/pin_view.hpp"
#include "text/shaped_line.hpp"
#include "ui/text.hpp"
#include "ui/text_visual_lines.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::string_view kTextId = "pin-local-candidate-text";
constexpr float kFontSize = 12;
constexpr float kBorder = 1;

// Line breaking, line height and the shaping font all take this one style; if they differed, a
// click would land on another byte than the one painted there.
ui::TextStyle candidate_style() {
    ui::TextStyle style;
    style.size = kFontSize;
    return style;
}

// Null when the retry or candidate is gone or has been replaced. The result points into the
// retry's own state, so it is looked up afresh in each handler rather than kept.
PinRetryCandidate* candidate_of(PinView& view, const PinRetryToken& token) {
    auto* retry = view.ocr().panels().retry();
    if (!retry || !retry->candidate || retry->candidate->token != token) return nullptr;
    return &*retry->candidate;
}

// The byte index under a window point, on a grapheme boundary.
std::size_t index_at(const std::string& text, const PinCandidateLayout& layout, ui::Point point) {
    const auto& lines = *layout.lines;
    // The negated comparison also catches a NaN line height, which would otherwise reach the
    // division below.
    if (lines.lines.empty() || !(lines.line_height > 0)) return 0;
    // A pointer outside the field selects up to the nearest visible edge; text further away is
    // reached by the scrolling in candidate_after_layout.
    const auto clamped = ocr::clamp_point_into_rect(point.x, point.y, layout.bounds.origin.x, layout.bounds.origin.y,
                                                    layout.bounds.size.width, layout.bounds.size.height);
    const float y = clamped.y - layout.bounds.origin.y - kBorder + layout.scroll - lines.top;
    const auto row = static_cast<std::size_t>(std::clamp(std::floor(y / lines.line_height), 0.0F, static_cast<float>(lines.lines.size() - 1)));
    const auto& line = lines.lines[row];
    const std::string_view part = std::string_view(text).substr(line.start, line.end - line.start);
    const std::size_t at = line.start + text::shape_line(part, pin_candidate_font()).index_for_x(clamped.x - layout.bounds.origin.x - kBorder);
    return ocr::floor_grapheme_boundary(text, std::min(at, text.size()));
}

// A press, a drag step or the release at a window point.
void candidate_pointer(PinView& view, ui::Window& window, const PinRetryToken& token, ui::Point point, bool press, bool release) {
    if (!pin_local_retry_can_act(view, window, press)) return;
    auto* candidate = candidate_of(view, token);
    // A drag step or release needs the selecting flag set by an earlier press, and without a
    // layout no point can be mapped.
    if (!candidate || !candidate->layout || (!press && !candidate->selecting)) return;
    // The column and line remembered by the arrow keys describe the old caret, so a pointer action
    // drops them, along with an action still waiting.
    candidate->preferred_x.reset();
    candidate->remembered.reset();
    candidate->pending.reset();
    candidate->reveal = false;
    if (press) {
        candidate->pressed = true;
        candidate->press_time = std::chrono::steady_clock::now();
    }
    candidate->pointer = point;
    const std::size_t at = index_at(*candidate->text, *candidate->layout, point);
    if (press) {
        candidate->start = candidate->end = candidate->drag_anchor = at;
        candidate->reversed = false;
        candidate->selecting = true;
        // Later moves are honoured only while the text has focus, so the press takes it. Capturing
        // the pointer lets the drag go on outside the field.
        window.focus(view.ocr().panels().retry()->candidate_focus);
        window.capture_pointer(std::string(kTextId));
    } else {
        // The anchor stays put while the range turns around it: anchor 10 with the pointer at byte
        // 4 gives 4 to 10, reversed.
        candidate->start = std::min(candidate->drag_anchor, at);
        candidate->end = std::max(candidate->drag_anchor, at);
        candidate->reversed = at < candidate->drag_anchor;
    }
    if (release) {
        candidate->selecting = false;
        candidate->press_time.reset();
    }
    window.refresh();
}

// The frame after a paint that wanted it: brings the caret into view, or scrolls toward a pointer
// dragged beyond the field.
void candidate_after_layout(PinView& view, ui::Window& window, const PinRetryToken& token, const PinRetryToken& step) {
    auto* candidate = candidate_of(view, token);
    // The step was queued under its own token; if that has been cleared or replaced since, this
    // call is outdated and must not act.
    if (!candidate || candidate->after_layout != step) return;
    candidate->after_layout.reset();
    if (!pin_local_retry_can_act(view, window) || !pin_candidate_has_focus(view, window)) {
        reset_pin_candidate_pointer(view, token);
        return;
    }
    // The reveal flag and press time are still set, so the paint requested here queues another
    // step once it has recorded a layout.
    if (!candidate->layout) {
        window.refresh();
        return;
    }
    auto& layout = *candidate->layout;
    const auto& lines = *layout.lines;
    // The viewport's top and bottom inside the border, and the scroll as an offset that is zero or
    // negative, unlike layout.scroll, which grows downward.
    const double a = layout.bounds.origin.y + kBorder;
    const double b = layout.bounds.origin.y + layout.bounds.size.height - kBorder;
    const double c = -layout.scroll;
    std::optional<float> moved;
    bool again = false;
    // Showing the caret takes precedence over drag scrolling, and the flag is cleared so it
    // happens once per request.
    if (candidate->reveal) {
        candidate->reveal = false;
        const std::size_t caret = candidate->reversed ? candidate->start : candidate->end;
        const std::size_t row = find_caret_line(lines, caret, candidate->remembered);
        const double f = a + lines.top + static_cast<double>(row) * lines.line_height + c;
        moved = reveal_range_offset(a, b, c, layout.max_scroll, f, f + lines.line_height);
    } else if (candidate->press_time && candidate->selecting) {
        // One line height per frame at most toward a pointer beyond the viewport.
        const double y = candidate->pointer.y;
        const double lh = lines.line_height;
        const double delta = y < a ? std::min(a - y, lh) : y > b ? -std::min(y - b, lh) : 0;
        const double target = std::clamp(c + delta, -static_cast<double>(layout.max_scroll), 0.0);
        if (target != c) {
            moved = static_cast<float>(target);
            again = target > -layout.max_scroll && target < 0;
        }
    }
    if (moved) {
        layout.scroll = -*moved;
        window.set_scroll_offset(std::string(kTextId), layout.scroll);
        // The text moved under a still pointer: the drag's end follows it.
        if (candidate->selecting) {
            const std::size_t at = index_at(*candidate->text, layout, candidate->pointer);
            candidate->start = std::min(candidate->drag_anchor, at);
            candidate->end = std::max(candidate->drag_anchor, at);
            candidate->reversed = at < candidate->drag_anchor;
        }
        // Dropped last, because index_at above still needs it. Its bounds belong to the frame
        // before the scroll; the next paint records a new layout and, while the press lasts,
        // queues the next scroll step.
        candidate->layout.reset();
    }
    if (moved || again) window.refresh();
}

// The paint of the field: records its layout while it may act, and queues the steps it wants for
// the next frame; a field that is no longer current loses its press and its pending action.
void paint_candidate_text(PinView& view, ui::Window& window, const PinRetryToken& token, const std::shared_ptr<const std::string>& text,
                          const std::shared_ptr<const PinCandidateLines>& lines, const ui::Bounds& bounds) {
    auto* candidate = candidate_of(view, token);
    if (!candidate) return;
    // Compares the shared string itself, not its characters, so a paint closure built for another
    // string object does not count as current.
    const bool valid = pin_local_retry_can_act(view, window) && candidate->text == text;
    if (!valid) {
        candidate->layout.reset();
        candidate->press_time.reset();
        candidate->pending.reset();
        candidate->after_layout.reset();
        candidate->reveal = false;
        // The press is undone on the next frame rather than in the middle of this paint.
        if (candidate->pressed) {
            window.on_next_frame([weak = view.weak_from_this(), token](ui::Window&) {
                if (auto live = weak.lock()) reset_pin_candidate_pointer(*live, token);
            });
        }
        return;
    }
    // Ten lines of 16 make 160; a field 120 high shows 118 inside its borders, so the text can
    // scroll by 42.
    const float content = lines->top + static_cast<float>(lines->lines.size()) * lines->line_height;
    const float viewport = bounds.size.height - 2 * kBorder;
    candidate->layout = PinCandidateLayout{lines, bounds, window.scroll_offset(std::string(kTextId)), std::max(0.0F, content - viewport),
                                           window.scale_factor()};
    const std::weak_ptr<PinView> weak = view.weak_from_this();
    // One step at a time: after_layout stays set until the queued step runs or a reset clears it,
    // so repeated paints do not pile up steps.
    if ((candidate->press_time || candidate->reveal) && !candidate->after_layout) {
        candidate->after_layout = fresh_pin_retry_token();
        window.on_next_frame([weak, token, step = candidate->after_layout](ui::Window& w) {
            if (auto live = weak.lock()) candidate_after_layout(*live, w, token, step);
        });
    }
    // The flag keeps a second paint from queueing the same action again, and the action's token
    // goes along so that the callee can recognise it.
    if (candidate->pending && !candidate->pending->scheduled) {
        candidate->pending->scheduled = true;
        window.on_next_frame([weak, token, action = candidate->pending->token](ui::Window& w) {
            if (auto live = weak.lock()) run_pin_candidate_action(*live, w, token, action);
        });
    }
}

ui::Element line_element(std::string_view text, const PinCandidateLines::Line& line, const PinRetryCandidate& candidate, float height) {
    auto row = ui::div().flex_row().h(ui::Length::px(height));
    const auto piece = [&](std::size_t from, std::size_t to) { return ui::text(std::string(text.substr(from, to - from))).no_wrap(false); };
    // The selection is clipped to this row: bytes 5 to 12 on a row covering 8 to 20 highlight 8 to
    // 12, and the row is split into as many as three pieces around it.
    const auto highlight = ocr::candidate_selection_highlight(std::max(candidate.start, line.start), std::min(candidate.end, line.end));
    if (!highlight || candidate.end > text.size()) return std::move(row).child(piece(line.start, line.end));
    if (highlight->start > line.start) row = std::move(row).child(piece(line.start, highlight->start));
    // The colour is shifted up by 8 bits to make room for alpha in the low byte.
    row = std::move(row).child(ui::div().bg(ui::rgba((highlight->rgb << 8) | highlight->alpha)).child(piece(highlight->start, highlight->end)));
    if (highlight->end < line.end) row = std::move(row).child(piece(highlight->end, line.end));
    return row;
}

}  // namespace

PinRetryCandidate new_pin_candidate(PinView& view, ui::Window& window, std::string text, const ui::FocusHandle& focus) {
    PinRetryCandidate candidate;
    candidate.text = std::make_shared<const std::string>(std::move(text));
    candidate.token = fresh_pin_retry_token();
    // Losing focus ends a drag in progress. The captured token ties the callback to this
    // candidate, so it cannot disturb a successor that uses the same focus handle.
    candidate.blur = window.on_focus_change(focus, [weak = view.weak_from_this(), token = candidate.token](bool focused, ui::Window&) {
        auto live = weak.lock();
        if (live && !focused) reset_pin_candidate_pointer(*live, token);
    });
    return candidate;
}

// The caller must make sure that a retry with a candidate exists, since both are dereferenced
// without a test.
ui::Element pin_candidate_text_element(PinView& view, float width, const theme::ThemePalette& palette) {
    const auto& retry = *view.ocr().panels().retry();
    const auto& candidate = *retry.candidate;
    // Shared between the rows built below and the paint closure, so the recorded layout describes
    // exactly the lines that were drawn.
    const auto lines = std::make_shared<const PinCandidateLines>(layout_candidate_lines(*candidate.text, width - 2 * kBorder));
    const std::weak_ptr<PinView> weak = view.weak_from_this();
    const PinRetryToken token = candidate.token;
    const bool focused = view.window() && pin_candidate_has_focus(view, *view.window());
    auto field = ui::div()
                     .id_as(std::string(kTextId))
                     .track_focus(retry.candidate_focus)
                     .flex_col()
                     .w(ui::Length::full())
                     .max_h(ui::Length::px(120))
                     .overflow_y_scroll()
                     .cursor(ui::CursorKind::ibeam)
                     .font_size(kFontSize)
                     .line_height(lines->line_height)
                     .border(ui::Edges::all(kBorder))
                     .border_color(ui::rgb(focused ? palette.accent : palette.surface));
    for (const auto& line : lines->lines) field = std::move(field).child(line_element(*candidate.text, line, candidate, lines->line_height));
    return std::move(field)
        .on_paint([weak, token, text = candidate.text, lines](const ui::Bounds& bounds, ui::Window& w) {
            if (auto live = weak.lock()) paint_candidate_text(*live, w, token, text, lines, bounds);
        })
        .on(ui::EventType::mouse_down,
            [weak, token](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                auto live = weak.lock();
                if (!down || !live) return;
                // Stopped for every button, so a press on the text does not travel on to handlers
                // further out.
                cx.stop_propagation();
                if (down->button == ui::MouseButton::left) {
                    candidate_pointer(*live, cx.window(), token, down->position, true, false);
                } else if (const auto* c = candidate_of(*live, token); c && c->pressed) {
                    // Another button during a drag ends it.
                    reset_pin_candidate_pointer(*live, token);
                    cx.window().refresh();
                }
            })
        .on(ui::EventType::mouse_move,
            [weak, token](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto* move = std::get_if<ui::MouseMoveEvent>(&event);
                auto live = weak.lock();
                if (!move || !live) return;
                const auto* c = candidate_of(*live, token);
                if (!c || !c->selecting || !c->press_time) return;
                cx.stop_propagation();
                if (pin_local_retry_can_act(*live, cx.window()) && pin_candidate_has_focus(*live, cx.window())) {
                    if (c->layout) {
                        candidate_pointer(*live, cx.window(), token, move->position, false, false);
                    } else {
                        // Between a scroll and the next paint there is no layout to map the point
                        // with, so only the position is kept for the next step to use.
                        candidate_of(*live, token)->pointer = move->position;
                        cx.window().refresh();
                    }
                } else {
                    reset_pin_candidate_pointer(*live, token);
                }
            })
        .on(ui::EventType::mouse_up, [weak, token](const ui::InputEvent& event, ui::EventContext& cx) {
            const auto* up = std::get_if<ui::MouseUpEvent>(&event);
            auto live = weak.lock();
            if (!up || !live || up->button != ui::MouseButton::left) return;
            auto* c = candidate_of(*live, token);
            // A release counts only if the press began on this text; others pass through
            // untouched.
            if (!c || !c->pressed) return;
            cx.stop_propagation();
            // Without a layout the selection stays where the last drag step left it; the reset
            // below ends the gesture in both cases.
            if (c->layout) candidate_pointer(*live, cx.window(), token, up->position, false, true);
            reset_pin_candidate_pointer(*live, token);
            cx.window().refresh();
        });
}

// Ends the gesture and whatever was queued for it, but keeps the selected range and the layout, so
// the highlight stays on screen.
void reset_pin_candidate_pointer(PinView& view, const PinRetryToken& token) {
    auto* candidate = candidate_of(view, token);
    if (!candidate) return;
    candidate->selecting = false;
    candidate->preferred_x.reset();
    candidate->press_time.reset();
    candidate->pressed = false;
    candidate->after_layout.reset();
    candidate->reveal = false;
    candidate->remembered.reset();
    candidate->pending.reset();
}

// Goes further than the pointer reset: it also clears the retry's intent and the layout, so points
// cannot be mapped until the field has painted again.
void reset_pin_candidate_view(PinView& view, ui::Window& window) {
    auto* retry = view.ocr().panels().retry();
    if (!retry) return;
    clear_pin_retry_intent(*retry);
    if (auto* candidate = retry->candidate ? &*retry->candidate : nullptr) {
        candidate->selecting = false;
        candidate->preferred_x.reset();
        candidate->layout.reset();
        candidate->after_layout.reset();
        candidate->remembered.reset();
        candidate->pending.reset();
        candidate->press_time.reset();
        candidate->reveal = false;
        // While the pointer is still captured the press is remembered, so that the later release
        // is still consumed by this field.
        candidate->pressed = candidate->pressed && window.pointer_captured();
    }
    window.refresh();
}

text::Font pin_candidate_font() { return text::Font(ui::font_of(candidate_style())); }

// An unusable line height gives no lines at all, a case that index_at and find_caret_line answer
// with 0. The width is raised to at least 1 for very narrow fields.
PinCandidateLines layout_candidate_lines(const std::string& text, float width) {
    PinCandidateLines lines;
    lines.line_height = ui::line_height_of(candidate_style());
    if (!std::isfinite(lines.line_height) || lines.line_height <= 0) return lines;
    for (const auto& line : ui::lay_out_visual_lines(text, candidate_style(), std::max(width, 1.0F)).lines)
        lines.lines.push_back({line.start, line.end});
    return lines;
}

// An offset can end one row and start the next. With rows 0 to 10 and 10 to 20, caret 10 gives the
// second row because the search runs backwards, unless the remembered line names the first for
// that same caret.
std::size_t find_caret_line(const PinCandidateLines& lines, std::size_t caret, const std::optional<PinRememberedLine>& remembered) {
    const auto contains = [&](std::size_t row) { return lines.lines[row].start <= caret && caret <= lines.lines[row].end; };
    if (lines.lines.empty()) return 0;
    if (remembered && remembered->line < lines.lines.size() && remembered->caret == caret && contains(remembered->line)) return remembered->line;
    for (std::size_t row = lines.lines.size(); row-- > 0;) {
        if (contains(row)) return row;
    }
    return 0;
}

// Expects finite values with a < b, −d ≤ c ≤ 0 and f ≤ g. Other input yields nothing, as does a
// range that needs no scrolling, so a returned value means the offset really changes.
std::optional<float> reveal_range_offset(double a, double b, double c, double d, double f, double g) {
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d) || c > 0 || c < -d || a >= b || d < 0 ||
        !std::isfinite(f) || !std::isfinite(g) || f > g) {
        return std::nullopt;
    }
    // The range in the text's own coordinates, where the viewport shows [−c, −c + (b − a)).
    const float offset = ui::line_reveal_offset(static_cast<float>(f - a - c), static_cast<float>(g - a - c),
                                                static_cast<float>(b - a), static_cast<float>(c), static_cast<float>(d));
    if (static_cast<double>(offset) == c) return std::nullopt;
    return offset;
}

}  // namespace brivanta::pin_window
