#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recording_window/recording_markup_style.hpp"
#include "ui/element.hpp"

// The second row of the recording bar while drawing: the rectangle tool, the colour-and-width
// button that opens the style popup, undo and clear, and done. The overlay of this system draws
// rectangles only, so the bar offers that one tool. Every button reports its id via `on_click`.
namespace brivanta::recording_window {

struct MarkupBarInput {
    MarkupStyle style;
    bool style_popup_open = false;
    bool has_markup = false;  // undo and clear act on what is drawn
};

ui::Element render_markup_bar(const MarkupBarInput& in, const std::function<void(std::string)>& on_click);

// The body of the markup style popup: the seven swatches, then the widths and the opacities.
std::vector<ui::Element> render_markup_style_rows(const MarkupStyle& style, const std::function<void(std::string)>& on_click);

}  // namespace brivanta::recording_window
