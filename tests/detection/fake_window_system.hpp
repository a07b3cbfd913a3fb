/*
 * Answers the window-listing call with the vector a test fills in, or with an error once the test
 * sets the failure flag, so code that lists windows can be tested without a display.
 */
#pragma once

#include <vector>

#include "platform/window_system.hpp"

namespace brivanta::detection::testing {

// The window list as the test sets it; the property and message calls are never reached here.
class FakeWindowSystem final : public platform::WindowSystem {
public:
    std::vector<platform::TopLevelWindow> windows;
    // While true, top_level_windows() returns an io error, whatever the list holds.
    bool fail = false;

    core::Result<std::vector<platform::Monitor>> monitors() override { return {}; }
    core::Result<std::vector<platform::TopLevelWindow>> top_level_windows() override {
        if (fail)
            return std::unexpected(core::Error::untranslated(core::ErrorKind::io, "X 服务器无响应"));
        // Returned by value, so a listing already taken stays as it was when the test edits the
        // list; only the next call sees the edit.
        return windows;
    }
    core::Result<void> set_window_property(platform::NativeWindow, std::string_view,
                                           std::uint64_t) override {
        return {};
    }
    core::Result<std::uint64_t> get_window_property(platform::NativeWindow, std::string_view) override {
        return 0;
    }
    core::Result<void> remove_window_property(platform::NativeWindow, std::string_view) override {
        return {};
    }
    core::Result<void> post_window_message(platform::NativeWindow, std::uint32_t, std::uint64_t,
                                           std::uint64_t) override {
        return {};
    }
};

}  // namespace brivanta::detection::testing
