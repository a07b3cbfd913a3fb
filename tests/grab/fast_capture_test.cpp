#include <gtest/gtest.h>

#include "grab/fast_capture.hpp"

namespace brivanta::grab {
namespace {

std::vector<std::uint8_t> filled(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    return std::vector<std::uint8_t>(std::size_t{width} * height * 4, value);
}

TEST(FrozenDesktop, FollowsTheFrozenSizeRule) {
    struct Case { const char* name; std::uint32_t w, h; std::size_t bytes; const char* want; };
    const Case cases[] = {
        {"largest", 16384, 4096, std::size_t{16384} * 4096 * 4, nullptr},
        {"one row too many", 16384, 4097, 0, "冻结屏幕尺寸无效或超过像素上限"},
        {"zero width", 0, 10, 0, "冻结屏幕尺寸无效或超过像素上限"},
        {"one byte short", 2, 2, 15, "冻结屏幕像素长度与尺寸不符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = FrozenDesktop::create({0, 0, c.w, c.h}, std::vector<std::uint8_t>(c.bytes));
        if (c.want == nullptr) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message().zh, c.want);
        }
    }
    const auto a = FrozenDesktop::create({0, 0, 1, 1}, filled(1, 1, 0));
    const auto b = FrozenDesktop::create({0, 0, 1, 1}, filled(1, 1, 0));
    EXPECT_NE(a->image_id(), b->image_id());
}

TEST(FrozenScreens, CursorScreenUsesHalfOpenEdges) {
    std::vector<FrozenDesktop> screens;
    screens.push_back(*FrozenDesktop::create({-100, 0, 100, 50}, filled(100, 50, 1)));
    screens.push_back(*FrozenDesktop::create({0, 0, 100, 80}, filled(100, 80, 2)));
    struct Case { std::int32_t x, y; std::size_t want; };
    for (const auto c : {Case{-1, 10, 0}, Case{0, 10, 1}, Case{100, 10, 0}, Case{-50, 60, 0}}) {
        auto copy = screens;
        const auto frozen = build_frozen_screens(std::move(copy), c.x, c.y, 1.0);
        ASSERT_TRUE(frozen);
        EXPECT_EQ(frozen->cursor_screen, c.want) << c.x << "," << c.y;
        EXPECT_EQ(frozen->bounds, (core::DesktopRect{-100, 0, 200, 80}));
    }
    EXPECT_FALSE(build_frozen_screens({}, 0, 0, 0));
}

TEST(CompactLayout, AllowsAQuarterOfWaste) {
    const std::uint64_t full_hd = 1920ull * 1080 * 4;
    EXPECT_TRUE(compact_layout_fits({0, 0, 3840, 1080}, 2 * full_hd).fits);
    // A landscape monitor beside a portrait one: 3000 × 1920 against 4,147,200 screen pixels.
    EXPECT_FALSE(compact_layout_fits({0, 0, 3000, 1920}, 2 * full_hd).fits);
    EXPECT_FALSE(compact_layout_fits({0, 0, 16385, 10}, 16385ull * 10 * 4).fits);
}

TEST(ScreenSplit, PlansAndCopiesOneScreenOutOfTheDesktop) {
    const core::DesktopRect desktop{-2, 0, 4, 2};
    const auto plan = plan_screen_split(desktop, {0, 0, 2, 2});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->source_offset, 8u);
    std::vector<std::uint8_t> source(32);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> target(16);
    ASSERT_TRUE(copy_screen_split(*plan, source, target));
    EXPECT_EQ(target, (std::vector<std::uint8_t>{8, 9, 10, 255, 12, 13, 14, 255, 24, 25, 26, 255, 28, 29, 30, 255}));
    std::vector<std::uint8_t> short_target(15);
    EXPECT_FALSE(copy_screen_split(*plan, source, short_target));

    struct Case { const char* name; core::DesktopRect screen; const char* want; };
    const Case cases[] = {{"left of the desktop", {-3, 0, 1, 1}, "冻结屏幕横坐标超出虚拟桌面"},
                          {"above the desktop", {0, -1, 1, 1}, "冻结屏幕纵坐标超出虚拟桌面"},
                          {"past the right edge", {1, 0, 2, 1}, "冻结屏幕超出虚拟桌面"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = plan_screen_split(desktop, c.screen);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, c.want);
    }
}

TEST(CropFrozenDesktop, LeavesGapsOpaqueBlack) {
    std::vector<FrozenDesktop> screens;
    screens.push_back(*FrozenDesktop::create({0, 0, 1, 2}, filled(1, 2, 7)));
    screens.push_back(*FrozenDesktop::create({1, 0, 1, 1}, filled(1, 1, 9)));
    const auto frozen = build_frozen_screens(std::move(screens), 0, 0, 0);
    ASSERT_TRUE(frozen);
    const auto image = crop_frozen_desktop(*frozen, {0, 0, 2, 2});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{7, 7, 7, 7, 9, 9, 9, 9, 7, 7, 7, 7, 0, 0, 0, 255}));
    const auto refused = crop_frozen_desktop(*frozen, {0, 0, 3, 2});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "裁剪范围超出冻结桌面");
}

TEST(CaptureErrorSlot, FirstFinalErrorWins) {
    const core::Error refused_copy = core::Error::unavailable({"copy", "copy"});
    const core::Error failed_release = core::Error::io({"release", "release"});
    CaptureErrorSlot slot;
    slot.record(refused_copy);
    slot.record(core::Error::unavailable({"second copy", "second copy"}));
    EXPECT_EQ(slot.error()->message().en, "copy");
    slot.record(failed_release);
    EXPECT_EQ(slot.error()->message().en, "release");
    EXPECT_FALSE(allows_capture_fallback(*slot.error()));
    slot.record(refused_copy);
    EXPECT_EQ(slot.error()->message().en, "release");
}

TEST(FrozenReadbackError, KeepsTheFirstCauseAndIsFinal) {
    const auto error = frozen_readback_error(core::Error::unavailable({"读取失败", "read failed"}));
    EXPECT_EQ(error.message().zh, "已冻结原图读回失败，保留原失败：读取失败");
    EXPECT_NE(error.message().en.find("read failed"), std::string::npos);
    EXPECT_FALSE(allows_capture_fallback(error));
}

}  // namespace
}  // namespace brivanta::grab
