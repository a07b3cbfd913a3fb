/*
 * Turns pointer, wheel and vertical caret input into the selection and scroll offset of a line
 * retry's candidate text. Painting and input form a loop: record_candidate_layout stores the
 * painted geometry and may ask for a frame, and candidate_frame_tick uses that geometry to extend
 * the selection or scroll. Any scroll discards the layout, so hit testing waits for the next
 * paint. The handlers share the candidate's pointer state, in which at most one frame request is
 * open at a time.
 */
#include "capture_view/recognition/capture_ocr_candidate_input.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "ui/drag_autoscroll.hpp"
#include "ui/text_visual_lines.hpp"

namespace brivanta::capture_view {

namespace {

// One frame at 60 Hz: a paint asks for the next frame only when a step that long would scroll.
constexpr double kFrameSeconds = 1.0 / 60;

OcrLineRetry* session(CaptureView& view) {
    return view.recognised.ocr() && view.recognised.ocr()->retry ? &*view.recognised.ocr()->retry : nullptr;
}

// Compares addresses, so an event made for an earlier candidate finds nothing even if the texts
// are equal. A null request never matches.
bool names(const OcrLineRetry& retry, const void* request) {
    return retry.shown() && retry.candidate() && request && retry.candidate()->request.get() == request;
}

// The candidate `request` names, while the popup shows it.
LineCandidate* candidate_for(CaptureView& view, const void* request) {
    auto* retry = session(view);
    return retry && names(*retry, request) ? retry->candidate_input() : nullptr;
}
const LineCandidate* candidate_for(const CaptureView& view, const void* request) {
    const auto* ocr = view.recognised.ocr();
    return ocr && ocr->retry && names(*ocr->retry, request) ? &*ocr->retry->candidate() : nullptr;
}

// An unknown button state counts as released, so a drag ends instead of sticking.
bool primary_down(CaptureHost& host) {
    const auto buttons = host.pointer_buttons();
    return buttons && buttons->primary;
}

// The offset must lie between minus the overflow and 0. Content 300 high in bounds 100 high allows
// -200 to 0; content that fits allows only 0. The finite checks keep NaN out of the later hit
// tests.
bool scroll_state_valid(const CandidateLayout& l) {
    const float overflow = l.content_height - l.text_bounds.height;
    return std::isfinite(l.text_bounds.y) && std::isfinite(l.text_bounds.height) && std::isfinite(l.offset) &&
           std::isfinite(l.content_height) && l.text_bounds.height > 0 && std::max(overflow, 0.0F) >= -l.offset &&
           l.offset <= 0 && std::isfinite(l.scale) && l.scale > 0;
}

float overflow_of(const CandidateLayout& l) { return std::max(l.content_height - l.text_bounds.height, 0.0F); }

// The byte under a window point, the point first pulled into the text's bounds.
std::size_t byte_under(const CandidateLayout& l, core::PointF point, std::size_t text_size) {
    const auto at = ocr::clamp_point_into_rect(point.x, point.y, l.text_bounds.x, l.text_bounds.y, l.text_bounds.width, l.text_bounds.height);
    // The offset is zero or negative, so subtracting it adds the scrolled part back: with bounds
    // at y 50, offset -30 and a point at y 70, the content y is 50. The result is capped at the
    // text size so it can be stored as a selection end.
    return std::min(ui::byte_at_point(l.visual_lines, at.x - l.text_bounds.x, at.y - l.text_bounds.y - l.offset), text_size);
}

// Keeps start <= end and records the direction apart. Anchor 5 and byte 2 give 2 to 5 with
// reversed set, which puts the moving end at the start.
void extend_to(LineCandidate& c, std::size_t byte) {
    c.start = std::min(c.drag_anchor, byte);
    c.end = std::max(c.drag_anchor, byte);
    c.reversed = byte < c.drag_anchor;
}

// Does not touch `selecting`; both callers clear it themselves.
void stop_pointer(LineCandidate& c) {
    c.pointer.drag_clock.reset();
    c.pointer.frame_request = false;
    c.pointer.dragging = false;
    c.pointer.reveal_caret = false;
    c.pointer.reveal_after_drag = false;
}

// Moves the text to `offset` (0 … −overflow): the painted layout no longer holds.
void scroll_to(LineCandidate& c, float offset) {
    c.scroll = -offset;
    c.pointer.layout.reset();
    c.pointer.reveal_after_drag = c.pointer.drag_clock.has_value();
}

// The selection step shared by press, move and release.
bool select_at(CaptureView& view, LineCandidate& c, const CandidateLayout& layout, core::PointF point, bool starting,
               bool ending, CandidateClock::time_point now) {
    if (starting || c.selecting) {
        c.caret_memory.reset();
        const auto byte = byte_under(layout, point, c.candidate_text.size());
        if (starting) {
            c.start = c.end = c.drag_anchor = byte;
            c.reversed = false;
            c.selecting = true;
            session(view)->focus(true);
        } else {
            extend_to(c, byte);
        }
    }
    c.pointer.reveal_caret = false;
    c.pointer.dragging = !ending;
    c.pointer.drag_point = point;
    if (ending) {
        c.pointer.drag_clock.reset();
        c.pointer.frame_request = false;
        c.selecting = false;
    } else if (!c.pointer.drag_clock) {
        // Set only when no clock runs. Restarting it on each move would shorten the time
        // candidate_frame_tick measures, and scrolling would slow down while the pointer moves.
        c.pointer.drag_clock = now;
    }
    return true;
}

}  // namespace

std::optional<CandidateLayout> candidate_layout_snapshot(const CaptureView& view, const void* request,
                                                         const CandidateScreen& screen) {
    const auto* c = candidate_for(view, request);
    if (!c || !c->pointer.layout) return std::nullopt;
    const auto& l = *c->pointer.layout;
    if (!scroll_state_valid(l) || l.window_size != screen.window || l.scale != screen.scale) return std::nullopt;
    return l;
}

bool record_candidate_layout(CaptureView& view, const void* request, std::optional<CandidateLayout> layout,
                             CaptureHost& host) {
    auto* c = candidate_for(view, request);
    if (!c) return false;
    if (layout && !local_retry_can_act(view, host)) layout.reset();
    c->pointer.layout = std::move(layout);
    if (!c->pointer.layout) {
        // Nothing to step against: the drag's frames and reveals stop; a drag ends.
        c->pointer.frame_request = false;
        c->pointer.reveal_caret = false;
        c->pointer.reveal_after_drag = false;
        c->pointer.drag_clock.reset();
        return false;
    }
    const auto& l = *c->pointer.layout;
    // Kept apart from the layout because the wheel needs the limit after the layout has been
    // dropped.
    c->scroll_limit = overflow_of(l);
    bool wanted = c->pointer.reveal_caret || c->pointer.reveal_after_drag;
    // Tries a step of one frame without applying it. A pointer inside the text, or a text already
    // at its end, changes nothing, so a resting drag does not cause endless repaints.
    if (c->pointer.dragging) {
        wanted = wanted || ui::drag_autoscroll(l.text_bounds.y, l.text_bounds.y + l.text_bounds.height, l.offset, overflow_of(l),
                                               c->pointer.drag_point.y, kFrameSeconds)
                               .changed;
    }
    // One request at a time.
    if (!wanted || c->pointer.frame_request) return false;
    // Stays set until the tick or the end of the gesture clears it; meanwhile further paints
    // return false.
    c->pointer.frame_request = true;
    return true;
}

bool press_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                          CandidateClock::time_point now, CaptureHost& host) {
    if (!local_retry_allowed(view, host) || !host.holds_pointer_capture() || !primary_down(host)) return false;
    auto* c = candidate_for(view, request);
    const auto layout = candidate_layout_snapshot(view, request, screen);
    if (!c || !layout) return false;
    return select_at(view, *c, *layout, point, true, false, now);
}

