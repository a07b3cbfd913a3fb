/*
 * Checks the comparison of a restored pin with what its restore had to preserve. A snapshot that
 * matches the expectation must pass first; then each case alters one field of a fresh copy and
 * states whether the check should still pass. Every rejection must carry the same Chinese message,
 * so only the case label tells which part failed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pin_window/pin_restore_probe.hpp"

namespace brivanta::pin_window {
namespace {

image::BgraImage frame(std::uint8_t shade) {
    image::BgraImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(3 * 2 * 4, shade);
    return image;
}

// Every part the restore must keep, changed one at a time from a pin it kept.
TEST(PinRestoreProbe, TheCheckNamesEveryPartTheRestoreMustKeep) {
    const image::BgraImage expected_frame = frame(40);
    PinRestoreExpectation expected;
    expected.reset_frame = &expected_frame;
    expected.adjustments.turns = 1;
    expected.adjustments.brightness = 20;
    expected.window = {100, 80, 300, 200};
    PinRestoreSnapshot kept;
    // Equal pixels in a separate allocation from expected_frame, so the baseline passes only if
    // contents are compared, not addresses.
    kept.reset_frame = std::make_shared<const image::BgraImage>(frame(40));
    // The expectation is given no zoom here; the cases put the tolerance around 1.5, where 1.5009
    // passes and 1.502 fails.
    kept.zoom = 1.5f;
    kept.adjustments = expected.adjustments;
    kept.window = expected.window;
    ASSERT_TRUE(check_pin_restore(kept, expected));

    struct Case {
        const char* what;
        std::function<void(PinRestoreSnapshot&)> change;
        bool passes;
    };
    const Case cases[] = {
        {"zoom within 0.001", [](PinRestoreSnapshot& s) { s.zoom = 1.5009f; }, true},
        {"zoom off by more", [](PinRestoreSnapshot& s) { s.zoom = 1.502f; }, false},
        {"one pixel byte", [](PinRestoreSnapshot& s) {
             // The frame is const and shared with kept, so the case edits a copy. Byte 5 is the
             // second pixel's green, going from 40 to 41.
             auto changed = *s.reset_frame;
             changed.pixels[5] ^= 1;
             s.reset_frame = std::make_shared<const image::BgraImage>(std::move(changed));
         }, false},
        {"no frame", [](PinRestoreSnapshot& s) { s.reset_frame.reset(); }, false},
        {"a flip", [](PinRestoreSnapshot& s) { s.adjustments.flip_x = true; }, false},
        {"the brightness", [](PinRestoreSnapshot& s) { s.adjustments.brightness = 10; }, false},
        {"moved by a pixel", [](PinRestoreSnapshot& s) { s.window.x += 1; }, false},
        {"click-through", [](PinRestoreSnapshot& s) { s.click_through = true; }, false},
        {"opacity is not checked", [](PinRestoreSnapshot& s) { s.opacity = 100; }, true},
    };
    for (const auto& c : cases) {
        PinRestoreSnapshot restored = kept;
        c.change(restored);
        const auto checked = check_pin_restore(restored, expected);
        EXPECT_EQ(checked.has_value(), c.passes) << c.what;
        if (!checked) {
            EXPECT_EQ(checked.error().message().zh, "恢复未保留图片处理/比例/位置或恢复了穿透") << c.what;
        }
    }
}

}  // namespace
}  // namespace brivanta::pin_window
