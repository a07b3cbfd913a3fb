/*
 * Keeps an editable long image with its original, its current state and two stacks of whole states
 * for undo and redo. Cropping and deleting build a new strip list that points into the same
 * frames, so no pixels are copied, and pass it to push_long_document_history. That call files the
 * old state and clears redo; undo and redo move states between the stacks. Each of these three
 * then trims the stacks to the limits on state count and estimated cost.
 */
#include "long_clip/long_edit_history.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace brivanta::long_clip {
namespace {

core::Error refusal(const char* zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // Compares against the remaining room instead of adding first, since the unsigned sum would
    // wrap to a small value and hide an excessive cost.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t strip_capacity(const std::vector<LongDocument>& states) {
    std::uint64_t sum = 0;
    for (const LongDocument& state : states) sum = saturating_add(sum, state.strips.capacity());
    return sum;
}

image::PixelRect destination_of(const LongStrip& strip) {
    return {static_cast<std::uint32_t>(strip.dest_x), static_cast<std::uint32_t>(strip.dest_y), strip.source.width,
            strip.source.height};
}

// The part of `strip` inside `area` (document coordinates), placed `shift` lines earlier along
// the axis and relative to `origin`; none when the strip misses the area.
std::optional<LongStrip> strip_within(const LongStrip& strip, const image::PixelRect& area, std::uint32_t origin_x,
                                      std::uint32_t origin_y) {
    // Negative positions would become huge values in destination_of, so such a strip is left out
    // of the new state.
    if (strip.dest_x < 0 || strip.dest_y < 0) return std::nullopt;
    const auto cut = core::intersect(destination_of(strip), area);
    if (!cut) return std::nullopt;
    LongStrip out = strip;
    out.source = {strip.source.x + (cut->x - static_cast<std::uint32_t>(strip.dest_x)),
                  strip.source.y + (cut->y - static_cast<std::uint32_t>(strip.dest_y)), cut->width, cut->height};
    // The origin must not exceed the cut's corner, or the unsigned difference wraps. Callers keep
    // to this: a crop passes the area's own corner, and a deletion passes a count no greater than
    // the line where its area begins.
    out.dest_x = static_cast<std::int32_t>(cut->x - origin_x);
    out.dest_y = static_cast<std::int32_t>(cut->y - origin_y);
    return out;
}

void sort_strips(std::vector<LongStrip>& strips, bool horizontal) {
    std::stable_sort(strips.begin(), strips.end(), [horizontal](const LongStrip& a, const LongStrip& b) {
        const auto key = [horizontal](const LongStrip& s) {
            return horizontal ? std::pair{s.dest_x, s.dest_y} : std::pair{s.dest_y, s.dest_x};
        };
        return key(a) < key(b);
    });
}

}  // namespace

LongEditDocument new_long_edit_document(LongDocument original) {
    LongEditDocument edit;
    // Copied before the move on the next line; the other way round, current would receive an
    // emptied document.
    edit.current = original;
    edit.original = std::move(original);
    return edit;
}

// Frames are compared by identity, not by pixels, and strips index by index, so order matters. The
// viewport is not compared: a state that differs only there counts as the same.
bool same_long_state(const LongDocument& a, const LongDocument& b) {
    if (a.width != b.width || a.height != b.height || a.horizontal != b.horizontal || a.strips.size() != b.strips.size())
        return false;
    for (std::size_t i = 0; i < a.strips.size(); ++i) {
        const LongStrip& x = a.strips[i];
        const LongStrip& y = b.strips[i];
        if (x.frame.get() != y.frame.get() || x.source != y.source || x.dest_x != y.dest_x || x.dest_y != y.dest_y)
            return false;
    }
    return true;
}

std::uint64_t long_history_cost(const LongEditDocument& edit) {
    const std::uint64_t lists = static_cast<std::uint64_t>(edit.undo.capacity()) + edit.redo.capacity();
    const std::uint64_t strips = saturating_add(strip_capacity(edit.undo), strip_capacity(edit.redo));
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Estimates the cost of the two stacks alone; the original, the current state and the frames'
    // pixels are not counted. List capacities of 4 and strip capacities of 10 give 48 + 224 + 320
    // = 592. The divisions test for overflow before multiplying.
    const std::uint64_t list_cost = lists > (max - 48) / 56 ? max : 48 + 56 * lists;
    const std::uint64_t strip_cost = strips > max / 32 ? max : 32 * strips;
    return saturating_add(list_cost, strip_cost);
}

