/*
 * Walks two painted element trees in step and collects the clipped rectangles where their pixels
 * may differ. A pair that looks different adds what each side paints itself, and an element that
 * appears, goes or changes kind adds its whole subtree. Hover groups are worked out once per frame
 * when the Differ is built, and feed the background comparison. Clips narrow on the way down, so
 * an element adds nothing outside the area it is seen through.
 */
#include "ui/frame_damage.hpp"

#include <algorithm>
#include <cmath>

#include "ui/paint_rules.hpp"
#include "ui/text.hpp"

namespace brivanta::ui {

namespace {

bool visible(const Element* e) { return e != nullptr && e->style.display != Display::none; }

Bounds grown(const Bounds& box, float by) {
    return {{box.left() - by, box.top() - by}, {box.size.width + 2 * by, box.size.height + 2 * by}};
}

// The farthest a box's painted shadows reach past it: the blur's margin on top of the spread and
// the offset.
float shadow_reach(const Style& s) {
    float reach = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, s.shadows.size()); ++i) {
        const BoxShadow& shadow = s.shadows[i];
        // The larger offset is applied to all sides, and a negative spread or blur counts as 0.
        // With spread 2, offset (0, 4) and blur 8 the reach is 2 + 4 + 16 + 2 = 24.
        reach = std::max(reach, std::max(0.0f, shadow.spread) + std::max(std::abs(shadow.offset.x), std::abs(shadow.offset.y)) +
                                    2 * std::max(0.0f, shadow.blur) + 2);
    }
    return reach;
}

// A border counts only with a colour that is not fully transparent and at least one side wider
// than 0; a shadow counts even without a background.
bool paints_box(const Element& e, const std::optional<Rgba>& background) {
    const Style& s = e.style;
    const bool border = s.border_color.a > 0 && (s.border_widths.left > 0 || s.border_widths.top > 0 ||
                                                 s.border_widths.right > 0 || s.border_widths.bottom > 0);
    return (background && background->a > 0) || border || !s.shadows.empty();
}

// A text may run past its box (a word too long for the width, a line that does not wrap, more
// lines than the height): its laid-out size from the box's corner counts too.
Bounds text_extent(const Element& e) {
    const Size laid_out = measure_text(e.text, e.resolved_text, e.bounds.size.width);
    // The extent never shrinks below the box. Text laid out 130 wide in a box 100 wide gives 130,
    // then 134 once grown by 2 on each side.
    const float width = std::max(e.bounds.size.width, laid_out.width);
    const float height = std::max(e.bounds.size.height, laid_out.height);
    return grown({e.bounds.origin, {width, height}}, 2);
}

class Differ {
public:
    Differ(const PaintedFrame& before, const PaintedFrame& after)
        : before_{before, groups_of(before)}, after_{after, groups_of(after)} {}

    struct Side {
        const PaintedFrame& frame;
        HoverGroups groups;
    };

    // Children are paired by index, not by identity: a row inserted at the front makes each later
    // row meet its former neighbour, so those that differ are damaged as well.
    void compare(const Element* a, const Bounds& clip_a, const Element* b, const Bounds& clip_b) {
        const bool va = visible(a), vb = visible(b);
        if (!va && !vb) return;
        if (!va || !vb || a->kind != b->kind) {
            if (va) add_subtree(*a, clip_a, before_);
            if (vb) add_subtree(*b, clip_b, after_);
            return;
        }
        if (!same_look(*a, clip_a, *b, clip_b)) {
            // Both frames count: an element moved from x 10 to x 50 needs its old box cleared and
            // its new one drawn. Its children are still compared separately below.
            add_own(*a, clip_a, before_);
            add_own(*b, clip_b, after_);
            // A fade is laid over everything inside the element.
            if (a->style.opacity != b->style.opacity) {
                add_subtree(*a, clip_a, before_);
                add_subtree(*b, clip_b, after_);
                // Both subtrees are already covered in full, so comparing the children would only
                // add duplicates.
                return;
            }
        } else if (b->kind == Element::Kind::canvas) {
            // The key, extent and parts are equal here, so only the areas the new canvas reports
            // as changed are added.
            for (const Bounds& change : b->paint_changes)
                add(change, clip_b);
        }
        const Bounds inner_a = child_clip(*a, clip_a), inner_b = child_clip(*b, clip_b);
        // The longer list sets the count: with 3 children before and 5 after, indexes 3 and 4 meet
        // null and count as appearing.
        const std::size_t n = std::max(a->children.size(), b->children.size());
        for (std::size_t i = 0; i < n; ++i)
            compare(i < a->children.size() ? &a->children[i] : nullptr, inner_a,
                    i < b->children.size() ? &b->children[i] : nullptr, inner_b);
    }

