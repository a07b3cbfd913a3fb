/*
 * Checks the listeners that pass window events to a pin view, and the pins search field. The first
 * test draws a frame whose canvas registers the listeners while it paints, sends four kinds of
 * event, and reads the counters of a view that the listeners hold weakly. The second creates the
 * field under two languages and checks its text and placeholder.
 */
#include "save_panel/pin_window_listeners.hpp"

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "fake_text_field.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

struct CountingPinView : PinViewInput {
    void on_modifiers_changed(const ui::ModifiersChangedEvent&, ui::Window&) override { ++modifiers; }
    void on_wheel(const ui::ScrollWheelEvent&, ui::Window&) override { ++wheels; }
    void on_pointer_move(const ui::MouseMoveEvent&, ui::Window&) override { ++moves; }
    void on_pointer_up(const ui::MouseUpEvent&, ui::Window&) override { ++releases; }
    int modifiers = 0, wheels = 0, moves = 0, releases = 0;
};

using PinWindowListenersTest = ui::testing::UiDisplayTest;

TEST_F(PinWindowListenersTest, EventsAnywhereReachTheViewUntilItIsGone) {
    auto view = std::make_shared<CountingPinView>();
    // The listeners get this weak pointer, so view stays the owner and the reset below really
    // destroys the object.
    std::weak_ptr<PinViewInput> weak = view;
    ui::FocusHandle inner;
    auto& window = open({0, 0, 200, 120}, [weak, inner](ui::Window&) {
        // A focused element elsewhere and a canvas that only registers: the events come anyway.
        auto root = ui::div()
                        .w(ui::Length::full())
                        .h(ui::Length::full())
                        .child(ui::div().size(40, 40).track_focus(inner))
                        .child(ui::canvas([](const ui::Bounds&, ui::Painter&) {}).size(10, 10).on_paint(
                            [weak](const ui::Bounds&, ui::Window& w) { register_pin_window_listeners(weak, w); }));
        return with_pin_modifier_listener(std::move(root), weak);
    });
    window.focus(inner);
    // The canvas registers during paint, so a frame has to be drawn before the events can reach
    // the view.
    draw_frame(window);
    const auto send_all = [&] {
        // These points lie outside the 40 × 40 focused element and the 10 × 10 canvas, so delivery
        // can't depend on hitting either.
        window.dispatch_input(ui::MouseMoveEvent{{150, 100}, std::nullopt, {}});
        window.dispatch_input(ui::ScrollWheelEvent{{150, 100}, {}, false, {0, 1}});
        window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, {190, 5}, {}, 1});
        window.dispatch_input(ui::ModifiersChangedEvent{{.shift = true}});
    };
    send_all();
    EXPECT_EQ(view->moves, 1);
    EXPECT_EQ(view->wheels, 1);
    EXPECT_EQ(view->releases, 1);
    EXPECT_EQ(view->modifiers, 1);
    view.reset();
    send_all();  // the last frame's listeners find no view and do nothing
}

TEST(PinsSearchField, StartsEmptyWithItsPlaceholder) {
    testing::FakeFieldFactory fields;
    settings::resolve_ui_language(settings::UiLanguage::english);
    auto field = new_pins_search_field(fields.factory(), [](FieldEvent) {});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(fields.made->back()->placeholder_, "Search title, size");
    // The language is resolved before the second field is made, and back() then picks that newest
    // field.
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    new_pins_search_field(fields.factory(), [](FieldEvent) {});
    EXPECT_EQ(fields.made->back()->placeholder_, "搜索标题、尺寸");
}

}  // namespace
}  // namespace brivanta::save_panel
