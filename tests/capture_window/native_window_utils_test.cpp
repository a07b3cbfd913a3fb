/*
 * Tests the helpers that compare window handles, recognise a presented fixture frame and clean up
 * a window property. The last two work through platform::WindowSystem, so a map-backed fake stands
 * in for the desktop: a test writes properties, runs the helper, then checks its answer or what is
 * left in the map.
 */
#include "capture_window/native_window_utils.hpp"

#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "ui/window.hpp"

namespace brivanta::capture_window {
namespace {

// Window properties as a map; the other calls are never reached here.
class PropertyWindows final : public platform::WindowSystem {
public:
    std::map<std::pair<platform::NativeWindow, std::string>, std::uint64_t> properties;

    core::Result<std::vector<platform::Monitor>> monitors() override { return {}; }
    core::Result<std::vector<platform::TopLevelWindow>> top_level_windows() override { return {}; }
    core::Result<void> set_window_property(platform::NativeWindow window, std::string_view name,
                                           std::uint64_t value) override {
        properties[{window, std::string(name)}] = value;
        return {};
    }
    core::Result<std::uint64_t> get_window_property(platform::NativeWindow window, std::string_view name) override {
        const auto found = properties.find({window, std::string(name)});
        // A missing property reads as a successful 0, not as an error, so an unset serial looks
        // the same as a serial of 0.
        return found == properties.end() ? 0 : found->second;
    }
    core::Result<void> remove_window_property(platform::NativeWindow window, std::string_view name) override {
        properties.erase({window, std::string(name)});
        return {};
    }
    core::Result<void> post_window_message(platform::NativeWindow, std::uint32_t, std::uint64_t,
                                           std::uint64_t) override {
        return {};
    }
};

TEST(NativeWindowUtils, SameWindowHandlesNeedsAWindowAndAllThree) {
    EXPECT_TRUE(same_window_handles(0x2a00007, 0x2a00007, 0x2a00007, 0x2a00007));
    EXPECT_FALSE(same_window_handles(0x2a00007, 0x2a00007, 0x2a00007, 0x1c00003));
    EXPECT_FALSE(same_window_handles(0x2a00007, 0x1c00003, 0x2a00007, 0x2a00007));
    // Four equal zeros still fail, because agreement counts only for a real window.
    EXPECT_FALSE(same_window_handles(0, 0, 0, 0));
}

// Both properties must fit: a nonzero serial and the exact packed size. 31457600 is 480 * 65536 +
// 320, written out so that a change to the packing shows up here. Each case gets a fresh fake, so
// no property carries over.
TEST(NativeWindowUtils, FixtureFrameNeedsASerialAndTheFixtureSize) {
    struct Case {
        std::uint64_t serial;
        std::uint64_t size;
        bool presented;
    };
    const Case cases[] = {
        {3, 31457600, true},
        {0, 31457600, false},
        {3, ui::pack_present_size(320, 480), false},  // sides swapped
        {3, ui::pack_present_size(481, 320), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        PropertyWindows windows;
        (void)windows.set_window_property(9, ui::kPresentSerialProperty, c.serial);
        (void)windows.set_window_property(9, ui::kPresentSizeProperty, c.size);
        EXPECT_EQ(has_presented_fixture_frame(windows, 9), c.presented);
    }
}

// The inner braces end the owner's life before the check, since removal happens in its destructor.
// The constructor does not write the value; the test sets it first.
TEST(NativeWindowUtils, OwnPropertyIsRemovedOnlyWhileItHoldsTheStoredValue) {
    PropertyWindows windows;
    (void)windows.set_window_property(5, "BrivantaSettingsWindow", 77);
    { OwnWindowProperty mine(windows, 5, "BrivantaSettingsWindow", 77); }
    EXPECT_FALSE(windows.properties.contains({5, "BrivantaSettingsWindow"}));

    (void)windows.set_window_property(5, "BrivantaSettingsWindow", 78);  // another owner took it
    { OwnWindowProperty stale(windows, 5, "BrivantaSettingsWindow", 77); }
    // The owner remembers 77 but finds 78, so it must leave the property in place. at() throws if
    // the entry is gone, which also fails the test.
    EXPECT_EQ(windows.properties.at({5, "BrivantaSettingsWindow"}), 78u);
}

}  // namespace
}  // namespace brivanta::capture_window
