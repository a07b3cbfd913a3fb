/*
 * Answers a selection with the text of a control that has exactly its rectangle. The target list
 * first yields one source window, then the tree is descended from that window's root towards the
 * selection's centre, and the resulting chain is searched from the innermost element outwards. One
 * ProbeBudget runs through all tree reads of a query. The source window is verified before the
 * first tree read and again after the last, so a text is returned only if both checks pass.
 * Finding no match gives an empty optional, while a passed limit or a control that moved is an
 * error.
 */
#include "detection/control_text.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "detection/hover_query.hpp"
#include "detection/source_window.hpp"
#include "detection/tree_hit_test.hpp"

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr int kMaxLevels = 24;
constexpr std::size_t kMaxTextUnits = 16384;
// The node cap (128) bounds what one level can pass on; reading more children would only cost.
constexpr std::size_t kMaxChildrenPerLevel = 128;

core::Error text_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(text));
}

}  // namespace

std::size_t utf16_units(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        // Lead bytes from 0xF0 start four-byte sequences, which UTF-16 stores as a surrogate pair.
        // An "a", a euro sign and an emoji are 1 + 3 + 4 bytes and count as 1 + 1 + 2 = 4 units.
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

namespace {

// Hands the query's absolute deadline down with the call, so a single read is bound to the same
// end as the whole budget. Passing 0 for `children` re-reads just the element itself.
core::Result<platform::AccessibleFamily> read_family(const TextQueryContext& context, const ProbeBudget& budget,
                                                     const platform::AccessibleRef& element, std::size_t children) {
    return budgeted_call(budget, [&] {
        return context.accessibility.read_family(element, children, budget.start + budget.time_limit);
    });
}

}  // namespace

std::optional<core::Rect<std::int32_t>> window_rect_fully_on_canvas(const core::DesktopRect& desktop,
                                                                    const ScreenEdges& edges) {
    // The far edges are compared in 64 bits because origin plus size can exceed int32. Touching
    // the border is allowed: on a desktop at x 0 with width 1920, a right edge of 1920 passes and
    // 1921 does not.
    if (edges.right <= edges.left || edges.bottom <= edges.top || edges.left < desktop.x || edges.top < desktop.y ||
        std::int64_t{edges.right} > std::int64_t{desktop.x} + desktop.width ||
        std::int64_t{edges.bottom} > std::int64_t{desktop.y} + desktop.height)
        return std::nullopt;
    return window_rect_on_canvas(desktop, edges);
}

core::Result<std::optional<std::string>> check_control_text_length(std::string text) {
    // Length is tested before blankness, so an overlong run of spaces is an error and not an empty
    // answer.
    if (utf16_units(text) > kMaxTextUnits) return std::unexpected(text_error(kTextTooLongText));
    // An empty string counts as blank as well, since all_of holds for no characters. Just ASCII
    // white space is recognised here.
    const bool blank = std::ranges::all_of(text, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    if (blank) return std::nullopt;
    return text;
}

core::Result<std::vector<TextCandidate>> walk_controls_at_point(const TextQueryContext& context,
                                                                const platform::AccessibleInfo& root,
                                                                const core::DesktopRect& desktop,
                                                                const WindowTarget& target,
                                                                core::Point<std::int32_t> screen_point,
                                                                ProbeBudget& budget) {
    const std::int64_t px = std::int64_t{screen_point.x} - desktop.x;
    const std::int64_t py = std::int64_t{screen_point.y} - desktop.y;
    // The far bounds are exclusive, and the INT32_MAX tests keep the narrowing below exact.
    if (px < 0 || py < 0 || px >= desktop.width || py >= desktop.height || px > INT32_MAX || py > INT32_MAX)
        return std::unexpected(text_error(kControlPointOutOfRangeText));
    const core::Point<std::int32_t> point{static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)};

    std::vector<TextCandidate> candidates;
    platform::AccessibleRef parent = root.element;
    // The clip starts as the window's rectangle and shrinks to the winner's visible part at each
    // level, so a child reaching outside its parent is judged by what the parent lets show.
    core::Rect<std::int32_t> clip = target.rect;
    for (int level = 1;; ++level) {
        BRIVANTA_TRY(auto family, read_family(context, budget, parent, kMaxChildrenPerLevel));
        // A candidate's child count is known only one round later, when its own family is read.
        // Until then it holds 0.
        if (!candidates.empty()) candidates.back().child_count = family.child_count;
        // Round 25 exists just to look below the 24th element: no children there ends the walk
        // normally, one or more is an error.
        if (level > kMaxLevels) {
            if (family.child_count > 0) return std::unexpected(text_error(kTreeTooDeepText));
            return candidates;
        }
        std::optional<TextCandidate> winner;
        for (auto& child : family.children) {
            BRIVANTA_TRY_VOID(check_probe_budget(budget));
            if (budget.nodes_visited >= budget.node_cap)
                return std::unexpected(core::Error::untranslated(core::ErrorKind::budget, std::string(kNodeCapText)));
            ++budget.nodes_visited;
            const auto on_canvas = window_rect_on_canvas(desktop, screen_edges(child.extents));
            if (!on_canvas || child.offscreen) continue;
            const auto clipped = core::intersect(*on_canvas, clip).value_or(core::Rect<std::int32_t>{});
            if (!core::contains(clipped, point)) continue;
            // Any child of this process that covers the point fails the whole walk, even if a
            // smaller sibling would have won.
            if (child.process_id == context.own_process)
                return std::unexpected(text_error(kSubtreeOwnOverlayText));
            // The comparison is strict, so of two children with equal visible area the one listed
            // first wins.
            if (!winner || clipped.area() < winner->clipped.area())
                winner = TextCandidate{std::move(child), clipped, 0};
        }
        if (!winner) return candidates;
        clip = winner->clipped;
        parent = winner->info.element;
        candidates.push_back(std::move(*winner));
    }
}

core::Result<std::optional<std::string>> read_selection_control_text(const TextQueryContext& context,
                                                                     const core::DesktopRect& desktop,
                                                                     std::span<const WindowTarget> targets,
                                                                     const core::Rect<std::int32_t>& selection) {
    if (selection.width <= 0 || selection.height <= 0 || selection.x < 0 || selection.y < 0 ||
        std::int64_t{selection.x} + selection.width > std::int64_t{desktop.width} ||
        std::int64_t{selection.y} + selection.height > std::int64_t{desktop.height})
        return std::unexpected(text_error(kSelectionOffCanvasText));

    // The one window that shows the whole selection, unobstructed by any window above it.
    const WindowTarget* source = nullptr;
    // Windows are tried from the top down. One that overlaps the selection without holding all of
    // it hides part of whatever lies below, so the search ends there with no text.
    for (const auto& target : targets) {
        if (core::contains(target.rect, selection)) {
            source = &target;
            break;
        }
        if (core::intersect(target.rect, selection)) return std::nullopt;
    }
    if (!source) return std::nullopt;

    ProbeBudget budget = ProbeBudget::text();
    BRIVANTA_TRY_VOID(verify_control_source_window(context.windows, desktop, *source, context.own_process));
    // The centre is turned back into screen coordinates: with the desktop at x -1920 and a
    // selection at x 100 of width 41, cx is -1920 + 100 + 20 = -1800.
    const std::int64_t cx = std::int64_t{desktop.x} + selection.x + selection.width / 2;
    const std::int64_t cy = std::int64_t{desktop.y} + selection.y + selection.height / 2;
    if (cx > INT32_MAX || cy > INT32_MAX) return std::unexpected(text_error(kSelectionOverflowText));

    const auto frame = source->window_rect;
    BRIVANTA_TRY(auto root, budgeted_call(budget, [&] {
                     return context.accessibility.window_element(
                         source->window, source->process_id,
                         {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
                 }));
    BRIVANTA_TRY_VOID(check_root_element_process(root, *source));
    BRIVANTA_TRY(auto found, walk_controls_at_point(context, root, desktop, *source,
                                                    {static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)},
                                                    budget));
    std::vector<TextCandidate> candidates;
    candidates.reserve(found.size() + 1);
    // The root joins as the outermost candidate because a selection may equal the whole window.
    // Its count of 0 or 1 says only whether the walk found an element beneath the centre.
    candidates.push_back({root, source->rect, found.empty() ? 0 : 1});
    for (auto& c : found) candidates.push_back(std::move(c));

    std::optional<std::string> answer;
    const bool any_password = std::ranges::any_of(candidates, [](const auto& c) { return c.info.password; });
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto exact = window_rect_fully_on_canvas(desktop, screen_edges(it->info.extents));
        // The element's full extents are compared, not the clipped rectangle, so a partly hidden
        // control does not match by its visible rest.
        if (!exact || *exact != selection) continue;
        if (any_password) break;  // a password field anywhere in the chain: no text at all
        // An element with children is passed over, as its own text may not be all that shows in
        // its rectangle.
        if (it->child_count > 0) continue;
        // One more than the limit is requested, so that a text past the limit can be told from one
        // that just fits.
        BRIVANTA_TRY(auto text, budgeted_call(budget, [&] {
                         return context.accessibility.element_text(it->info.element, kMaxTextUnits + 1);
                     }));
        if (!text) continue;
        BRIVANTA_TRY(auto checked, check_control_text_length(std::move(*text)));
        if (!checked) continue;
        // The text belongs to the selection only if the control still stands where it matched, so
        // its extents are read again before the answer is accepted.
        BRIVANTA_TRY(auto again, read_family(context, budget, it->info.element, 0));
        if (again.self.extents != it->info.extents) return std::unexpected(text_error(kTextControlMovedText));
        answer = std::move(checked);
        break;
    }
    // Leaving the loop, with or without an answer, still leads through both final checks.
    BRIVANTA_TRY_VOID(check_probe_budget(budget));
    BRIVANTA_TRY_VOID(verify_control_source_window(context.windows, desktop, *source, context.own_process));
    return answer;
}

core::Result<std::optional<std::string>> read_selection_control_text(const core::DesktopRect& desktop,
                                                                     std::span<const WindowTarget> targets,
                                                                     const core::Rect<std::int32_t>& selection) {
    BRIVANTA_TRY(auto accessibility, platform::open_accessibility(250ms));
    // The context only refers to the client owned by this call, so it must not be kept beyond it.
    const TextQueryContext context{*accessibility, platform::window_system(), static_cast<std::uint32_t>(getpid())};
    return read_selection_control_text(context, desktop, targets, selection);
}

}  // namespace brivanta::detection
