/*
 * Collects text blocks with their rectangles from the windows that show inside a selection, top
 * window first. For each window a RegionWalk goes depth first through the tree: children are
 * collected before their parent, and a parent adds its own text only if everything below it was
 * read completely. One budget and one RegionTextBlocks are shared by all windows, so upper windows
 * use up the limits first. Blocks are appended in order, which lets a failed or changed element be
 * undone by cutting the list back to a size noted earlier. A window that cannot be read is skipped
 * and does not fail the call.
 */
#include "detection/region_text.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "detection/hover_query.hpp"
#include "detection/source_window.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxBlocks = 128;
constexpr std::uint64_t kMaxLines = 128;
constexpr std::uint64_t kMaxUnits = 16384;
constexpr std::size_t kMaxLineUnits = 2048;
constexpr int kMaxDepth = 24;
constexpr std::size_t kMaxChildren = 128;

core::Error region_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(text));
}

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// One line as `line_text_is_plain` accepts it: not blank, at most 2048 UTF-16 units, no line or
// paragraph break inside once trimmed.
bool line_text_is_plain(std::string_view text) {
    // Breaks at the ends do not matter, since trimming removes them: "Total\r\n" passes and "a\nb"
    // does not. The length is measured on the untrimmed text.
    const auto trimmed = trim(text);
    if (trimmed.empty() || utf16_units(text) > kMaxLineUnits) return false;
    return trimmed.find_first_of("\r\n") == std::string_view::npos &&
           trimmed.find("\u2028") == std::string_view::npos && trimmed.find("\u2029") == std::string_view::npos;
}

// What a subtree reports to its parent. `stop` means something in it was left unread, `changed`
// that an element on the path is no longer what it was, and `clean` that the subtree came through
// without a failure. A parent reads its own text only with `clean` set and the other two unset.
struct Flags {
    bool stop = false;
    bool changed = false;
    bool clean = false;
};

struct Ancestor {
    platform::AccessibleRef element;
    platform::PhysicalRect extents;
};

// Walks one window for one region. It holds references to the context, desktop, targets, budget
// and blocks, so all of them must outlive the walk.
class RegionWalk {
public:
    RegionWalk(const TextQueryContext& context, const core::DesktopRect& desktop,
               std::span<const WindowTarget> targets, std::size_t window_index, core::Rect<std::int32_t> region,
               ProbeBudget& budget, RegionTextBlocks& blocks)
        : context_(context), desktop_(desktop), targets_(targets), window_(targets[window_index]),
          window_index_(window_index), region_(region), budget_(budget), blocks_(blocks) {}

    // `listed` is the element as its parent listed it (the root as the window gave it): where it
    // stood then is what every later read of it must still find.
    Flags collect(const platform::AccessibleInfo& listed, core::Rect<std::int32_t> clip, int depth);

private:
    core::Result<platform::AccessibleFamily> family(const platform::AccessibleRef& element, std::size_t children) {
        return budgeted_call(budget_, [&] {
            return context_.accessibility.read_family(element, children, budget_.start + budget_.time_limit);
        });
    }
    template <class Call>
    auto call(Call&& fn) -> decltype(fn()) {
        return budgeted_call(budget_, std::forward<Call>(fn));
    }

    // Screen extents made desktop-relative when they lie wholly on the desktop.
    std::optional<core::Rect<std::int32_t>> on_desktop(const platform::PhysicalRect& extents) const {
        return window_rect_fully_on_canvas(desktop_, screen_edges(extents));
    }
    bool visible_in_region(const core::Rect<std::int32_t>& rect) const;
    core::Result<void> verify_ancestors();
    core::Result<void> read_own_text(const platform::AccessibleFamily& family, const core::Rect<std::int32_t>& clip);
    core::Result<void> read_lines(const platform::AccessibleRef& element, const core::Rect<std::int32_t>& clip);
    core::Result<bool> verify_line(const platform::AccessibleRef& element, const platform::AccessibleTextLine& line,
                                   const core::Rect<std::int32_t>& line_rect, const core::Rect<std::int32_t>& clip);
    // Inverse of on_desktop for a single point; gives nothing when the sum leaves the int32 range.
    std::optional<core::Point<std::int32_t>> to_screen(std::int64_t x, std::int64_t y) const {
        const std::int64_t sx = x + desktop_.x;
        const std::int64_t sy = y + desktop_.y;
        if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) return std::nullopt;
        return core::Point<std::int32_t>{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
    }

