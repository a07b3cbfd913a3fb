#include "capture_window/first_present.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "core/time.hpp"

namespace brivanta::capture_window {
namespace {

class FirstPresentTest : public ui::testing::UiDisplayTest {};

// An overlay window at (37, 19), 480 × 320, against the desktop the capture was made for: the same
// rectangle proves at once; another origin fails the viewport check; another size never proves
// and times out.
TEST_F(FirstPresentTest, ProvesOnlyTheDesktopsOwnRectangle) {
    struct Case {
        core::DesktopRect desktop;
        const char* failure;  // nullptr: proved
    };
    const Case cases[] = {
        {{37, 19, 480, 320}, nullptr},
        {{38, 19, 480, 320}, "快速框选交接时界面视口与物理屏幕不一致"},
        {{37, 19, 481, 320}, kFirstPresentTimeoutText},
    };
    ui::WindowOptions options;
    options.kind = ui::WindowKind::overlay;
    options.frameless = true;
    auto& window = open({37, 19, 480, 320}, [](ui::Window&) { return ui::Element{}; }, options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.x);
        bool proved = false;
        std::optional<std::string> failed;
        FirstPresentWait wait;
        wait.desktop = c.desktop;
        wait.armed_qpc = core::qpc_now();
        wait.proved = [&](ui::Window&) { proved = true; };
        wait.failed = [&](ui::Window&, std::string message) { failed = std::move(message); };
        await_first_present(window, std::move(wait));
        ASSERT_TRUE(wait_until([&] { return proved || failed.has_value(); }));
        if (c.failure == nullptr) {
            EXPECT_TRUE(proved) << failed.value_or("");
        } else {
            ASSERT_TRUE(failed);
            EXPECT_TRUE(failed->starts_with(c.failure)) << *failed;
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_window
