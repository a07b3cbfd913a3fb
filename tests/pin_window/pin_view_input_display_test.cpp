// The pin view's own input under Xvfb: the window gesture and its double-click guard, the
// annotation toolbar under the lock, hiding the annotations, the wheel anchor setting, the keys
// during an annotation edit, the menu's dismissal and context, and colour picking by click.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pin_window/chrome/pin_menu_chrome.hpp"
#include "pin_window/chrome/pin_menu_rows.hpp"
#include "pin_window/pin_display_fixture.hpp"
#include "pin_window/pin_title_strip.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/window_attributes.hpp"

namespace brivanta::pin_window {
namespace {

class PinViewInputTest : public PinDisplayTest {
protected:
    void SetUp() override {
        PinDisplayTest::SetUp();
        app_->set_global(pin_menu_chrome_factory());
    }

    // A 300 × 200 pin of one colour, 0xFF4B5C.
    ui::WindowHandle open_pin(std::int32_t x = 200, std::int32_t y = 150) {
        image::BgraImage image;
        image.width = 300;
        image.height = 200;
        image.pixels.assign(300 * 200 * 4, 0);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = 0x5C;
            image.pixels[i + 1] = 0x4B;
            image.pixels[i + 2] = 0xFF;
            image.pixels[i + 3] = 0xFF;
        }
        return open_pin_of(std::move(image), x, y);
    }

    bool open(ui::WindowHandle pin) {
        const ui::Window* window = app_->window(pin);
        return window && !window->is_closing();
    }

    static void press(ui::Window& window, ui::Point at, int clicks = 1, ui::Modifiers held = {}) {
        window.dispatch_input(ui::MouseMoveEvent{at, std::nullopt, held});
        window.dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, at, held, clicks});
    }
    static void drag_to(ui::Window& window, ui::Point at) {
        window.dispatch_input(ui::MouseMoveEvent{at, ui::MouseButton::left, {}});
    }
    static void release(ui::Window& window, ui::Point at, int clicks = 1) {
        window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, at, {}, clicks});
    }
};

// The window follows the pointer only once it has left the threshold square, and a double-click
// whose first click ended a real move keeps the pin; a plain double-click closes it.
TEST_F(PinViewInputTest, AMoveStartsPastTheThresholdAndADoubleClickAfterItKeepsThePin) {
    const ui::WindowHandle keeper = open_pin(700, 500);
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    const auto start = window.physical_bounds();
    const float scale = window.scale_factor();
    const ui::Point middle{150 / scale, 100 / scale};
    press(window, middle);
    drag_to(window, {middle.x + 2 / scale, middle.y + 1 / scale});
    spin(100);
    EXPECT_EQ(window.physical_bounds(), start) << "inside the threshold square the pin stays";
    drag_to(window, {middle.x + 40 / scale, middle.y});
    ASSERT_TRUE(wait_until([&] { return window.physical_bounds().x == start.x + 40; }));
    release(window, middle);
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.click_guard().last_gesture_moved(); }));
    // The next press is the second of a double-click: it does not close the pin.
    press(window, middle, 2);
    release(window, middle, 2);
    spin(200);
    EXPECT_TRUE(open(pin));
    press(window, middle, 1);
    release(window, middle, 1);
    press(window, middle, 2);
    EXPECT_TRUE(wait_until([&] { return !open(pin); })) << "a plain double-click closes";
    EXPECT_TRUE(open(keeper));
}

// While picking colours a click copies the colour; a double-click does too, and never closes.
TEST_F(PinViewInputTest, ADoubleClickWhilePickingColoursCopiesAndKeepsThePin) {
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    window.activate();
    ASSERT_TRUE(wait_until([&] { return window.is_active(); }));
    act(pin, PinAction::of(PinCode::PickColor));
    const ui::Point at{40, 40};
    press(window, at, 1);
    release(window, at, 1);
    press(window, at, 2);
    release(window, at, 2);
    spin(300);
    ASSERT_TRUE(open(pin));
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.mode().picking(); }));
    ASSERT_TRUE(wait_until([&] { return clipboard_.texts().size() == 2; })) << status(pin) << " (a copy per press)";
    EXPECT_EQ(clipboard_.texts().back(), "rgb(255, 75, 92)");
}

