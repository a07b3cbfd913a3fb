/*
 * Compares window handles and reads window properties through the platform's window system; the
 * destructor reads its property again and removes it only on a match.
 */
#include "capture_window/native_window_utils.hpp"

#include "ui/window.hpp"

namespace brivanta::capture_window {

bool same_window_handles(platform::NativeWindow handle, platform::NativeWindow a, platform::NativeWindow b,
                         platform::NativeWindow c) {
    return handle != platform::NativeWindow{} && a == handle && b == handle && c == handle;
}

bool has_presented_fixture_frame(platform::WindowSystem& system, platform::NativeWindow window) {
    const auto serial = system.get_window_property(window, ui::kPresentSerialProperty);
    const auto size = system.get_window_property(window, ui::kPresentSizeProperty);
    // Either property missing fails the check. The size must match exactly: 480 × 320 packs to 480
    // * 65536 + 320 = 31457600.
    return serial && *serial != 0 && size && *size == kFixturePresentSize;
}

OwnWindowProperty::~OwnWindowProperty() {
    const auto held = system_->get_window_property(window_, name_);
    if (held && *held == value_) (void)system_->remove_window_property(window_, name_);
}

}  // namespace brivanta::capture_window