    const Side& before() const { return before_; }
    const Side& after() const { return after_; }
    // Moves the list out, so it is called last.
    std::vector<Bounds> take() { return std::move(damage_); }

    void add_subtree(const Element& e, const Bounds& clip, const Side& side) {
        if (!visible(&e)) return;
        add_own(e, clip, side);
        const Bounds inner = child_clip(e, clip);
        for (const auto& c : e.children)
            add_subtree(c, inner, side);
    }

private:
    static HoverGroups groups_of(const PaintedFrame& frame) {
        return frame.root ? hover_groups(*frame.root, frame.pointer, frame.pointer_inside) : HoverGroups{};
    }

    // Each side uses its own pointer, clip and hover groups, so a moved pointer alone can make two
    // otherwise equal elements differ.
    static std::optional<Rgba> background(const Element& e, const Bounds& clip, const Side& side) {
        const bool hovered = side.frame.pointer_inside && hovered_at(e, clip, side.frame.pointer);
        return painted_background(e, hovered, side.groups);
    }

    // Judges only what the pair paints itself; differences among the children are left to compare.
    bool same_look(const Element& a, const Bounds& clip_a, const Element& b, const Bounds& clip_b) const {
        if (a.bounds != b.bounds || clip_a != clip_b || !(a.style == b.style) ||
            background(a, clip_a, before_) != background(b, clip_b, after_))
            return false;
        switch (b.kind) {
        case Element::Kind::text:
            return a.text == b.text && a.resolved_text == b.resolved_text && a.text_spans == b.text_spans;
        case Element::Kind::image:
            return a.image == b.image && a.sampling == b.sampling && a.image_opacity == b.image_opacity;
        case Element::Kind::svg:
            // Equal pointers settle it without reading the sources; separate copies with equal
            // contents also count as the same.
            return a.svg_tint == b.svg_tint && a.icon_size == b.icon_size &&
                   (a.svg_source == b.svg_source || (a.svg_source && b.svg_source && *a.svg_source == *b.svg_source));
        case Element::Kind::canvas:
            // A canvas without a key never counts as unchanged, even when neither frame has one,
            // so it is damaged in each comparison.
            return a.paint_key && a.paint_key == b.paint_key && a.paint_extent == b.paint_extent &&
                   a.paint_parts == b.paint_parts;
        // These kinds paint nothing beyond the box, whose style and background were compared
        // above.
        case Element::Kind::div:
        case Element::Kind::uniform_list:
            return true;
        }
        return false;
    }

    // What the element paints itself, before its children.
    void add_own(const Element& e, const Bounds& clip, const Side& side) {
        switch (e.kind) {
        case Element::Kind::text:
            add(text_extent(e), clip);
            break;
        case Element::Kind::image:
        case Element::Kind::svg:
            add(e.bounds, clip);
            break;
        case Element::Kind::canvas:
            // Without a key the canvas may have painted anywhere it is seen.
            if (e.paint_key && !e.paint_parts.empty()) {
                for (const Bounds& part : e.paint_parts)
                    add(part, clip);
            } else {
                // A keyed canvas without parts covers its stated extent, or its bounds when it
                // gives none.
                add(e.paint_key ? e.paint_extent.value_or(e.bounds) : clip, clip);
            }
            break;
        case Element::Kind::div:
        case Element::Kind::uniform_list:
            break;
        }
        if (paints_box(e, background(e, clip, side))) add(grown(e.bounds, shadow_reach(e.style)), clip);
    }

    // Anti-aliased edges at fractional positions touch the pixel beyond.
    void add(const Bounds& box, const Bounds& clip) {
        // Growing comes before clipping, so the extra pixel cannot spill past the clip.
        const Bounds seen = grown(box, 1).intersect(clip);
        if (!seen.is_empty()) damage_.push_back(seen);
    }

    Side before_;
    Side after_;
    std::vector<Bounds> damage_;
};

} // namespace

std::vector<Bounds> frame_damage(const PaintedFrame& before, const PaintedFrame& after, const Bounds& window) {
    Differ differ(before, after);
    // The window's bounds are the outermost clip. When the earlier frame has no root, the whole
    // new tree is added.
    differ.compare(before.root, window, after.root, window);
    // A tooltip is laid over the whole tree, outside every clip but the window's.
    if (before.tooltip) differ.add_subtree(*before.tooltip, window, differ.before());
    // Tooltips are not compared: one that stays the same is added for both frames, which gives
    // overlapping rectangles.
    if (after.tooltip) differ.add_subtree(*after.tooltip, window, differ.after());
    return differ.take();
}

} // namespace brivanta::ui