// A locked pin refuses to open the annotation toolbar with the lock message; the same command
// still closes a toolbar that was open before the lock.
TEST_F(PinViewInputTest, ALockedPinRefusesTheToolbarButClosesAnOpenOne) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::ToggleLock));
    act(pin, PinAction::of(PinCode::Chrome));
    EXPECT_EQ(status(pin), "Locked; press L to unlock before annotating");
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().toolbar_shown() || view.annotations().mode_on(); }));
    act(pin, PinAction::of(PinCode::ToggleLock));
    act(pin, PinAction::of(PinCode::Chrome));
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().toolbar_shown(); }));
    // The menu hides the digits while the toolbar has them.
    const auto context = with_pin(pin, [](PinView& view, ui::Window&) { return pin_menu_context(view.menu_snapshot()); });
    EXPECT_TRUE(context.annotation_mode);
    act(pin, PinAction::of(PinCode::ToggleLock));
    act(pin, PinAction::of(PinCode::Chrome));
    EXPECT_FALSE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().toolbar_shown(); }));
}

// Hiding the editable annotations waits while the pin is dragged, and each toggle says what the
// annotations are now.
TEST_F(PinViewInputTest, HidingTheAnnotationsWaitsForADragAndSaysWhatChanged) {
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    press(window, {150, 100});
    act(pin, PinAction::of(PinCode::ToggleAnnotations));
    EXPECT_EQ(status(pin), "请先完成图像处理或贴图拖动");
    EXPECT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.annotations().shown(); }));
    release(window, {150, 100});
    act(pin, PinAction::of(PinCode::ToggleAnnotations));
    EXPECT_EQ(status(pin), "Editable annotations hidden (preview only; copy and save still include them)");
    act(pin, PinAction::of(PinCode::ToggleAnnotations));
    EXPECT_EQ(status(pin), "Editable annotations shown");
}

// The wheel anchor chosen on one pin is the setting: stored, taken by the other pins of the
// process, and named on the pin.
TEST_F(PinViewInputTest, TheWheelAnchorIsStoredSharedAndNamed) {
    const ui::WindowHandle first = open_pin();
    const ui::WindowHandle second = open_pin(700, 500);
    act(first, PinAction::with_anchor(settings::PinZoomAnchor::top_left));
    EXPECT_EQ(status(first), "Wheel zoom anchor: Image top-left");
    EXPECT_EQ(settings::load_settings(app_->global<PinContext>().places).pin_zoom_anchor, settings::PinZoomAnchor::top_left);
    EXPECT_EQ(with_pin(second, [](PinView& view, ui::Window&) { return view.presentation().wheel_anchor(); }), settings::PinZoomAnchor::top_left);
    act(second, PinAction::with_anchor(settings::PinZoomAnchor::center));
    EXPECT_EQ(with_pin(first, [](PinView& view, ui::Window&) { return view.presentation().wheel_anchor(); }), settings::PinZoomAnchor::center);
}

// Ctrl+W closes a pin, but not while an annotation is being drawn.
TEST_F(PinViewInputTest, EditingKeysWaitForAnAnnotationEdit) {
    const ui::WindowHandle keeper = open_pin(700, 500);
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    with_pin(pin, [](PinView& view, ui::Window&) { draw_stroke(view, false); });
    ui::Modifiers ctrl;
    ctrl.control = true;
    window.dispatch_input(ui::KeyDownEvent{"w", "", ctrl, false});
    spin(200);
    EXPECT_TRUE(open(pin)) << "the stroke is still being drawn";
    with_pin(pin, [](PinView& view, ui::Window&) { annotation::editor_pointer_up(view.annotations().layer()->editor, {120, 70}); });
    window.dispatch_input(ui::KeyDownEvent{"w", "", ctrl, false});
    EXPECT_TRUE(wait_until([&] { return !open(pin); }));
    EXPECT_TRUE(open(keeper));
}