    const TextQueryContext& context_;
    const core::DesktopRect& desktop_;
    std::span<const WindowTarget> targets_;
    const WindowTarget& window_;
    std::size_t window_index_;
    core::Rect<std::int32_t> region_;
    ProbeBudget& budget_;
    RegionTextBlocks& blocks_;
    // The path from the window's root to the current element, pushed and popped by collect. The
    // extents are those the parent listed.
    std::vector<Ancestor> ancestors_;
};

// A rectangle counts only if it lies wholly in the region and the window and no window above
// touches it. For the window at index 2, targets 0 and 1 are tested, and an overlap with either
// one is enough to refuse it.
bool RegionWalk::visible_in_region(const core::Rect<std::int32_t>& rect) const {
    if (!core::contains(region_, rect) || !core::contains(window_.rect, rect)) return false;
    for (std::size_t i = 0; i < window_index_; ++i)
        if (core::intersect(targets_[i].rect, rect)) return false;
    return true;
}

// Every element from the window's root down to the one being read must still be what it was: no
// password field, the window's process, the same place.
core::Result<void> RegionWalk::verify_ancestors() {
    for (const auto& ancestor : ancestors_) {
        // Zero children are requested, as only the element's own state matters. A read that fails
        // passes on its own error, which collect treats as an unread element and not as a changed
        // one.
        BRIVANTA_TRY(auto now, family(ancestor.element, 0));
        if (now.self.password || now.self.process_id == 0 || now.self.process_id != window_.process_id ||
            now.self.extents != ancestor.extents)
            return std::unexpected(region_error(kAncestorChangedText));
    }
    return {};
}

core::Result<bool> RegionWalk::verify_line(const platform::AccessibleRef& element,
                                           const platform::AccessibleTextLine& line,
                                           const core::Rect<std::int32_t>& line_rect,
                                           const core::Rect<std::int32_t>& clip) {
    // The line's own characters, its break left out: the caret at the element's left edge must not
    // lie after its start, the one at the right edge not before its last character, so the whole
    // line lies between the edges. An application that places no caret there has no text there.
    std::int32_t end = line.end;
    // Steps back over the trailing breaks: "abc\r\n" with start 10 and end 15 goes to 14, then 13.
    // The last visible character is then at offset 12, the least value accepted at the right edge.
    for (std::size_t i = line.text.size(); i > 0 && (line.text[i - 1] == '\n' || line.text[i - 1] == '\r') &&
                                           end > line.start;
         --i)
        --end;
    const std::int64_t centre = std::int64_t{line_rect.y} + line_rect.height / 2;
    const auto left = to_screen(clip.x, centre);
    // The last pixel inside the clip is x + width - 1; x + width would already lie beyond it.
    const auto right = to_screen(std::int64_t{clip.x} + clip.width - 1, centre);
    if (!left || !right) return std::unexpected(region_error(kSelectionOverflowText));
    BRIVANTA_TRY(auto at_left, call([&] { return context_.accessibility.text_offset_at_point(element, left->x, left->y); }));
    BRIVANTA_TRY(auto at_right,
                 call([&] { return context_.accessibility.text_offset_at_point(element, right->x, right->y); }));
    // A missing offset on either side counts as agreement, so only a caret that contradicts the
    // line rejects it.
    return (!at_left || *at_left <= line.start) && (!at_right || *at_right >= end - 1);
}

