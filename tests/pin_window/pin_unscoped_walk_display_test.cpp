// The self-tests' walk over pins without a workspace, on real windows of this process: only the
// process's marked pins without a scope are counted and acted on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

#include "pin/workspace/pin_control_wire.hpp"
#include "pin_window/pin_startup.hpp"
#include "pin_window/pin_unscoped_walk.hpp"
#include "platform/window_system.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

// Opens real windows with or without the pin mark and scope, and reads their state back from the
// window system rather than from the application's own objects.
class PinUnscopedWalkDisplay : public ui::testing::UiDisplayTest {
protected:
    // Whether the window manager lists the window as shown; none while it is not listed at all.
    std::optional<bool> listed_visible(platform::NativeWindow window) {
        auto windows = platform::window_system().top_level_windows();
        // A failed query also gives none, so a caller inside wait_until simply polls again.
        if (!windows) return std::nullopt;
        for (const auto& w : *windows) {
            if (w.id == window) return w.visible;
        }
        return std::nullopt;
    }

    // The mark property holds the window's own id. The scope value 77 is arbitrary; its presence
    // is what sets a workspace's pin apart here.
    ui::Window& marked(platform::PhysicalRect bounds, bool scoped) {
        ui::Window& window = open(bounds, [](ui::Window&) { return ui::div(); });
        auto& system = platform::window_system();
        const auto native = window.native_window();
        EXPECT_TRUE(system.set_window_property(native, kPinMarkProperty, native));
        if (scoped) {
            EXPECT_TRUE(system.set_window_property(native, pin::kPinScopeProperty, 77));
        }
        // Waiting for the listing gives every test step a window known to be shown, so a later
        // "hidden" is a real change.
        EXPECT_TRUE(wait_until([&] { return listed_visible(native) == true; }));
        return window;
    }
};

TEST_F(PinUnscopedWalkDisplay, HidesShowsAndClosesOnlyUnscopedPinsOfTheGivenProcesses) {
    ui::Window& unscoped = marked({40, 40, 120, 80}, false);
    ui::Window& scoped = marked({220, 40, 120, 80}, true);
    // Has neither mark nor scope. It belongs to the same process, so a walk going by process alone
    // would count it too.
    ui::Window& plain = open({400, 40, 120, 80}, [](ui::Window&) { return ui::div(); });
    const auto unscoped_id = unscoped.native_window();
    const auto scoped_id = scoped.native_window();
    // The handle is kept because the window reference must not be used once the pin has closed,
    // while the handle can still be looked up.
    const ui::WindowHandle unscoped_handle = unscoped.handle();
    const std::vector<std::int32_t> ours{static_cast<std::int32_t>(::getpid())};
    // A list without this process's id: the walk has to succeed with a count of zero, not fail.
    const std::vector<std::int32_t> others{static_cast<std::int32_t>(::getpid()) + 100000};

    auto none = walk_unscoped_pins(others, UnscopedPinCommand::hide);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, 0u) << "another process's list";

    auto hidden = walk_unscoped_pins(ours, UnscopedPinCommand::hide);
    ASSERT_TRUE(hidden);
    // One, although three windows of this process are open: the scoped pin and the unmarked window
    // are left out.
    EXPECT_EQ(*hidden, 1u);
    // Comparing the optional with false demands a listed, hidden window; one that dropped out of
    // the list gives none and does not pass.
    EXPECT_TRUE(wait_until([&] { return listed_visible(unscoped_id) == false; })) << "hidden, still listed";
    EXPECT_EQ(listed_visible(scoped_id), true) << "a workspace's pin stays";
    EXPECT_EQ(listed_visible(plain.native_window()), true);

    // The pin is hidden at this point, so the walk has to find hidden pins as well as visible
    // ones.
    auto shown = walk_unscoped_pins(ours, UnscopedPinCommand::show);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, 1u);
    EXPECT_TRUE(wait_until([&] { return listed_visible(unscoped_id) == true; }));

    auto closed = walk_unscoped_pins(ours, UnscopedPinCommand::close);
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, 1u);
    EXPECT_TRUE(wait_until([&] { return app_->window(unscoped_handle) == nullptr; }));
    // The scoped pin outlives the close command, as it did the hide.
    EXPECT_NE(app_->window(scoped.handle()), nullptr);
}

}  // namespace
}  // namespace brivanta::pin_window