// A press or a release on the pin closes its open menu.
TEST_F(PinViewInputTest, APressOnThePinClosesItsMenu) {
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    const auto menu_shown = [&] {
        return with_pin(pin, [](PinView& view, ui::Window&) { return view.chrome() && view.chrome()->menu_shown(); });
    };
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.chrome()->show_menu({50, 50}); }));
    EXPECT_TRUE(menu_shown());
    press(window, {150, 100});
    EXPECT_FALSE(menu_shown());
    release(window, {150, 100});
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.chrome()->show_menu({50, 50}); }));
    release(window, {150, 100});
    EXPECT_FALSE(menu_shown());
}

// The menu's window comes on screen (made opaque) once its frame is drawn, under its title.
TEST_F(PinViewInputTest, TheMenuShowsOnceItsFrameIsDrawn) {
    const ui::WindowHandle pin = open_pin();
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.chrome()->show_menu({50, 50}); }));
    ui::Window* menu = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (const auto handle : app_->windows()) {
            ui::Window* w = app_->window(handle);
            if (w && (w->title() == "Lumetra · Pin menu" || w->title() == "Lumetra · 贴图菜单")) menu = w;
        }
        return menu && menu->is_visible() && menu->present_serial() > 0;
    }));
    EXPECT_TRUE(wait_until([&] { return pin_window_alpha(menu->native_window()) == 255; })) << "opaque once shown";
}

// The window manager's states of a window as xprop prints them.
std::string wm_states(platform::NativeWindow window) {
    const std::string command = "xprop -id " + std::to_string(window) + " _NET_WM_STATE 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        while (fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
        pclose(pipe);
    }
    return out;
}

// A pin, its menu and its annotation toolbar are parts of one pin: none of them gets a taskbar
// or pager entry of its own.
TEST_F(PinViewInputTest, NeitherThePinNorItsChromeIsListedInTheTaskbar) {
    const ui::WindowHandle pin = open_pin();
    ASSERT_TRUE(with_pin(pin, [](PinView& view, ui::Window&) { return view.chrome()->show_menu({50, 50}); }));
    act(pin, PinAction::of(PinCode::Chrome));
    // The pin, its menu and its toolbar, by their titles in either language.
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"Lumetra · Pin", "Lumetra · 贴图"},
        {"Lumetra · Pin menu", "Lumetra · 贴图菜单"},
        {"Lumetra · Pin annotation toolbar", "Lumetra · 贴图标注工具栏"}};
    std::vector<platform::NativeWindow> shown;
    ASSERT_TRUE(wait_until([&] {
        shown.clear();
        for (const auto handle : app_->windows()) {
            ui::Window* w = app_->window(handle);
            const auto named = [&](const auto& title) { return w->title() == title.first || w->title() == title.second; };
            if (w && w->is_visible() && std::any_of(titles.begin(), titles.end(), named)) shown.push_back(w->native_window());
        }
        return shown.size() == titles.size();
    })) << shown.size() << " of the windows shown";
    for (const auto window : shown) {
        const std::string states = wm_states(window);
        EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
        EXPECT_NE(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states;
    }
}

// Turning click-through off, also from outside the pin (the tray or a control request), ends the
// click-through notice at once.
TEST_F(PinViewInputTest, TurningClickThroughOffEndsItsNotice) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::ToggleClickThrough));
    EXPECT_EQ(status(pin), "Click-through on · tray right-click → Restore pin interaction");
    with_pin(pin, [](PinView& view, ui::Window& window) {
        ASSERT_TRUE(platform::set_window_click_through(window.native_window(), false));
        view.flags().set_click_through(false);
    });
    draw_frame(*app_->window(pin));
    EXPECT_EQ(status(pin), "");
}

