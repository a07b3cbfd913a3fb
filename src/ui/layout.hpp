#pragma once

#include <optional>

#include "ui/element.hpp"

namespace brivanta::ui {

// What layout needs from the window: text measurement (Qt, so layout itself stays testable
// without a display) and the scroll offsets kept in element state.
class LayoutHost {
public:
    virtual ~LayoutHost() = default;
    // The content size of a text element with its resolved text style, wrapped at `max_width`
    // when given (0 asks for the narrowest wrap: the min-content width).
    virtual Size measure_text(const Element& element, std::optional<float> max_width) = 0;
    // The vertical scroll offset kept for a scroll area or uniform list.
    virtual float scroll_offset(const ElementId& id) = 0;
};

// Lays out the tree in a viewport of logical pixels: every element's `bounds` becomes its border
// box in window coordinates, `content_size` the extent of its children (what a scroll area
// scrolls), `resolved_text` its inherited text style. Uniform lists get their visible rows as
// children here. Our own flexbox: direction, wrap, gaps, padding, margins, align/justify,
// grow/shrink/basis, min/max sizes with the content-based automatic minimum, absolute
// positioning, and a simple grid of equal columns.
void compute_layout(Element& root, Size viewport, LayoutHost& host);

// The largest vertical scroll offset of a laid-out scroll area or uniform list: its content less
// the height inside its padding and border, never below 0.
float max_scroll_offset(const Element& element);

} // namespace brivanta::ui