core::Result<void> RegionWalk::read_lines(const platform::AccessibleRef& element, const core::Rect<std::int32_t>& clip) {
    // Four probe points inside the clip find the lines that show in it.
    const std::int64_t inset = clip.height < 32 ? clip.height / 4 : 8;
    // The columns stand a fifth of the width in from each side: x 100 and width 50 give 110 and
    // 139.
    const std::int64_t xs[2] = {std::int64_t{clip.x} + clip.width / 5,
                                std::int64_t{clip.x} + clip.width - clip.width / 5 - 1};
    const std::int64_t bottom = std::int64_t{clip.y} + clip.height - 1;
    // The min and max keep both rows inside a very low clip.
    const std::int64_t ys[2] = {std::min(std::int64_t{clip.y} + inset, bottom), std::max(bottom - inset, std::int64_t{clip.y})};
    std::optional<platform::AccessibleTextLine> first;
    std::int32_t span_end = 0;
    for (const auto y : ys) {
        for (const auto x : xs) {
            const auto point = to_screen(x, y);
            if (!point) return std::unexpected(region_error(kSelectionOverflowText));
            BRIVANTA_TRY(auto line,
                         call([&] { return context_.accessibility.text_line_at_point(element, point->x, point->y); }));
            if (!line) continue;
            BRIVANTA_TRY(auto extents,
                         call([&] { return context_.accessibility.text_range_extents(element, line->start, line->end); }));
            const auto rect = extents ? window_rect_on_canvas(desktop_, screen_edges(*extents)) : std::nullopt;
            // A line reported for the point may lie elsewhere, so it counts only if its extents
            // meet the clip.
            if (!rect || !core::intersect(*rect, clip)) continue;
            // The earliest line found becomes the start and the largest end the finish. The loop
            // below then also visits the lines between them that no probe point hit.
            if (!first || line->start < first->start) first = *line;
            span_end = std::max(span_end, line->end);
        }
    }
    if (!first) return {};

    auto cursor = std::move(*first);
    while (!blocks_.limits_reached() && cursor.start < span_end) {
        // Lines are counted before they are judged, so rejected ones use up the line limit too and
        // the loop stays bounded.
        blocks_.count_line();
        BRIVANTA_TRY(auto extents,
                     call([&] { return context_.accessibility.text_range_extents(element, cursor.start, cursor.end); }));
        // A line counts only when all of it lies on the desktop, inside the clip, more than a pixel
        // each way.
        const auto rect = extents && extents->width > 1 && extents->height > 1 ? on_desktop(*extents) : std::nullopt;
        // The local tests come first because verify_line costs two more calls into the
        // application.
        if (rect && core::contains(clip, *rect) && visible_in_region(*rect) && line_text_is_plain(cursor.text)) {
            BRIVANTA_TRY(const bool verified, verify_line(element, cursor, *rect, clip));
            if (verified) {
                // A full store fails the whole element, and collect then removes the lines already
                // pushed for it.
                if (!blocks_.push(cursor.text, *rect)) return std::unexpected(region_error(kRegionTextTotalText));
            }
        }
        BRIVANTA_TRY(auto next, call([&] { return context_.accessibility.next_text_line(element, cursor); }));
        if (!next) return {};
        // The next line must start later than this one, otherwise the loop could repeat the same
        // line.
        if (next->start <= cursor.start) return std::unexpected(region_error(kRegionCursorStuckText));
        cursor = std::move(*next);
    }
    return {};
}

core::Result<void> RegionWalk::read_own_text(const platform::AccessibleFamily& family,
                                             const core::Rect<std::int32_t>& clip) {
    // The path is checked before any text is requested, so a field that has become a password
    // field is noticed before its content is read. The element itself is already on the path.
    BRIVANTA_TRY_VOID(verify_ancestors());
    const auto& element = family.self.element;
    BRIVANTA_TRY(const bool lines, call([&] { return context_.accessibility.has_text_lines(element); }));
    // Elements with lines are read by line even if they have children, and partly visible ones
    // still give the lines that fit.
    if (lines) return read_lines(element, clip);

    // Without lines only a leaf's value is read, and only when all of it shows in the region.
    if (family.child_count > 0) return {};
    const auto rect = on_desktop(family.self.extents);
    if (!rect || !core::contains(clip, *rect) || !visible_in_region(*rect)) return {};
    BRIVANTA_TRY(auto value, call([&] { return context_.accessibility.element_value(element); }));
    if (!value) return {};
    // A blank value gives no block, while an overlong one is an error that marks the element as
    // unread.
    BRIVANTA_TRY(auto checked, check_control_text_length(std::move(*value)));
    if (!checked) return {};
    if (!blocks_.push(*checked, *rect)) return std::unexpected(region_error(kRegionTextTotalText));
    return {};
}

