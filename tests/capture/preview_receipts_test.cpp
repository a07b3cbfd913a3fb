/*
 * Checks the receipts that tie an input event to the preview the user was shown when it arrived.
 * Recording a frame fills two slots, one from the shown rectangle and one from the window preview,
 * and attaching copies them onto events that act on a preview. Frames must be recorded before
 * events are attached, since the receipts come from the latest record.
 */
#include "capture/preview_receipts.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

// The repeat bit travels in lparam, as in a native key message.
NativeInputEvent key_down(std::uint64_t vk, InputModifiers modifiers = {}, bool repeat = false) {
    NativeInputEvent event;
    event.message = message::kKeyDown;
    event.wparam = vk;
    event.modifiers = modifiers;
    event.lparam = repeat ? kKeyRepeatBit : 0;
    return event;
}

TEST(PreviewReceipts, SlotsRecordWhatTheFrameShowed) {
    PreviewReceiptSlots slots;
    EXPECT_EQ(slots.select_all(), WindowPreviewReceipt{});
    const image::PixelRect window{10, 20, 300, 200};
    ASSERT_TRUE(slots.record(window, window, 1920, 1080));
    // The last value counts recorded frames. It also rises when a slot ends up empty, so an empty
    // receipt from frame 3 differs from the default one.
    EXPECT_EQ(slots.select_all(), (WindowPreviewReceipt{true, window, 1}));
    EXPECT_EQ(slots.key_gesture(), (WindowPreviewReceipt{true, window, 1}));
    // A selection is shown but is no window preview; a rectangle past the canvas shows nothing.
    ASSERT_TRUE(slots.record(image::PixelRect{0, 0, 50, 50}, std::nullopt, 1920, 1080));
    EXPECT_EQ(slots.key_gesture(), (WindowPreviewReceipt{false, {}, 2}));
    // The rectangle ends at 1900 + 21 = 1921, one pixel past the canvas; recording still succeeds
    // and only the receipt is empty.
    ASSERT_TRUE(slots.record(image::PixelRect{1900, 0, 21, 10}, std::nullopt, 1920, 1080));
    EXPECT_EQ(slots.select_all(), (WindowPreviewReceipt{false, {}, 3}));
}

TEST(PreviewReceipts, OnlyPreviewGesturesCarryTheReceipts) {
    PreviewReceiptSlots slots;
    // The two rectangles differ so that swapped slots would be noticed.
    ASSERT_TRUE(slots.record(image::PixelRect{1, 2, 3, 4}, image::PixelRect{5, 6, 7, 8}, 100, 100));
    const InputModifiers shift{.shift = true};
    const InputModifiers control_shift{.control = true, .shift = true};
    // Enter counts only when fresh and without Shift, while C needs Shift and is refused once
    // Control is added.
    const struct {
        const char* what;
        NativeInputEvent event;
        bool key_receipt;
    } cases[] = {
        {"enter", key_down(0x0D), true},
        {"repeated enter", key_down(0x0D, {}, true), false},
        {"shift enter", key_down(0x0D, shift), false},
        {"r", key_down(0x52), true},
        {"shift c", key_down(0x43, shift), true},
        {"control shift c", key_down(0x43, control_shift), false},
        {"plain c", key_down(0x43), false},
        {"escape", key_down(0x1B), false},
    };
    // Copied on purpose, because attaching writes into the event and the table is const.
    for (auto c : cases) {
        attach_preview_receipts(c.event, slots);
        EXPECT_EQ(c.event.key_gesture_receipt.present, c.key_receipt) << c.what;
        EXPECT_FALSE(c.event.middle_receipt.present) << c.what;
    }
    NativeInputEvent middle;
    middle.message = message::kMButtonDown;
    attach_preview_receipts(middle, slots);
    // A middle press carries both receipts: the key gesture one holds the window preview, the
    // middle one the shown rectangle.
    EXPECT_EQ(middle.key_gesture_receipt.rect, (image::PixelRect{5, 6, 7, 8}));
    EXPECT_EQ(middle.middle_receipt.rect, (image::PixelRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace brivanta::capture