bool drag_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                         CandidateClock::time_point now, CaptureHost& host) {
    auto* c = candidate_for(view, request);
    if (!c || !c->pointer.dragging) return false;
    const auto* retry = session(view);
    if (!local_retry_allowed(view, host) || !primary_down(host) || !host.holds_pointer_capture() || !retry->focused()) {
        // Still returns true, because the move belonged to the drag that it ends. The selection
        // made so far stays.
        end_candidate_drag(view, request);
        return true;
    }
    if (const auto layout = candidate_layout_snapshot(view, request, screen)) return select_at(view, *c, *layout, point, false, false, now);
    // Scrolled since the last paint: the point waits for the next layout.
    if (c->pointer.drag_clock) c->pointer.drag_point = point;
    // Makes the next paint ask for a frame, whose tick extends the selection to the point stored
    // above.
    c->pointer.reveal_after_drag = true;
    return true;
}

bool release_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                            CandidateClock::time_point now, CaptureHost& host) {
    auto* c = candidate_for(view, request);
    if (!c || !c->pointer.dragging) return false;
    // Without a usable layout the selection keeps its last extent; the drag ends either way.
    if (const auto layout = candidate_layout_snapshot(view, request, screen); layout && local_retry_can_act(view, host)) {
        select_at(view, *c, *layout, point, false, true, now);
    }
    end_candidate_drag(view, request);
    return true;
}

void end_candidate_drag(CaptureView& view, const void* request) {
    auto* c = candidate_for(view, request);
    if (!c) return;
    c->selecting = false;
    c->caret_memory.reset();
    stop_pointer(*c);
}