// The annotation toolbar is kept above others exactly while its pin is.
TEST_F(PinViewInputTest, TheToolbarFollowsThePinsTopmostState) {
    const ui::WindowHandle pin = open_pin();
    act(pin, PinAction::of(PinCode::Chrome));
    ui::Window* bar = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (const auto handle : app_->windows()) {
            ui::Window* w = app_->window(handle);
            if (w && (w->title() == "Lumetra · Pin annotation toolbar" || w->title() == "Lumetra · 贴图标注工具栏")) bar = w;
        }
        return bar && bar->is_visible();
    }));
    EXPECT_TRUE(wait_until([&] { return platform::window_is_topmost(bar->native_window()).value_or(false); }));
    act(pin, PinAction::of(PinCode::ToggleTopmost));
    EXPECT_TRUE(wait_until([&] { return !platform::window_is_topmost(bar->native_window()).value_or(true); }));
}

// While picking colours the magnifier follows the pointer beside it, comes on screen once its
// frame is drawn, and goes when picking ends.
TEST_F(PinViewInputTest, TheMagnifierFollowsThePointerWhilePicking) {
    const ui::WindowHandle pin = open_pin();
    ui::Window& window = *app_->window(pin);
    window.activate();
    ASSERT_TRUE(wait_until([&] { return window.is_active(); }));
    act(pin, PinAction::of(PinCode::PickColor));
    window.dispatch_input(ui::MouseMoveEvent{{40, 30}, std::nullopt, {}});
    const auto magnifier = [&]() -> ui::Window* {
        for (const auto handle : app_->windows()) {
            ui::Window* w = app_->window(handle);
            if (w && (w->title() == "Lumetra · Color magnifier" || w->title() == "Lumetra · 取色放大镜")) return w;
        }
        return nullptr;
    };
    ASSERT_TRUE(wait_until([&] {
        ui::Window* w = magnifier();
        return w && w->is_visible() && pin_window_alpha(w->native_window()) == 255;
    }));
    const auto pin_at = window.physical_bounds();
    const float scale = window.scale_factor();
    const auto placed = magnifier()->physical_bounds();
    const auto offset = static_cast<std::int32_t>(std::lround(20 * scale));
    EXPECT_EQ(placed.x, pin_at.x + static_cast<std::int32_t>(40 * scale) + offset) << "right of the pointer";
    EXPECT_EQ(placed.y, pin_at.y + static_cast<std::int32_t>(30 * scale) + offset) << "below the pointer";
    EXPECT_NE(status(pin).find("rgb(255, 75, 92)"), std::string::npos) << status(pin);
    act(pin, PinAction::of(PinCode::PickColor));
    EXPECT_TRUE(wait_until([&] { return magnifier() == nullptr; }));
}

// With BRIVANTA_STARTUP_TRACE set a pin window reports its first draw once on standard output.
TEST_F(PinViewInputTest, TheStartupTraceTimesThePinsFirstDraw) {
    app_->global<PinContext>().environment.startup_trace = "";
    ::testing::internal::CaptureStdout();
    const ui::WindowHandle pin = open_pin();
    draw_frame(*app_->window(pin));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string head = R"({"phase":"startup_stage","stage":"vuel_initial_draw","duration_ms":)";
    const auto at = out.find(head);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(head, at + 1), std::string::npos) << "one line per window";
    const auto end = out.find("}\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string ms = out.substr(at + head.size(), end - at - head.size());
    ASSERT_GE(ms.size(), 5u);
    EXPECT_EQ(ms[ms.size() - 4], '.') << "three decimals: " << ms;
}

}  // namespace
}  // namespace brivanta::pin_window
