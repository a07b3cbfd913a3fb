#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recording_window/recording_markup_editor.hpp"
#include "recording_window/recording_markup_style.hpp"
#include "ui/element.hpp"

// The second row of the recording bar while drawing: the five tools, the colour-and-width button
// that opens the style popup, undo, redo, delete and clear, and done. Every button that acts
// reports its id via `on_click`; a disabled one reports nothing.
namespace brivanta::recording_window {

struct MarkupBarInput {
    MarkupTool tool = MarkupTool::rectangle;
    std::optional<MarkupStyleSnapshot> style;  // none: the style cannot be changed now
    bool style_popup_open = false;
    std::array<bool, 4> commands{};  // enabled, by MarkupCommand
};

ui::Element render_markup_bar(const MarkupBarInput& in, const std::function<void(std::string)>& on_click);

// The body of the markup style popup: the seven swatches, then the widths and the opacities (a
// highlighter's own); nothing while the style cannot be changed.
std::vector<ui::Element> render_markup_style_rows(const std::optional<MarkupStyleSnapshot>& style,
                                                  const std::function<void(std::string)>& on_click);

}  // namespace brivanta::recording_window
