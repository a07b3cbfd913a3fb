#pragma once

#include <cstdint>
#include <string>

#include "platform/types.hpp"
#include "platform/window_system.hpp"

// Small native checks the program's windows share: comparing window handles, the start-up
// fixture's presented frame as another client reads it, and a window property removed only while
// it is still the one its owner stored.
namespace brivanta::capture_window {

// `handle` is a window (non-zero) and `a`, `b` and `c` all name it: the capture window's activation
// check with the foreground window, the active window and the focus window.
bool same_window_handles(platform::NativeWindow handle, platform::NativeWindow a, platform::NativeWindow b,
                         platform::NativeWindow c);

// The start-up surface self-test fixture's size, 480 × 320, as the present size property packs it.
inline constexpr std::uint64_t kFixturePresentSize = (std::uint64_t{480} << 16) | 320;

// The window has presented a frame (its present serial is not 0) of the fixture's size.
bool has_presented_fixture_frame(platform::WindowSystem& system, platform::NativeWindow window);

// A property a window's owner stored (a single-instance mark): dropping the marker removes it only
// while it still holds the stored value, so a later owner's value is left alone.
class OwnWindowProperty {
public:
    OwnWindowProperty(platform::WindowSystem& system, platform::NativeWindow window, std::string name,
                      std::uint64_t value)
        : system_(&system), window_(window), name_(std::move(name)), value_(value) {}
    ~OwnWindowProperty();
    OwnWindowProperty(const OwnWindowProperty&) = delete;
    OwnWindowProperty& operator=(const OwnWindowProperty&) = delete;

private:
    platform::WindowSystem* system_;
    platform::NativeWindow window_;
    std::string name_;
    std::uint64_t value_;
};

}  // namespace brivanta::capture_window
