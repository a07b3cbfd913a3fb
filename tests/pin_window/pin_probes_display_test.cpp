// The self-test probes against real windows: a pixel of an own pin is read only while the pin is
// the window seen there, and the alignment check follows the pin's marks.
#include <gtest/gtest.h>

#include "pin_window/pin_probes.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

std::unique_ptr<platform::SurfaceWindow> painted_window(const platform::PhysicalRect& rect, std::uint32_t rgb) {
    auto window = platform::SurfaceWindow::create(rect, "probe window");
    EXPECT_TRUE(window);
    if (!window) return nullptr;
    const platform::PhysicalRect all{0, 0, rect.width, rect.height};
    EXPECT_TRUE((*window)->canvas().fill({&all, 1}, rgb));
    EXPECT_TRUE((*window)->map_raised());
    EXPECT_TRUE((*window)->present(all));
    EXPECT_TRUE((*window)->round_trip());
    return std::move(*window);
}

TEST(PinProbes, PixelOfAnUncoveredOwnPin) {
    auto pin = painted_window({100, 100, 200, 120}, 0x3366CC);
    ASSERT_TRUE(pin);
    const auto id = pin->id();
    auto unmarked = read_pin_window_pixel(id, 10, 10);
    ASSERT_FALSE(unmarked);
    EXPECT_EQ(unmarked.error().message().zh, "贴图像素原窗口身份不符");
    ASSERT_TRUE(platform::window_system().set_window_property(id, "Brivanta.Pin.v1", id));

    auto read = read_pin_window_pixel(id, 10, 10);
    ASSERT_TRUE(read) << read.error().message().zh;
    EXPECT_EQ(*read, (PinPixel{0xCC, 0x66, 0x33}));
    // x = 0 is outside the client area; the last column and row are inside.
    auto edge = read_pin_window_pixel(id, 0, 10);
    ASSERT_FALSE(edge);
    EXPECT_EQ(edge.error().message().zh, "像素不在贴图客户区内部");
    EXPECT_TRUE(read_pin_window_pixel(id, 199, 119));

    // Another window over the point refuses the read, although it shows the same colour.
    auto cover = painted_window({150, 150, 50, 50}, 0x3366CC);
    ASSERT_TRUE(cover);
    auto covered = read_pin_window_pixel(id, 60, 60);
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error().message().zh, "自有贴图内容像素被遮挡，停止读取");
    EXPECT_TRUE(read_pin_window_pixel(id, 10, 10));
}

TEST(PinProbes, AlignmentOwnerFollowsTheMarks) {
    auto pin = painted_window({40, 40, 80, 60}, 0x808080);
    ASSERT_TRUE(pin);
    const auto id = pin->id();
    auto& system = platform::window_system();
    ASSERT_TRUE(system.set_window_property(id, "Brivanta.Pin.v1", id));
    ASSERT_TRUE(system.set_window_property(id, kPinAlignmentOwnerProperty, 0x1234'5678'9ABCull));
    const PinAlignmentRecord record{0x1234'5678'9ABCull, id, std::this_thread::get_id()};
    EXPECT_TRUE(check_pin_alignment_owner(record));
    PinAlignmentRecord other_token = record;
    other_token.token += 1;
    ASSERT_FALSE(check_pin_alignment_owner(other_token));
    EXPECT_EQ(check_pin_alignment_owner(other_token).error().message().zh, "专项原Pin HWND/PID/TID/nonce已改变");
    ASSERT_TRUE(system.remove_window_property(id, "Brivanta.Pin.v1"));
    EXPECT_FALSE(check_pin_alignment_owner(record));
}

}  // namespace
}  // namespace brivanta::pin_window