void trim_long_document_history(LongEditDocument& edit) {
    for (;;) {
        if (edit.undo.size() + edit.redo.size() <= kLongHistoryStates && long_history_cost(edit) <= kLongHistoryBytes)
            return;
        // Drops the oldest undo state first, then the redo state farthest away, since both stacks
        // are used from the back. One state in each stack is spared, so the limits can stay
        // exceeded when single states are large.
        if (edit.undo.size() > 1) edit.undo.erase(edit.undo.begin());
        else if (edit.redo.size() > 1) edit.redo.erase(edit.redo.begin());
        else return;
    }
}

bool push_long_document_history(LongEditDocument& edit, LongDocument state) {
    // Must come before the stacks are touched: an edit without effect then neither adds a step nor
    // loses the redo states.
    if (same_long_state(state, edit.current)) return false;
    if (edit.undo.size() >= kLongHistoryStates) edit.undo.erase(edit.undo.begin());
    edit.undo.push_back(std::move(edit.current));
    edit.current = std::move(state);
    // The redo states followed from the state just replaced and no longer apply to the new one.
    edit.redo.clear();
    trim_long_document_history(edit);
    return true;
}

bool undo_long_document_edit(LongEditDocument& edit) {
    if (edit.undo.empty()) return false;
    // Current must be saved before it is overwritten; the state goes to the back of redo, where
    // redo_long_document_edit takes it first.
    edit.redo.push_back(std::move(edit.current));
    edit.current = std::move(edit.undo.back());
    edit.undo.pop_back();
    trim_long_document_history(edit);
    return true;
}

bool redo_long_document_edit(LongEditDocument& edit) {
    if (edit.redo.empty()) return false;
    edit.undo.push_back(std::move(edit.current));
    edit.current = std::move(edit.redo.back());
    edit.redo.pop_back();
    trim_long_document_history(edit);
    return true;
}

// The original is passed as a copy and stays available, and the restore is itself an undoable
// step.
bool restore_original_long_document(LongEditDocument& edit) { return push_long_document_history(edit, edit.original); }

core::Result<bool> crop_long_document(LongEditDocument& edit, const image::PixelRect& rect) {
    const LongDocument& current = edit.current;
    if (!core::fits_within(rect, current.width, current.height))
        return refusal("裁剪范围必须在长图内且非空");
    LongDocument next;
    next.width = rect.width;
    next.height = rect.height;
    next.horizontal = current.horizontal;
    for (const LongStrip& strip : current.strips)
        if (auto kept = strip_within(strip, rect, rect.x, rect.y)) next.strips.push_back(std::move(*kept));
    // A viewport wholly outside the crop leaves the new one at its default value.
    if (const auto seen = core::intersect(current.viewport, rect))
        next.viewport = {seen->x - rect.x, seen->y - rect.y, seen->width, seen->height};
    sort_strips(next.strips, next.horizontal);
    return push_long_document_history(edit, std::move(next));
}

core::Result<bool> delete_long_document_range(LongEditDocument& edit, std::uint32_t start, std::uint32_t end) {
    const LongDocument& current = edit.current;
    const bool h = current.horizontal;
    const std::uint32_t length = h ? current.width : current.height;
    const std::uint32_t across = h ? current.height : current.width;
    // The order of the tests matters: end - start is meaningful only once start > end is ruled
    // out. An empty range in a non-empty image passes and changes nothing.
    if (start > end || end > length || end - start == length) return refusal("删除范围越界或会删除整张图片");
    const std::uint32_t n = end - start;
    if (n == 0) return false;
    const auto band = [h, across](std::uint32_t from, std::uint32_t to) {
        return h ? image::PixelRect{from, 0, to - from, across} : image::PixelRect{0, from, across, to - from};
    };
    LongDocument next;
    next.horizontal = h;
    next.width = h ? current.width - n : current.width;
    next.height = h ? current.height : current.height - n;
    for (const LongStrip& strip : current.strips) {
        if (auto before = strip_within(strip, band(0, start), 0, 0)) next.strips.push_back(std::move(*before));
        if (auto after = strip_within(strip, band(end, length), h ? n : 0, h ? 0 : n)) next.strips.push_back(std::move(*after));
    }
    // Positions inside the deleted range collapse to its start and later ones move up by n. With
    // [30,50) deleted, a viewport over [40,90) maps to 30 and 70, so its extent becomes 40.
    const auto map = [&](std::uint32_t p) { return p <= start ? p : p < end ? start : p - n; };
    next.viewport = current.viewport;
    std::uint32_t& along = h ? next.viewport.x : next.viewport.y;
    std::uint32_t& extent = h ? next.viewport.width : next.viewport.height;
    // Both ends are mapped before either field is written, because along and extent are references
    // into next.viewport and the second call still needs the old start.
    const std::uint32_t p0 = map(along);
    const std::uint32_t p1 = map(along + extent);
    along = p0;
    extent = p1 - p0;
    sort_strips(next.strips, h);
    return push_long_document_history(edit, std::move(next));
}

}  // namespace brivanta::long_clip