bool candidate_dragging(const CaptureView& view, const void* request) {
    const auto* c = candidate_for(view, request);
    return c && c->pointer.dragging;
}

bool candidate_frame_tick(CaptureView& view, const void* request, const CandidateScreen& screen,
                          CandidateClock::time_point now, CaptureHost& host) {
    auto* c = candidate_for(view, request);
    if (!c || !c->pointer.frame_request) return false;
    if (!local_retry_can_act(view, host) || !session(view)->focused()) {
        end_candidate_drag(view, request);
        return true;
    }
    // Cleared before the layout check so that the next paint can ask again. If the layout is
    // missing, the reveal flags are still set and cause that new request.
    c->pointer.frame_request = false;
    const auto layout = candidate_layout_snapshot(view, request, screen);
    if (!layout) return false;
    c->pointer.reveal_after_drag = false;
    const auto before = std::tuple(c->start, c->end, c->reversed);
    float offset = layout->offset;
    // A pending caret reveal takes precedence over a drag step, and the exchange makes it act
    // once.
    if (std::exchange(c->pointer.reveal_caret, false)) {
        const auto& line = layout->visual_lines.lines.at(ui::visual_line_of(layout->visual_lines, c->caret()));
        offset = ui::line_reveal_offset(line.top, line.top + line.height, layout->text_bounds.height, offset, overflow_of(*layout));
    } else if (c->pointer.dragging) {
        if (!primary_down(host) || !host.holds_pointer_capture()) {
            end_candidate_drag(view, request);
            return true;
        }
        // One drag step: the selection follows the held pointer, and the text scrolls by the time
        // since the last step.
        if (c->selecting) extend_to(*c, byte_under(*layout, c->pointer.drag_point, c->candidate_text.size()));
        // Scrolling follows elapsed time and not the number of frames: a tick 32 ms after the last
        // one steps by 0.032 s. With no clock the step is zero.
        const double elapsed =
            c->pointer.drag_clock ? std::chrono::duration<double>(now - *c->pointer.drag_clock).count() : 0.0;
        c->pointer.drag_clock = now;
        const auto& b = layout->text_bounds;
        offset = ui::drag_autoscroll(b.y, b.y + b.height, offset, overflow_of(*layout), c->pointer.drag_point.y, elapsed)
                     .offset;
    }
    const bool scrolled = offset != layout->offset;
    // Must come after the selection was extended, since the byte under the pointer was found in
    // the layout that this discards.
    if (scrolled) scroll_to(*c, offset);
    return scrolled || before != std::tuple(c->start, c->end, c->reversed);
}

// The layout is dropped even if the offset ends up unchanged, so a press waits for the next paint.
// A non-finite `dy` ends the gesture without scrolling.
bool candidate_text_wheel(CaptureView& view, const void* request, float dy) {
    auto* c = candidate_for(view, request);
    if (!c) return false;
    c->selecting = false;
    c->caret_memory.reset();
    stop_pointer(*c);
    c->pointer.layout.reset();
    // With scroll 40 and limit 200, a dy of 60 gives -20, clamped to 0, and a dy of -30 gives 70.
    if (std::isfinite(dy)) c->scroll = std::clamp(c->scroll - dy, 0.0F, c->scroll_limit);
    return true;
}

bool move_candidate_caret_vertically(CaptureView& view, bool down, bool extend) {
    auto* retry = session(view);
    auto* c = retry ? retry->candidate_input() : nullptr;
    if (!c || !c->pointer.layout) return false;
    const auto move = ui::move_caret_vertically(c->pointer.layout->visual_lines, c->caret(), down, c->caret_memory,
                                                c->candidate_text.size());
    // When extending, the end opposite the caret stays fixed. For 2 to 5 with the caret at 5, the
    // anchor is 2; moving up to byte 0 gives 0 to 2, now reversed. Without extending, the anchor
    // equals the new byte and the selection collapses.
    const std::size_t anchor = extend ? (c->reversed ? c->end : c->start) : move.byte;
    c->start = std::min(anchor, move.byte);
    c->end = std::max(anchor, move.byte);
    c->reversed = move.byte < anchor;
    // Carries the horizontal place to the next vertical move, so passing through a short line does
    // not lose it. Pointer and wheel input reset it.
    c->caret_memory = move.remembered_x;
    reveal_candidate_caret(*c);
    return true;
}

void reveal_candidate_caret(LineCandidate& candidate) {
    candidate.selecting = false;
    candidate.pointer.drag_clock.reset();
    candidate.pointer.dragging = false;
    // An older request is dropped so that the next paint can issue a new one for the reveal. The
    // caret memory is left alone, since vertical moves rely on it.
    candidate.pointer.frame_request = false;
    candidate.pointer.reveal_caret = true;
    candidate.pointer.reveal_after_drag = false;
}

}  // namespace brivanta::capture_view
