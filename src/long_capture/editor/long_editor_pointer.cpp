/*
 * Turns pointer and wheel input into view movement, band selection and edge trimming. A press runs
 * the hit test and starts one drag, whose state carries what later moves need; moves, wheel turns
 * and auto-scroll ticks all feed update_drag, and release ends the drag and applies a trim.
 * Selection and trim positions are held in image pixels and recomputed from the current origin, so
 * they stay right when the view scrolls under a still pointer. The returned outcome tells the
 * caller when to repaint and when to capture or release the pointer.
 */
#include "long_capture/editor/long_editor_view.hpp"

#include <algorithm>
#include <cmath>

// The long editor's pointer: the hit test, the drags that pan, select a band, move a band's edge,
// trim an image edge or scroll through the rail, the wheel and the auto-scroll at the canvas's ends.
namespace brivanta::long_capture {
namespace {

constexpr float kLinePixels = 48;  // a wheel line

}  // namespace

// Tests from most to least specific, so a band edge wins over an image edge, and both win over the
// image below them. The second value depends on the hit: for selection_edge 0 is the band's end
// and 1 its start, for edge_handle it is the ImageEdge, otherwise 0.
std::pair<LongEditorHit, std::uint8_t> LongEditor::hit_test(float x, float y) const {
    const auto inside = [x, y](const image::PixelRect& r) {
        return x >= static_cast<float>(r.x) && y >= static_cast<float>(r.y) && x < static_cast<float>(r.x + r.width) &&
               y < static_cast<float>(r.y + r.height);
    };
    if (inside(layout_.rail)) return {LongEditorHit::rail, 0};
    if (!inside(layout_.canvas)) return {LongEditorHit::outside, 0};
    // Grab distance on either side of an edge, in device pixels: 6 at scale 1, 12 at scale 2, and
    // never below 6.
    const float e = 6 * std::max(scale_, 1.0f);
    const float z = viewport_.zoom();
    const float left = viewport_.origin_x(), top = viewport_.origin_y();
    const float right = left + static_cast<float>(edit_.current.width) * z;
    const float bottom = top + static_cast<float>(edit_.current.height) * z;
    const bool h = edit_.current.horizontal;
    if (const auto& band = selection_.band()) {
        const float a = h ? x : y;
        const float c = h ? y : x;
        const float c0 = h ? top : left, c1 = h ? bottom : right;
        if (c >= c0 && c <= c1) {
            // The end is tested first, so when a band is narrow enough for both edges to be in
            // reach, the end is taken.
            if (std::abs(a - (static_cast<float>(band->second) * z + along_origin())) <= e) return {LongEditorHit::selection_edge, 0};
            if (std::abs(a - (static_cast<float>(band->first) * z + along_origin())) <= e) return {LongEditorHit::selection_edge, 1};
        }
    }
    struct Candidate {
        ImageEdge edge;
        float distance;
        bool counts;
    };
    const bool within_y = y >= top - e && y <= bottom + e;
    const bool within_x = x >= left - e && x <= right + e;
    const Candidate candidates[] = {{ImageEdge::left, std::abs(x - left), within_y},
                                    {ImageEdge::right, std::abs(x - right), within_y},
                                    {ImageEdge::top, std::abs(y - top), within_x},
                                    {ImageEdge::bottom, std::abs(y - bottom), within_x}};
    const Candidate* best = nullptr;
    // The nearest edge in reach wins, which settles the corners: 2 px from the left and 5 px from
    // the top gives left. The strict comparison leaves a tie with the earlier candidate.
    for (const Candidate& c : candidates)
        if (c.counts && c.distance <= e && (!best || c.distance < best->distance)) best = &c;
    if (best) return {LongEditorHit::edge_handle, static_cast<std::uint8_t>(best->edge)};
    if (x >= left && x < right && y >= top && y < bottom) return {LongEditorHit::image, 0};
    return {LongEditorHit::canvas, 0};
}

// Describes the visible stretch to rail_mapping in image pixels. With the canvas starting at 100,
// the origin at -400 and zoom 0.5, the view starts at image pixel 1000; the start is negative when
// the image begins inside the canvas.
RailMapping LongEditor::current_rail() const {
    const bool h = edit_.current.horizontal;
    const float zoom = viewport_.zoom();
    return rail_mapping(h ? edit_.current.width : edit_.current.height, h ? edit_.current.height : edit_.current.width,
                        static_cast<float>(h ? layout_.rail_inner.width : layout_.rail_inner.height),
                        static_cast<float>(h ? layout_.rail_inner.height : layout_.rail_inner.width),
                        (canvas_along_start() - along_origin()) / zoom, canvas_along_length() / zoom);
}

LongEditorOutcome LongEditor::press(float x, float y, ui::MouseButton button) {
    LongEditorOutcome out;
    if (button != ui::MouseButton::left && button != ui::MouseButton::middle) return out;
    if (status_.busy() || !drag_.is<DragIdle>()) return out;
    lay_out(window_width_, window_height_, scale_);
    const auto [hit, detail] = hit_test(x, y);
    // Any press on the canvas retires the last error and feedback.
    if (hit != LongEditorHit::outside && hit != LongEditorHit::rail) {
        status_.clear_error();
        status_.clear_feedback();
    }
    const auto code = static_cast<std::uint8_t>(button);
    const bool h = edit_.current.horizontal;
    const float zoom = viewport_.zoom();
    const DragPanning panning{{x, y}, viewport_.origin_x(), viewport_.origin_y()};
    bool started = false;
    // The middle button or a held space bar pans from anywhere on the canvas, even over edges that
    // would otherwise start a trim or an adjustment.
    if (button == ui::MouseButton::middle || pointer_.space_held) {
        if (hit != LongEditorHit::rail && hit != LongEditorHit::outside) started = drag_.start(panning, code);
    } else {
        switch (hit) {
            case LongEditorHit::canvas:
                started = drag_.start(panning, code);
                break;
            case LongEditorHit::image:
                // The anchor is stored in image pixels so it stays on the same content while the
                // view scrolls or zooms. The press point stays in device pixels for the movement
                // threshold.
                started = drag_.start(DragSelecting{((h ? x : y) - along_origin()) / zoom, {x, y}, false}, code);
                pointer_.show_instructions = false;
                break;
            case LongEditorHit::edge_handle:
                started = drag_.start(DragTrimming{static_cast<ImageEdge>(detail),
                                                   {0, 0, edit_.current.width, edit_.current.height}},
                                      code);
                pointer_.show_instructions = false;
                break;
            case LongEditorHit::selection_edge:
                // The anchor is the edge that stays put. For a band of 200 to 500 grabbed by its
                // start, the anchor is 500, and dragging to 650 gives 500 to 650, since the span
                // is put in order.
                if (const auto& band = selection_.band())
                    started = drag_.start(
                        DragAdjusting{static_cast<float>(detail == 1 ? band->second : band->first), detail == 1}, code);
                break;
            case LongEditorHit::rail: {
                RailMapping rail = current_rail();
                const float at = (h ? x : y) - static_cast<float>(h ? layout_.rail_inner.x : layout_.rail_inner.y);
                // Grabbing the indicator remembers where on it the pointer landed, so it does not
                // jump on the first move.
                if (at >= rail.indicator_position && at <= rail.indicator_position + rail.indicator_length) {
                    started = drag_.start(DragRail{at - rail.indicator_position}, code);
                    break;
                }
                const float visible = canvas_along_length() / zoom;
                // A press beside the indicator centres the view on that spot. With offset 0,
                // rail_scale 0.05 and 800 image pixels visible, a press at 100 means pixel 2000,
                // so the view starts at 1600.
                const float target = (at + rail.content_offset) / rail.rail_scale - visible / 2;
                set_along_origin(canvas_along_start() - target * zoom);
                clamp_view();
                // Clamping may have stopped the view short of the target, so the indicator is read
                // again and the grab point limited to its length.
                rail = current_rail();
                started = drag_.start(DragRail{std::clamp(at - rail.indicator_position, 0.0f, rail.indicator_length)}, code);
                break;
            }
            case LongEditorHit::outside:
                break;
        }
    }
    if (!started) return out;
    // Rail presses were skipped by the earlier clearing, so one that starts a drag clears the
    // texts here.
    status_.clear_error();
    status_.clear_feedback();
    out.capture_pointer = true;
    out.repaint = true;
    return out;
}

// Applies a pointer position to the running drag. It works from the drag's stored start and the
// present view rather than from the last move, so it can be repeated for the same position.
void LongEditor::update_drag(float x, float y) {
    const bool h = edit_.current.horizontal;
    const float zoom = viewport_.zoom();
    const float p = ((h ? x : y) - along_origin()) / zoom;
    const auto limit = static_cast<std::uint32_t>(along_size());
    if (auto* s = drag_.as<DragSelecting>()) {
        if (!s->moved) {
            // Below 3 device pixels (6 at scale 2) the press still counts as a click and the old
            // band stays. Once passed, moved remains set, even if the pointer comes back.
            if (std::hypot(x - s->press.x, y - s->press.y) < 3 * std::max(scale_, 1.0f)) return;
            s->moved = true;
        }
        selection_.set(span_from_positions(s->anchor, p, limit));
    } else if (auto* a = drag_.as<DragAdjusting>()) {
        selection_.set(span_from_positions(a->anchor, p, limit));
    } else if (auto* t = drag_.as<DragTrimming>()) {
        const bool across_x = t->edge == ImageEdge::left || t->edge == ImageEdge::right;
        const float amount = across_x ? (x - viewport_.origin_x()) / zoom : (y - viewport_.origin_y()) / zoom;
        t->kept = crop_rect_from_edge(edit_.current.width, edit_.current.height, t->edge, amount);
    } else if (auto* r = drag_.as<DragRail>()) {
        const float at = (h ? x : y) - static_cast<float>(h ? layout_.rail_inner.x : layout_.rail_inner.y);
        const float start = rail_delta_to_image(current_rail(), at - r->grab).first;
        set_along_origin(canvas_along_start() - start * zoom);
        clamp_view();
    } else if (auto* pan = drag_.as<DragPanning>()) {
        // Measured from the origin at the press, so clamping builds up no error: pressed at x 300
        // with origin 50, a pointer at 340 asks for origin 90.
        viewport_.place(zoom, pan->origin_x + (x - pan->press.x), pan->origin_y + (y - pan->press.y));
        clamp_view();
    }
}

LongEditorOutcome LongEditor::move(float x, float y) {
    LongEditorOutcome out;
    pointer_.inside = true;
    pointer_.position = {x, y};
    if (drag_.is<DragIdle>()) {
        const auto [hit, detail] = hit_test(x, y);
        // Over the image or an edge handle every move repaints, because the guide or hint follows
        // the pointer; elsewhere only a changed hit does.
        if (hit != pointer_.hover || hit == LongEditorHit::image || hit == LongEditorHit::edge_handle ||
            (hit == LongEditorHit::selection_edge && detail != pointer_.hover_detail)) {
            pointer_.hover = hit;
            pointer_.hover_detail = detail;
            out.repaint = true;
        }
        return out;
    }
    update_drag(x, y);
    if (!pointer_.autoscroll_running && autoscroll_speed() != 0) pointer_.autoscroll_running = true;
    out.repaint = true;
    return out;
}

// Only the button that started the drag ends it. The last position is applied first, and the state
// is copied because end() resets it.
LongEditorOutcome LongEditor::release(float x, float y, ui::MouseButton button) {
    LongEditorOutcome out;
    if (drag_.is<DragIdle>() || drag_.button() != static_cast<std::uint8_t>(button)) return out;
    update_drag(x, y);
    const EditorDragState ended = drag_.state();
    drag_.end();
    out.release_pointer = true;
    out.repaint = true;
    // A press that never passed the threshold is a click, which clears the band.
    if (const auto* s = std::get_if<DragSelecting>(&ended); s && !s->moved) selection_.clear();
    if (const auto* t = std::get_if<DragTrimming>(&ended);
        t && t->kept != image::PixelRect{0, 0, edit_.current.width, edit_.current.height})
        apply_edit(LongEdit{t->kept});
    // Runs after the edit, since a trim changes the image size that the hit test measures against.
    const auto [hit, detail] = hit_test(x, y);
    pointer_.hover = hit;
    pointer_.hover_detail = detail;
    return out;
}

LongEditorOutcome LongEditor::cancel_drag() {
    LongEditorOutcome out;
    if (drag_.is<DragIdle>()) return out;
    // A cancelled selection drag leaves no band, not the one from before it; an unfinished trim is
    // dropped because its rectangle was never applied.
    if (const auto* s = drag_.as<DragSelecting>(); s && s->moved) selection_.clear();
    drag_.end();
    out.release_pointer = true;
    out.repaint = true;
    return out;
}

// Signed device pixels per tick, negative towards the image's start, and 0 unless the drag moves
// something along the scroll axis.
float LongEditor::autoscroll_speed() const {
    if (!pointer_.inside) return 0;
    const bool h = edit_.current.horizontal;
    bool scrolls = drag_.is<DragAdjusting>();
    if (const auto* s = drag_.as<DragSelecting>()) scrolls = s->moved;
    if (const auto* t = drag_.as<DragTrimming>())
        scrolls = h ? (t->edge == ImageEdge::left || t->edge == ImageEdge::right)
                    : (t->edge == ImageEdge::top || t->edge == ImageEdge::bottom);
    if (!scrolls) return 0;
    const float a = h ? pointer_.position.x : pointer_.position.y;
    const float c0 = canvas_along_start(), c1 = c0 + canvas_along_length();
    const float m = 16 * std::max(scale_, 1.0f);
    const float d = a < c0 + m ? a - (c0 + m) : a > c1 - m ? a - (c1 - m) : 0;
    const float most = 90 * std::max(scale_, 1.0f);
    return std::clamp(0.35f * d, -most, most);
}

// Returns false once there is nothing left to scroll for, which also covers a drag that ended
// between ticks.
bool LongEditor::autoscroll_tick() {
    const float speed = autoscroll_speed();
    if (speed == 0 || drag_.is<DragIdle>()) {
        pointer_.autoscroll_running = false;
        return false;
    }
    scroll_by(-speed);
    // The image moved under a still pointer, so the drag is applied again to carry the band or
    // trim edge along.
    if (pointer_.inside) update_drag(pointer_.position.x, pointer_.position.y);
    return true;
}

LongEditorOutcome LongEditor::wheel(const ui::ScrollWheelEvent& wheel) {
    LongEditorOutcome out;
    // A selection drag follows the wheel; other drags own the pointer alone.
    if (status_.busy() || (!drag_.is<DragIdle>() && !drag_.is<DragSelecting>() && !drag_.is<DragAdjusting>())) return out;
    const float unit = wheel.in_pixels ? 1 : kLinePixels;
    const float dx = wheel.delta.x * unit * scale_, dy = wheel.delta.y * unit * scale_;
    if (wheel.modifiers.control) {
        // Dividing the scale back out makes a turn zoom equally on every display. One line gives
        // exp(48 / 400), about 1.13, and the exponential lets an equal turn back cancel it.
        zoom_at(viewport_.zoom() * std::exp(dy / scale_ / 400), wheel.position.x * scale_, wheel.position.y * scale_);
    } else {
        // Both wheel axes are added together wherever only one direction scrolls, so a plain
        // vertical wheel moves a horizontal image along its length and shift switches to the cross
        // axis.
        float px = 0, py = 0;
        if (!edit_.current.horizontal) {
            if (wheel.modifiers.shift) px = dx + dy;
            else px = dx, py = dy;
        } else if (wheel.modifiers.shift) {
            py = dx + dy;
        } else {
            px = dx + dy;
        }
        viewport_.place(viewport_.zoom(), viewport_.origin_x() + px, viewport_.origin_y() + py);
        clamp_view();
    }
    if (!drag_.is<DragIdle>() && pointer_.inside) update_drag(pointer_.position.x, pointer_.position.y);
    out.repaint = true;
    return out;
}

}  // namespace brivanta::long_capture
