#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "canvas/canvas_units.hpp"
#include "ui/element.hpp"

// The small menu offered while the capture toolbar is hidden: show the toolbar again, reselect,
// cancel. The capture view opens it, keeps its rectangle and highlighted entry, and runs its
// commands; this builds it.
namespace brivanta::canvas {

struct HiddenToolbarMenuInput {
    ui::Bounds rect{};               // logical pixels, stored when the menu opened
    std::uint32_t highlighted = 0;   // 0 to 2
    bool light_theme = true;
    std::function<void()> on_press_outside{};
    std::function<void(std::uint32_t index)> on_hover{};   // the highlighted entry follows the pointer
    std::function<void(std::uint32_t index)> on_choose{};  // a left click on an entry
};

ui::Element hidden_toolbar_menu(const HiddenToolbarMenuInput& input);

}  // namespace brivanta::canvas