Flags RegionWalk::collect(const platform::AccessibleInfo& listed, core::Rect<std::int32_t> clip, int depth) {
    const auto& element = listed.element;
    Flags flags;
    // Limits are tested on entry, so an element not visited for lack of budget still tells its
    // parent, through `stop`, that its text is incomplete.
    if (!check_probe_budget(budget_) || budget_.nodes_visited >= budget_.node_cap || blocks_.limits_reached()) {
        flags.stop = true;
        return flags;
    }
    ++budget_.nodes_visited;
    auto read = family(element, kMaxChildren);
    if (!read) {
        flags.stop = true;
        return flags;
    }
    const auto& self = read->self;
    // A password field is not descended into. Its `stop` keeps the ancestors from reading their
    // own text, which might contain the field's, while siblings are still walked.
    if (self.password) return Flags{true, false, true};
    if (self.process_id == 0 || self.process_id != window_.process_id) {
        flags.stop = true;  // an element of another process is left; the walk goes on elsewhere
        return flags;
    }
    // An element that is offscreen or has no size gives no text of its own, but its children are
    // walked with the clip unchanged.
    const bool shown = !self.offscreen && self.extents.width > 0 && self.extents.height > 0;
    if (shown) {
        const auto on_canvas = window_rect_on_canvas(desktop_, screen_edges(self.extents));
        const auto cut = on_canvas ? core::intersect(*on_canvas, clip) : std::nullopt;
        // Nothing of the element shows in the clip, so the subtree is left. `clean` is still unset
        // here, which keeps every ancestor from adding its own text.
        if (!cut) return flags;
        clip = *cut;
    }

    // Noted before the children run, so that a change can undo this whole subtree.
    const std::size_t blocks_before = blocks_.size();
    // The listed extents are stored, not those just read, so a move between the parent's read and
    // this one is caught. From here on the function must not return before the pop at its end.
    ancestors_.push_back({element, listed.extents});
    flags.clean = true;
    // The root has depth 0, so an element at depth 23 that has children is not descended into and
    // counts as incomplete.
    if (read->child_count > 0 && depth + 1 >= kMaxDepth) {
        flags.stop = true;
    } else {
        for (const auto& child : read->children) {
            if (!check_probe_budget(budget_) || blocks_.limits_reached()) {
                flags.stop = true;
                break;
            }
            // The loop goes on after a child reports `stop` or `changed`; the flags are gathered
            // and acted on once all children are done.
            const Flags below = collect(child, clip, depth + 1);
            flags.stop |= below.stop;
            flags.changed |= below.changed;
            if (!below.clean) flags.clean = false;
        }
        // Children beyond the ones read: their text is not known, so the parent's is not either.
        if (read->children.size() < static_cast<std::size_t>(std::max<std::int64_t>(read->child_count, 0)))
            flags.stop = true;
    }

    core::Result<void> outcome;
    // Taken after the children, so a failure in this element's own text can be undone without
    // losing theirs.
    const std::size_t own_before = blocks_.size();
    if (shown && flags.clean && !flags.stop && !flags.changed && !blocks_.limits_reached())
        outcome = read_own_text(*read, clip);
    // The path is checked again after the read, and also when no own text was read, because the
    // children's blocks depend on it too.
    if (outcome) outcome = verify_ancestors();

    // A changed path is recognised by its message text, so no other failure may use
    // kAncestorChangedText.
    const bool ancestor_changed = !outcome && outcome.error().message().zh == kAncestorChangedText;
    if (flags.changed || ancestor_changed) {
        // Drops the children's blocks as well. Returning `changed` makes each ancestor do the
        // same, so one moved element empties everything collected from this window, while blocks
        // of earlier windows stay.
        blocks_.truncate(blocks_before);
        flags = Flags{true, true, false};
    } else if (!outcome) {
        // Any other failure removes only what this element itself added; the children's blocks
        // remain.
        blocks_.truncate(own_before);
        flags.stop = true;
        flags.clean = false;
    }
    ancestors_.pop_back();
    return flags;
}

}  // namespace

