/*
 * Opens the menu in a real window above a canvas that counts presses, then sends mouse events and
 * checks who received them. Presses inside the menu stop there, whichever of the two buttons is
 * used, while a press outside is reported to the menu's owner and still reaches the canvas.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas/hidden_toolbar_menu.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::canvas {
namespace {

using ui::MouseButton;
using ui::MouseDownEvent;
using ui::MouseUpEvent;

class HiddenToolbarMenuDisplay : public ui::testing::UiDisplayTest {};

TEST_F(HiddenToolbarMenuDisplay, PressesOutsideCloseAndClicksChooseWithoutReachingTheCanvas) {
    int outside = 0, canvas_presses = 0;
    std::vector<std::uint32_t> chosen;
    HiddenToolbarMenuInput in;
    in.rect = {{40, 30}, {200, 120}};
    in.on_press_outside = [&] { ++outside; };
    in.on_choose = [&](std::uint32_t i) { chosen.push_back(i); };
    // The window's builder refers to the input and counters above, so they must live as long as
    // the window draws or handles events.
    ui::Window& w = open({0, 0, 400, 300}, [&](ui::Window&) {
        return ui::div()
            .w(ui::Length::full())
            .h(ui::Length::full())
            .on(ui::EventType::mouse_down, [&](const ui::InputEvent&, ui::EventContext&) { ++canvas_presses; })
            .child(hidden_toolbar_menu(in));
    });
    // Drawn before the first event so that the elements have their places when the pointer is
    // matched against them.
    draw_frame(w);
    // The first entry sits at the top of the menu, inside its 4 px padding.
    w.dispatch_input(MouseDownEvent{MouseButton::left, {60, 42}, {}, 1});
    w.dispatch_input(MouseUpEvent{MouseButton::left, {60, 42}, {}, 1});
    EXPECT_EQ(chosen, std::vector<std::uint32_t>{0});
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(canvas_presses, 0);
    w.dispatch_input(MouseDownEvent{MouseButton::right, {120, 140}, {}, 1});  // inside, right button
    EXPECT_EQ(canvas_presses, 0);
    // (350, 250) lies beyond the menu's right and bottom edges, 240 and 150.
    w.dispatch_input(MouseDownEvent{MouseButton::left, {350, 250}, {}, 1});  // outside
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(canvas_presses, 1);
    EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
}  // namespace brivanta::canvas
