/*
 * Computes sizes and positions for a tree of elements in a given viewport. compute_layout first
 * resolves inherited text styles, then Engine::layout passes size requests down and sizes back up
 * through run, which hands each element to the flex, grid, list or leaf code. Origins stay
 * relative to the parent until place walks the finished tree and makes them absolute, so it must
 * follow layout and run once. A memo per element address, shared by the whole pass, answers
 * repeated requests and can put a subtree back into an earlier state.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brivanta::ui {

namespace {

// Geometry written once for both axes: `main` is x for a row container and y for a column.
struct Axis {
    bool row;
    float& main(Size& s) const { return row ? s.width : s.height; }
    float& cross(Size& s) const { return row ? s.height : s.width; }
    float main(const Size& s) const { return row ? s.width : s.height; }
    float cross(const Size& s) const { return row ? s.height : s.width; }
    float& main(Point& p) const { return row ? p.x : p.y; }
    float& cross(Point& p) const { return row ? p.y : p.x; }
    float main_start(const Edges& e) const { return row ? e.left : e.top; }
    float main_sum(const Edges& e) const { return row ? e.horizontal() : e.vertical(); }
    float cross_start(const Edges& e) const { return row ? e.top : e.left; }
    float cross_sum(const Edges& e) const { return row ? e.vertical() : e.horizontal(); }
    std::optional<float> main(std::optional<float> w, std::optional<float> h) const {
        return row ? w : h;
    }
    std::optional<float> cross(std::optional<float> w, std::optional<float> h) const {
        return row ? h : w;
    }
};

// A request to size one element: definite border-box sizes where the parent fixed them, the
// space available for content-sized boxes, and the parent's inner size for fractions.
struct Request {
    std::optional<float> width = std::nullopt;
    std::optional<float> height = std::nullopt;
    std::optional<float> available_width = std::nullopt;
    std::optional<float> parent_width = std::nullopt;
    std::optional<float> parent_height = std::nullopt;
    // Size the content alone, as if the element's own width and height were automatic: the
    // content-based minimum of a flex item.
    bool content_only = false;
    friend bool operator==(const Request&, const Request&) = default;
};

// Whether the caller wants a size only (a flex base size, a content-based minimum, a column
// width) or the element laid out for good: its own geometry and its subtree left in place.
enum class Use : std::uint8_t { measure, arrange };

// What one layout of an element left: its size, its content extent, and where each child went
// with which of the child's own layouts (none for a child it did not lay out).
struct Arranged {
    Request request;
    Size box;
    Size content;
    // One entry per child, in the order of e.children. restore pairs them by index, so the number
    // of children must not change between the record and its use.
    std::vector<std::pair<Point, std::optional<std::size_t>>> children;
};

// The layouts one pass has worked out for an element, and which of them its subtree holds now.
// Nested boxes are asked for their size by every ancestor's measuring step; answering repeats
// from here, and putting a subtree back as an earlier layout left it, keeps a pass linear in the
// distinct questions instead of exponential in the depth.
struct Memo {
    std::vector<Arranged> layouts;
    // A text's size by wrap width: boxes asked differently often wrap it at the same width.
    std::vector<std::pair<std::optional<float>, Size>> texts;
    // Index into layouts, none until the element has been laid out in this pass. Parents store
    // such indices in their own records, so entries of layouts are appended or overwritten in
    // place, but not removed or reordered.
    std::optional<std::size_t> applied = std::nullopt;
};

float clamp_between(float v, std::optional<float> lo, std::optional<float> hi) {
    // The maximum is applied first so that the minimum wins when the two conflict: 50 with a
    // minimum of 80 and a maximum of 60 ends at 80. std::clamp would not do here, as its behaviour
    // is undefined when the low bound exceeds the high one.
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
}

Edges insets(const Style& s) {
    return {s.padding.top + s.border_widths.top, s.padding.right + s.border_widths.right,
            s.padding.bottom + s.border_widths.bottom, s.padding.left + s.border_widths.left};
}

bool in_flow(const Element& e) {
    return e.style.display != Display::none && e.style.position != Position::absolute;
}

TextStyle inherit(const TextStyle& parent, const TextStyle& own) {
    TextStyle t = parent;
    if (own.family) t.family = own.family;
    if (own.size) t.size = own.size;
    if (own.weight) t.weight = own.weight;
    if (own.italic) t.italic = own.italic;
    if (own.line_height) t.line_height = own.line_height;
    if (own.color) t.color = own.color;
    if (own.no_wrap) t.no_wrap = own.no_wrap;
    if (own.ellipsis) t.ellipsis = own.ellipsis;
    return t;
}

void resolve_text(Element& e, const TextStyle& parent) {
    // Must run before sizing, so that text elements carry their resolved style when they are
    // measured. Rows of a uniform list don't exist yet at that point; uniform_list calls this for
    // them as it builds them.
    e.resolved_text = inherit(parent, e.style.text);
    for (auto& c : e.children)
        resolve_text(c, e.resolved_text);
}

// The scroll offset of a scroll area or list, kept within its content.
float clamped_scroll(LayoutHost& host, const Element& e) {
    return std::clamp(host.scroll_offset(*e.id), 0.0f, max_scroll_offset(e));
}

class Engine {
public:
    explicit Engine(LayoutHost& host) : host_(host) {}

    Size layout(Element& e, const Request& r, Use use = Use::arrange);
    void place(Element& e, Point origin);

private:
    Size run(Element& e, const Request& r);
    // Puts the element and its subtree back as its layout `index` of this pass left them.
    void restore(Element& e, std::size_t index);
    // Drops what the pass knows of an element's subtree before its elements are destroyed, so
    // a new element built at the same address starts unknown.
    void forget_children(const Element& e);
    Size content(Element& e, std::optional<float> inner_w, std::optional<float> inner_h,
                 std::optional<float> avail_inner_w);
    Size leaf_content(Element& e, std::optional<float> inner_w, std::optional<float> avail);
    Size flex(Element& e, std::optional<float> inner_w, std::optional<float> inner_h,
              std::optional<float> avail_inner_w);
    Size grid(Element& e, std::optional<float> inner_w, std::optional<float> avail_inner_w);
    Size uniform_list(Element& e, std::optional<float> inner_w, std::optional<float> inner_h);
    void position_absolute(Element& e, Size box, Edges parent_border);

    LayoutHost& host_;
    // Keyed by address, so an element must not move or be destroyed during the pass while it has
    // an entry. References to the values stay valid when an unordered_map grows, which the
    // recursion relies on.
    std::unordered_map<const Element*, Memo> memo_;
};

Size Engine::layout(Element& e, const Request& r, Use use) {
    // Looks for an earlier run with an equal request. A measuring caller needs the size alone and
    // takes it from the record, whatever state the subtree is in; an arranging caller also needs
    // the subtree to hold that layout. A miss runs the element for real in both cases, so
    // measuring can leave the subtree in a state that a later arranging call replaces.
    std::optional<std::size_t> known;
    {
        const Memo& memo = memo_[&e];
        for (std::size_t i = 0; i < memo.layouts.size() && !known; ++i)
            if (memo.layouts[i].request == r) known = i;
        if (known) {
            const Size box = memo.layouts[*known].box;
            if (use == Use::measure || memo.applied == known) return box;
            // A list builds its rows anew each time, so the rows an earlier layout placed are gone.
            if (e.kind != Element::Kind::uniform_list) {
                restore(e, *known);
                return box;
            }
        }
    }
    const Size box = run(e, r);
    Arranged arranged{.request = r, .box = box, .content = e.content_size, .children = {}};
    arranged.children.reserve(e.children.size());
    for (const auto& c : e.children) {
        const auto it = memo_.find(&c);
        arranged.children.emplace_back(c.bounds.origin, it == memo_.end() ? std::nullopt : it->second.applied);
    }
    // The map's nodes stay put while the subtree runs, but look again: it may have rehashed.
    Memo& memo = memo_[&e];
    // Only a uniform list gets here with a known request. Its record is overwritten in the old
    // slot, so indices stored by parents still lead to the same request.
    if (known) {
        memo.layouts[*known] = std::move(arranged);
    } else {
        known = memo.layouts.size();
        memo.layouts.push_back(std::move(arranged));
    }
    memo.applied = known;
    return box;
}

void Engine::restore(Element& e, std::size_t index) {
    Memo& memo = memo_.at(&e);
    const Arranged& arranged = memo.layouts[index];
    e.bounds.size = arranged.box;
    e.content_size = arranged.content;
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        const auto& [origin, child_layout] = arranged.children[i];
        if (!child_layout) continue;
        Element& c = e.children[i];
        // The child's recorded request is found in its memo: layout returns at once if the child
        // already holds that state, restores it further down if not, and rebuilds the rows of a
        // list. It leaves the child's own origin alone, so the parent's record supplies that.
        layout(c, memo_.at(&c).layouts[*child_layout].request);
        c.bounds.origin = origin;
    }
    memo.applied = index;
}

void Engine::forget_children(const Element& e) {
    for (const auto& c : e.children) {
        forget_children(c);
        memo_.erase(&c);
    }
}

Size Engine::run(Element& e, const Request& r) {
    const Style& s = e.style;
    if (s.display == Display::none) {
        e.bounds.size = {};
        return {};
    }
    const Edges in = insets(s);
    const auto min_w = s.min_width.resolve(r.parent_width);
    const auto max_w = s.max_width.resolve(r.parent_width);
    const auto min_h = s.min_height.resolve(r.parent_height);
    const auto max_h = s.max_height.resolve(r.parent_height);

    std::optional<float> w = r.width          ? r.width
                             : r.content_only ? std::nullopt
                                              : s.width.resolve(r.parent_width);
    std::optional<float> h = r.height         ? r.height
                             : r.content_only ? std::nullopt
                                              : s.height.resolve(r.parent_height);
    // The floor at padding plus border comes last and beats even the maximum: a width of 10 with
    // insets of 24 becomes 24, which leaves an inner width of 0.
    if (w) w = std::max(clamp_between(*w, min_w, max_w), in.horizontal());
    if (h) h = std::max(clamp_between(*h, min_h, max_h), in.vertical());

    // The room for content is capped by the maximum width so that text wraps within it: 500
    // available, a maximum of 300 and insets of 20 leave 280.
    std::optional<float> avail = w ? w : r.available_width;
    if (avail && max_w) avail = std::min(*avail, *max_w);
    const auto inner = [](std::optional<float> v, float pad) -> std::optional<float> {
        if (!v) return std::nullopt;
        return std::max(0.0f, *v - pad);
    };
    Size c = content(e, inner(w, in.horizontal()), inner(h, in.vertical()),
                     inner(avail, in.horizontal()));
    Size box{w ? *w : clamp_between(c.width + in.horizontal(), min_w, max_w),
             h ? *h : clamp_between(c.height + in.vertical(), min_h, max_h)};
    e.bounds.size = box;
    e.content_size = c;
    // Absolute children come last because they are placed against the finished box, and they add
    // nothing to its size.
    for (auto& child : e.children)
        if (child.style.display != Display::none && child.style.position == Position::absolute)
            position_absolute(child, box, s.border_widths);
    return box;
}

Size Engine::content(Element& e, std::optional<float> inner_w, std::optional<float> inner_h,
                     std::optional<float> avail_inner_w) {
    switch (e.kind) {
    case Element::Kind::div:
        if (e.style.display == Display::grid) return grid(e, inner_w, avail_inner_w);
        return flex(e, inner_w, inner_h, avail_inner_w);
    case Element::Kind::uniform_list:
        return uniform_list(e, inner_w, inner_h);
    case Element::Kind::text:
    case Element::Kind::image:
    case Element::Kind::svg:
    case Element::Kind::canvas:
        return leaf_content(e, inner_w, avail_inner_w);
    }
    return {};
}

Size Engine::leaf_content(Element& e, std::optional<float> inner_w, std::optional<float> avail) {
    switch (e.kind) {
    case Element::Kind::text: {
        const std::optional<float> wrap = inner_w ? inner_w : avail;
        auto& texts = memo_[&e].texts;
        for (const auto& [width, size] : texts)
            if (width == wrap) return size;
        const Size size = host_.measure_text(e, wrap);
        memo_[&e].texts.emplace_back(wrap, size);
        return size;
    }
    case Element::Kind::image: {
        if (e.image.is_empty()) return {};
        const auto& frame = *e.image.frame(0);
        // Frame pixels divided by the scale give the logical size: 64 pixels at scale 2 take 32. A
        // scale of zero or less counts as 1, which also avoids dividing by zero.
        const float scale = e.image.scale() > 0 ? e.image.scale() : 1.0f;
        return {static_cast<float>(frame.width) / scale, static_cast<float>(frame.height) / scale};
    }
    case Element::Kind::svg:
        return {e.icon_size, e.icon_size};
    default:
        return {};
    }
}

struct FlexItem {
    Element* element;
    float base = 0; // flex base size (outer less margins), main axis
    float hypothetical = 0;
    float target = 0;
    std::optional<float> min_main = std::nullopt;
    std::optional<float> max_main = std::nullopt;
    float margin_main = 0;
    float margin_cross = 0;
    bool frozen = false;
    float cross = 0; // border-box cross size
};

// Distributes a line's free space by grow or shrink factors, freezing items that hit their
// min/max until what is left fits (the flexbox resolution loop).
void resolve_flexible_lengths(std::vector<FlexItem*>& line, float inner_main, float gaps) {
    // Whether the line grows or shrinks is decided once, from the hypothetical sizes. Say three
    // items of base 50 and grow 1 share 300, and one has a maximum of 60. The first round gives
    // 100 each and clamps that one to 60, which freezes it. The second has 140 left over the bases
    // of the other two, so they get 120 each and the line is full.
    float used_hypothetical = gaps;
    for (auto* item : line)
        used_hypothetical += item->hypothetical + item->margin_main;
    const bool growing = inner_main > used_hypothetical;
    for (auto* item : line) {
        item->target = item->base;
        const float factor = growing ? item->element->style.grow : item->element->style.shrink;
        // Items that can't flex in this direction are settled at once: those with a factor of 0,
        // and those whose limit already moved them the other way, such as a base of 50 raised to
        // 80 by a minimum while the line shrinks.
        if (factor == 0 || (growing && item->base > item->hypothetical) ||
            (!growing && item->base < item->hypothetical)) {
            item->frozen = true;
            item->target = item->hypothetical;
        }
    }
    // A round that leads to another has frozen at least one item, so size + 1 rounds are enough;
    // once every item is frozen, the factors sum to 0 and the loop ends.
    for (int round = 0; round <= static_cast<int>(line.size()); ++round) {
        float free = inner_main - gaps;
        float factors = 0;
        for (auto* item : line) {
            free -= item->margin_main + (item->frozen ? item->target : item->base);
            // Shrinking is weighted by base, so large items give up more: bases of 100 and 300
            // with shrink 1 in a space of 320 lose 20 and 60.
            if (!item->frozen)
                factors +=
                    growing ? item->element->style.grow : item->element->style.shrink * item->base;
        }
        if (factors == 0) break;
        float violation = 0;
        for (auto* item : line) {
            if (item->frozen) continue;
            const float share = growing ? item->element->style.grow / factors
                                        : item->element->style.shrink * item->base / factors;
            const float unclamped = item->base + free * share;
            item->target = clamp_between(unclamped, item->min_main, item->max_main);
            item->target = std::max(item->target, 0.0f);
            // The net of what clamping added and took away. Above 0, minimums claimed too much
            // room and the items they raised are frozen; below 0, the items cut by a maximum are.
            // The others get a new share in the next round. At 0 the targets already fill the
            // space.
            violation += item->target - unclamped;
        }
        bool any = false;
        for (auto* item : line) {
            if (item->frozen) continue;
            const float share = growing ? item->element->style.grow / factors
                                        : item->element->style.shrink * item->base / factors;
            const float unclamped = item->base + free * share;
            const bool clamped_up = item->target > unclamped;
            const bool clamped_down = item->target < unclamped;
            if ((violation > 0 && clamped_up) || (violation < 0 && clamped_down) ||
                (violation == 0 && (clamped_up || clamped_down))) {
                item->frozen = true;
                any = true;
            }
        }
        if (!any || violation == 0) break;
    }
}

Size Engine::flex(Element& e, std::optional<float> inner_w, std::optional<float> inner_h,
                  std::optional<float> avail_inner_w) {
    // The steps build on each other: base sizes, then lines, then main sizes within a line, then
    // cross sizes, which need the main size because the height of text follows from its width,
    // then placement.
    const Style& s = e.style;
    const Axis ax{s.direction == FlexDirection::row};
    const float main_gap = ax.row ? s.column_gap : s.row_gap;
    const float cross_gap = ax.row ? s.row_gap : s.column_gap;
    const std::optional<float> inner_main = ax.main(inner_w, inner_h);
    const std::optional<float> inner_cross = ax.cross(inner_w, inner_h);
    const std::optional<float> avail_main = ax.row ? (inner_w ? inner_w : avail_inner_w) : inner_h;

    std::vector<FlexItem> items;
    for (auto& child : e.children)
        if (in_flow(child)) items.push_back(FlexItem{.element = &child});

    // Flex base sizes and automatic minimums.
    for (auto& item : items) {
        Element& c = *item.element;
        const Style& cs = c.style;
        item.margin_main = ax.main_sum(cs.margin);
        item.margin_cross = ax.cross_sum(cs.margin);
        const Length& main_len = ax.row ? cs.width : cs.height;
        const Length& min_len = ax.row ? cs.min_width : cs.min_height;
        const Length& max_len = ax.row ? cs.max_width : cs.max_height;
        const auto specified = main_len.resolve(inner_main);
        item.max_main = max_len.resolve(inner_main);
        std::optional<float> cross_definite;
        const Length& cross_len = ax.row ? cs.height : cs.width;
        if (!cross_len.is_auto()) cross_definite = cross_len.resolve(inner_cross);
        // Measures the item's main size without settling its layout. A column needs the width
        // first, because the height of text depends on it: the item's definite width, or the inner
        // width less margins when the container stretches it. Otherwise the width is just offered
        // as available room.
        const auto measure_main = [&](std::optional<float> avail, bool content_only) {
            Request r{
                .parent_width = inner_w, .parent_height = inner_h, .content_only = content_only};
            if (ax.row) {
                r.available_width = avail;
                r.height = cross_definite;
            } else {
                r.width = cross_definite ? cross_definite
                          : (inner_w && s.align_items == Align::stretch && !cs.align_self)
                              ? std::optional<float>(std::max(0.0f, *inner_w - item.margin_cross))
                              : std::nullopt;
                r.available_width =
                    inner_w ? std::optional<float>(*inner_w - item.margin_cross) : avail_inner_w;
            }
            return ax.main(layout(c, r, Use::measure));
        };
        if (auto b = cs.basis.resolve(inner_main)) {
            item.base = *b;
        } else if (specified) {
            item.base = *specified;
        } else {
            item.base = measure_main(
                avail_main ? std::optional<float>(*avail_main - item.margin_main) : std::nullopt,
                false);
        }
        if (!min_len.is_auto()) {
            item.min_main = min_len.resolve(inner_main);
        } else {
            // Keeps an item from shrinking below its content unless it clips or scrolls. In a row,
            // offering a width of 0 makes text wrap as tightly as the host lets it; a column
            // ignores that argument, so its minimum is the content height. If the content needs
            // 80, a specified width of 200 gives a minimum of 80, and one of 50 gives 50.
            const bool scrolls = (ax.row ? cs.overflow_x : cs.overflow_y) != Overflow::visible;
            if (!scrolls) {
                // Content-based minimum: the min-content size, never above a specified size.
                float automatic = measure_main(0.0f, true);
                if (specified) automatic = std::min(automatic, *specified);
                if (item.max_main) automatic = std::min(automatic, *item.max_main);
                item.min_main = automatic;
            }
        }
        item.hypothetical = clamp_between(item.base, item.min_main, item.max_main);
    }

    // Lines. A wrapping container without a definite main size (a row of chips in a centred
    // column) still wraps at the room it is given, as its fit-content width would.
    const std::optional<float> wrap_main = inner_main ? inner_main : avail_main;
    std::vector<std::vector<FlexItem*>> lines(1);
    float line_used = 0;
    for (auto& item : items) {
        const float outer = item.hypothetical + item.margin_main;
        // The first item of a line stays there however wide it is, so no line is left empty behind
        // it. The 0.001 absorbs rounding when items fill the line exactly. With room for 100, a
        // gap of 10 and items of 40, two take 90 and the third would reach 140, so it wraps.
        if (s.wrap && wrap_main && !lines.back().empty() &&
            line_used + main_gap + outer > *wrap_main + 0.001f) {
            lines.emplace_back();
            line_used = 0;
        }
        line_used += (lines.back().empty() ? 0 : main_gap) + outer;
        lines.back().push_back(&item);
    }

    const auto align_of = [&](const Element& c) {
        return c.style.align_self.value_or(s.align_items);
    };
    const auto final_request = [&](FlexItem& item, std::optional<float> cross) {
        Request r{.parent_width = inner_w, .parent_height = inner_h};
        if (ax.row) {
            r.width = item.target;
            r.height = cross;
        } else {
            r.height = item.target;
            r.width = cross;
            r.available_width =
                inner_w ? std::optional<float>(*inner_w - item.margin_cross) : avail_inner_w;
        }
        return r;
    };

    Size total{};
    float cross_cursor = 0;
    float widest_line = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        auto& line = lines[li];
        const float gaps = line.empty() ? 0 : main_gap * static_cast<float>(line.size() - 1);
        if (inner_main) {
            resolve_flexible_lengths(line, *inner_main, gaps);
        } else {
            for (auto* item : line)
                item->target = item->hypothetical;
        }
        // Cross sizes with the main size fixed.
        float line_cross = 0;
        for (auto* item : line) {
            Element& c = *item->element;
            const Length& cross_len = ax.row ? c.style.height : c.style.width;
            item->cross = ax.cross(layout(c, final_request(*item, cross_len.resolve(inner_cross))));
            line_cross = std::max(line_cross, item->cross + item->margin_cross);
        }
        // A container that doesn't wrap has a single line, which takes the whole definite cross
        // size, so items align against the container and not against the largest item.
        if (!s.wrap && inner_cross) line_cross = *inner_cross;
        for (auto* item : line) {
            Element& c = *item->element;
            const Length& cross_len = ax.row ? c.style.height : c.style.width;
            // Stretching needs the line's final cross size, hence a second loop. In a line of 50,
            // an item whose margins add up to 10 is laid out again at 40, so that its subtree fits
            // the new size.
            if (align_of(c) == Align::stretch && cross_len.is_auto()) {
                const Length& max_cross = ax.row ? c.style.max_height : c.style.max_width;
                const Length& min_cross = ax.row ? c.style.min_height : c.style.min_width;
                const float stretched =
                    clamp_between(line_cross - item->margin_cross, min_cross.resolve(inner_cross),
                                  max_cross.resolve(inner_cross));
                if (stretched != item->cross) {
                    item->cross = stretched;
                    layout(c, final_request(*item, stretched));
                }
            }
        }
        // Main-axis placement.
        float used = gaps;
        for (auto* item : line)
            used += item->target + item->margin_main;
        // Kept at 0 when the items overflow, so that end and center don't push them out past the
        // start edge.
        const float free = inner_main ? std::max(0.0f, *inner_main - used) : 0.0f;
        float cursor = 0;
        float between = main_gap;
        const float n = static_cast<float>(line.size());
        // With 120 free and three items, space_between adds 60 to each of the two gaps,
        // space_around puts 20 at the ends and adds 40 between, and space_evenly uses 30 in all
        // four places. What goes between items comes on top of main_gap.
        switch (s.justify) {
        case Justify::start:
            break;
        case Justify::end:
            cursor = free;
            break;
        case Justify::center:
            cursor = free / 2;
            break;
        case Justify::space_between:
            if (line.size() > 1) between += free / (n - 1);
            break;
        case Justify::space_around:
            cursor = free / (2 * n);
            between += free / n;
            break;
        case Justify::space_evenly:
            cursor = free / (n + 1);
            between += free / (n + 1);
            break;
        }
        for (auto* item : line) {
            Element& c = *item->element;
            Point local{};
            ax.main(local) = cursor + ax.main_start(c.style.margin);
            float offset = 0;
            const float slack = line_cross - item->cross - item->margin_cross;
            switch (align_of(c)) {
            case Align::start:
            case Align::stretch:
                break;
            case Align::end:
                offset = slack;
                break;
            case Align::center:
                offset = slack / 2;
                break;
            }
            ax.cross(local) = cross_cursor + offset + ax.cross_start(c.style.margin);
            c.bounds.origin = local;
            cursor += item->target + item->margin_main + between;
        }
        widest_line = std::max(widest_line, used);
        cross_cursor += line_cross + (li + 1 < lines.size() ? cross_gap : 0);
    }
    // Wrapped onto several lines, the container takes all the room it was given.
    ax.main(total) = !inner_main && lines.size() > 1 && wrap_main ? *wrap_main : widest_line;
    ax.cross(total) = cross_cursor;
    return total;
}

Size Engine::grid(Element& e, std::optional<float> inner_w, std::optional<float> avail_inner_w) {
    const Style& s = e.style;
    const int columns = std::max(1, s.grid_columns);
    const float gaps = s.column_gap * static_cast<float>(columns - 1);
    std::optional<float> width = inner_w ? inner_w : avail_inner_w;
    float column_w = 0;
    if (width) {
        // Columns are equal: a width of 320 with three columns and gaps of 10 gives 100 each, and
        // a span of 2 then covers 210, the gap inside it included.
        column_w = std::max(0.0f, (*width - gaps) / static_cast<float>(columns));
    } else {
        for (auto& c : e.children)
            if (in_flow(c)) column_w = std::max(column_w, layout(c, {}, Use::measure).width);
    }
    std::vector<Element*> row;
    float y = 0;
    int column = 0;
    // Closes the current row: the tallest cell sets its height, and cells of another height are
    // laid out again to fill it if their own is automatic. It reads the cells' bounds, so they
    // must have been arranged, not just measured.
    const auto finish_row = [&] {
        if (row.empty()) return;
        float row_h = 0;
        for (auto* c : row)
            row_h = std::max(row_h, c->bounds.size.height);
        for (auto* c : row)
            if (c->style.height.is_auto() && c->bounds.size.height != row_h) {
                const float x = c->bounds.origin.x;
                layout(*c, {.width = c->bounds.size.width, .height = row_h});
                c->bounds.origin = {x, y};
            }
        y += row_h + s.row_gap;
        row.clear();
        column = 0;
    };
    for (auto& c : e.children) {
        if (!in_flow(c)) continue;
        const int span = std::clamp(c.style.grid_column_span, 1, columns);
        // A span that doesn't fit moves to a new row and leaves the rest of this one empty: spans
        // of 2 and 2 in three columns take two rows. The clamp above makes sure that a span fits
        // an empty row.
        if (column + span > columns) finish_row();
        const float w =
            column_w * static_cast<float>(span) + s.column_gap * static_cast<float>(span - 1);
        layout(c, {.width = w, .parent_width = inner_w});
        c.bounds.origin = {(column_w + s.column_gap) * static_cast<float>(column), y};
        row.push_back(&c);
        column += span;
    }
    finish_row();
    const float height = y > 0 ? y - s.row_gap : 0;
    return {width ? *width : column_w * static_cast<float>(columns) + gaps, height};
}

Size Engine::uniform_list(Element& e, std::optional<float> inner_w, std::optional<float> inner_h) {
    forget_children(e);
    e.children.clear();
    if (e.list_count == 0 || !e.list_items) return {};
    // Row height comes from the first row; every row shares it.
    auto probe = e.list_items(0, 1);
    if (probe.empty()) return {};
    resolve_text(probe.front(), e.resolved_text);
    // At least 1, since this height divides the scroll offset below and decides how many rows get
    // built.
    const float row_h =
        std::max(1.0f, layout(probe.front(), {.width = inner_w}, Use::measure).height);
    // forget_children leaves the element's own entry alone, so the probe's is erased as well.
    // Otherwise a row later built at its address could be answered from the probe's record.
    forget_children(probe.front());
    memo_.erase(&probe.front());
    const float count = static_cast<float>(e.list_count);
    const float viewport = inner_h ? *inner_h : row_h * count;
    // The limit is worked out here because max_scroll_offset reads sizes that run stores after
    // this method returns.
    const float offset = e.id ? std::clamp(host_.scroll_offset(*e.id), 0.0f,
                                           std::max(0.0f, row_h * count - viewport))
                              : 0.0f;
    // Takes in rows that are partly visible: with rows of 20, a viewport of 100 and an offset of
    // 50, first is 2 and last is 8, so rows 2 to 7 are built.
    const auto first = static_cast<std::size_t>(std::floor(offset / row_h));
    const auto last =
        std::min(e.list_count, static_cast<std::size_t>(std::ceil((offset + viewport) / row_h)));
    if (first < last) {
        e.children = e.list_items(first, last);
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            resolve_text(e.children[i], e.resolved_text);
            layout(e.children[i], {.width = inner_w, .height = row_h});
            // Counted from the top of the full list, as if all rows existed. place subtracts the
            // scroll offset, so with rows of 20 and an offset of 50, row 2 at 40 lands at -10.
            e.children[i].bounds.origin = {0, row_h * static_cast<float>(first + i)};
        }
    }
    return {inner_w ? *inner_w : 0, row_h * count};
}

void Engine::position_absolute(Element& c, Size box, Edges border) {
    // Insets count from the parent's padding box: inside its border. The border comes by value:
    // laying out the child below positions its own absolute children with their parent's border.
    const Style& cs = c.style;
    const float cb_w = std::max(0.0f, box.width - border.horizontal());
    const float cb_h = std::max(0.0f, box.height - border.vertical());
    Request r{.available_width = cb_w, .parent_width = cb_w, .parent_height = cb_h};
    // Two opposite insets fix an automatic size: a width of 200 with left 10 and right 30 leaves
    // 160, less margins. Otherwise the child is sized by its own style, or by its content within
    // the available width.
    if (cs.inset_left && cs.inset_right && cs.width.is_auto())
        r.width = std::max(0.0f, cb_w - *cs.inset_left - *cs.inset_right - cs.margin.horizontal());
    if (cs.inset_top && cs.inset_bottom && cs.height.is_auto())
        r.height = std::max(0.0f, cb_h - *cs.inset_top - *cs.inset_bottom - cs.margin.vertical());
    // The size must be known before the child can be anchored to the right or bottom edge: without
    // margins, right 10 and a width of 50 in 200 put x at 140. With both insets set, left and top
    // win; with neither, the child sits in the top left corner, moved by its margins.
    const Size size = layout(c, r);
    float x = cs.margin.left;
    float y = cs.margin.top;
    if (cs.inset_left)
        x += *cs.inset_left;
    else if (cs.inset_right)
        x = cb_w - *cs.inset_right - size.width - cs.margin.right;
    if (cs.inset_top)
        y += *cs.inset_top;
    else if (cs.inset_bottom)
        y = cb_h - *cs.inset_bottom - size.height - cs.margin.bottom;
    // Relative to the parent's border box, while in-flow origins count from the content box; place
    // adds the insets for the latter alone.
    c.bounds.origin = {border.left + x, border.top + y};
}

void Engine::place(Element& e, Point origin) {
    // Adds to the local origin in place, so a second call without a new layout would shift
    // everything twice.
    e.bounds.origin = {origin.x + e.bounds.origin.x, origin.y + e.bounds.origin.y};
    const Edges in = insets(e.style);
    float scroll = 0;
    if ((e.kind == Element::Kind::uniform_list || e.style.overflow_y == Overflow::scroll) && e.id)
        scroll = clamped_scroll(host_, e);
    for (auto& c : e.children) {
        if (c.style.display == Display::none) continue;
        if (c.style.position == Position::absolute) {
            // Absolute children get the origin without the scroll offset, so they stay put while
            // in-flow content moves.
            place(c, e.bounds.origin);
        } else {
            place(c, {e.bounds.origin.x + in.left, e.bounds.origin.y + in.top - scroll});
        }
    }
}

} // namespace

float max_scroll_offset(const Element& e) {
    // Needs the sizes that layout stores. Content of 500 in a box of 220 with insets of 20 gives
    // 500 - 200 = 300; content that fits gives 0.
    const float viewport = e.bounds.size.height - insets(e.style).vertical();
    return std::max(0.0f, e.content_size.height - viewport);
}

void compute_layout(Element& root, Size viewport, LayoutHost& host) {
    resolve_text(root, {});
    // A new engine for each call: its memo doesn't notice changes of style, so it must not outlive
    // the pass.
    Engine engine(host);
    Request r{.available_width = viewport.width,
              .parent_width = viewport.width,
              .parent_height = viewport.height};
    if (root.style.width.is_auto()) r.width = viewport.width;
    if (root.style.height.is_auto()) r.height = viewport.height;
    engine.layout(root, r);
    // place adds to this origin, and one left from an earlier call would shift the whole tree.
    root.bounds.origin = {};
    engine.place(root, {});
}

} // namespace brivanta::ui
