#pragma once

#include <map>
#include <optional>
#include <string>

#include "ui/element.hpp"

// The rules that decide what an element of a laid-out tree shows, shared by the painting of a
// frame, the dispatch of input against it and the comparison of two frames: which elements clip
// their children, when one counts as hovered and which background it then shows.
namespace brivanta::ui {

// Hover groups by name: true while the pointer is over any element of the group.
using HoverGroups = std::map<std::string, bool>;

inline bool clips(const Element& e) {
    return e.style.overflow_x != Overflow::visible || e.style.overflow_y != Overflow::visible;
}

// The clip an element's children are seen through: narrowed by the element when it clips.
inline Bounds child_clip(const Element& e, const Bounds& clip) {
    return clips(e) ? clip.intersect(e.bounds) : clip;
}

// One rule for painting hover backgrounds and for telling elements they are hovered: the point
// must be inside the element and inside the clip of its clipping ancestors.
inline bool hovered_at(const Element& e, const Bounds& clip, Point p) {
    return clip.contains(p) && e.bounds.contains(p);
}

inline void collect_hover_groups(const Element& e, Point p, bool inside_window, HoverGroups& groups) {
    if (e.style.display == Display::none) return;
    if (e.group) groups[*e.group] = groups[*e.group] || (inside_window && e.bounds.contains(p));
    for (const auto& c : e.children)
        collect_hover_groups(c, p, inside_window, groups);
}

// The groups of a tree with the pointer at `p` (inside the window or not).
inline HoverGroups hover_groups(const Element& root, Point p, bool inside_window) {
    HoverGroups groups;
    collect_hover_groups(root, p, inside_window, groups);
    return groups;
}

// The background an element shows, hovered or not, among these groups.
inline std::optional<Rgba> painted_background(const Element& e, bool hovered, const HoverGroups& groups) {
    std::optional<Rgba> background = e.style.background;
    if (e.hover_background && hovered) background = e.hover_background;
    if (e.group_hover_background) {
        const auto it = groups.find(e.group_hover_background->first);
        if (it != groups.end() && it->second) background = e.group_hover_background->second;
    }
    return background;
}

} // namespace brivanta::ui