core::Result<void> RegionTextBlocks::push(std::string_view text, const core::Rect<std::int32_t>& rect) {
    const auto trimmed = trim(text);
    if (trimmed.empty()) return {};
    // The same text at the same place is stored once, and a repeat succeeds without using up a
    // limit.
    for (const auto& block : blocks_)
        if (block.rect == rect && block.text == trimmed) return {};
    const std::uint64_t units = utf16_units(trimmed);
    // Reaching the total exactly is allowed: 16000 units stored plus 384 new ones fit, 385 do not.
    // Nothing is stored on failure.
    if (blocks_.size() >= kMaxBlocks || total_units_ + units > kMaxUnits)
        return std::unexpected(region_error(kRegionTextTotalText));
    blocks_.push_back({std::string(trimmed), rect});
    units_.push_back(units);
    total_units_ += units;
    return {};
}

// True as soon as one limit is met, not passed: 128 blocks, 128 lines or 16384 units. Callers ask
// before starting more work.
bool RegionTextBlocks::limits_reached() const {
    return blocks_.size() > kMaxBlocks - 1 || lines_read_ > kMaxLines - 1 || total_units_ > kMaxUnits - 1;
}

// units_ runs parallel to blocks_, so each removed block gives back its own units. The count of
// lines read is not reduced, so undone lines still count towards the limit.
void RegionTextBlocks::truncate(std::size_t count) {
    while (blocks_.size() > count) {
        total_units_ -= units_.back();
        units_.pop_back();
        blocks_.pop_back();
    }
}

core::Result<std::vector<RegionTextBlock>> read_region_text(const TextQueryContext& context,
                                                            const core::DesktopRect& desktop,
                                                            std::span<const WindowTarget> targets,
                                                            const core::Rect<std::int32_t>& selection) {
    // The desktop's unsigned sizes are capped at INT32_MAX before the conversion, which would
    // otherwise turn larger ones negative.
    if (!core::contains(core::Rect<std::int32_t>{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(desktop.width, INT32_MAX)),
                                                 static_cast<std::int32_t>(std::min<std::uint32_t>(desktop.height, INT32_MAX))},
                        selection))
        return std::unexpected(region_error(kSelectionOffCanvasText));

    ProbeBudget budget = ProbeBudget::text();
    RegionTextBlocks blocks;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        // Running out of budget or space ends the search with the blocks found so far, not with an
        // error.
        if (!check_probe_budget(budget) || blocks.limits_reached()) break;
        const auto& target = targets[index];
        const auto region = core::intersect(target.rect, selection);
        if (!region) continue;
        // A window that no longer matches its frozen state is passed over, and the ones below it
        // are still read.
        if (!verify_control_source_window(context.windows, desktop, target, context.own_process)) continue;
        const std::size_t before = blocks.size();
        const auto frame = target.window_rect;
        auto root = budgeted_call(budget, [&] {
            return context.accessibility.window_element(
                target.window, target.process_id,
                {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
        });
        if (!root || !check_root_element_process(*root, target)) continue;
        // The returned flags are not needed here, since collect has already removed the blocks it
        // had to give up.
        RegionWalk(context, desktop, targets, index, *region, budget, blocks).collect(*root, *region, 0);
        // A window that changed while it was read gives nothing.
        if (!verify_control_source_window(context.windows, desktop, target, context.own_process))
            blocks.truncate(before);
    }
    return std::move(blocks).take();
}

core::Result<std::vector<RegionTextBlock>> read_region_text(const core::DesktopRect& desktop,
                                                            std::span<const WindowTarget> targets,
                                                            const core::Rect<std::int32_t>& selection) {
    BRIVANTA_TRY(auto accessibility, platform::open_accessibility(250ms));
    // The context refers to the client owned by this call and must not be used after it returns.
    const TextQueryContext context{*accessibility, platform::window_system(), static_cast<std::uint32_t>(getpid())};
    return read_region_text(context, desktop, targets, selection);
}

}  // namespace brivanta::detection
