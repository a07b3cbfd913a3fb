/*
 * Checks the arithmetic and decision rules of a live pin against hand-worked results, without
 * opening a window. A desktop selection is cut to the source's client area, the frozen image is
 * cut to match, and the part is then located in a captured image of the source. Desktop, client
 * and image rectangles differ in origin, so mind which one a helper takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pin_window/live/live_pin_geometry.hpp"

namespace brivanta::pin_window {
namespace {

// Several facts can hold at once, so the cases fix the order of the checks: closed, unavailable,
// hidden, minimized, and visible when none applies. Another order would make the label give the
// wrong cause.
TEST(LivePinGeometry, StatusFromTheSourceFacts) {
    struct Case {
        const char* name;
        LiveSourceFacts facts;
        LiveSourceStatus status;
        const char* label;
    };
    const LiveSourceFacts shown{true, true, false, false, true, 640, 480};
    LiveSourceFacts other_owner = shown;
    other_owner.same_owner = false;
    LiveSourceFacts empty_client = shown;
    empty_client.client_height = 0;
    // On its own this would give hidden; set here, it shows that the empty client area is
    // considered first.
    empty_client.cloaked = true;
    LiveSourceFacts cloaked_and_minimized = shown;
    cloaked_and_minimized.cloaked = true;
    cloaked_and_minimized.minimized = true;
    LiveSourceFacts minimized = shown;
    minimized.minimized = true;
    LiveSourceFacts unreadable = shown;
    unreadable.rects_readable = false;
    const Case cases[] = {
        {"shown", shown, LiveSourceStatus::visible, "实时窗口"},
        {"gone", {}, LiveSourceStatus::closed, "源窗口已关闭 · 冻结画面"},
        {"handle reused by another client", other_owner, LiveSourceStatus::closed, "源窗口已关闭 · 冻结画面"},
        {"empty client area wins", empty_client, LiveSourceStatus::unavailable, "实时画面不可用 · 冻结画面"},
        {"unreadable rectangles", unreadable, LiveSourceStatus::unavailable, "实时画面不可用 · 冻结画面"},
        {"cloaked wins over minimised", cloaked_and_minimized, LiveSourceStatus::hidden, "源窗口不可见 · 冻结画面"},
        {"minimised", minimized, LiveSourceStatus::minimized, "源窗口已最小化 · 冻结画面"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(live_source_status(c.facts), c.status);
        EXPECT_EQ(live_pin_status_label(c.status), c.label);
    }
}

TEST(LivePinGeometry, MirroredPartInTheSourceImage) {
    // Window at (100, 50) 800 × 600 with a 2 px frame and a 30 px title: client at (102, 80).
    LiveSourceState source;
    source.window_rect = {100, 50, 800, 600};
    source.frame_rect = {104, 50, 792, 596};
    source.client_origin = {102, 80};
    source.client_size = {796, 568};
    source.status = LiveSourceStatus::visible;
    const DesktopRect content{10, 20, 300, 200};
    // The image size tells which rectangle was captured. 800 × 600 is window_rect, so the client
    // starts at (102 - 100, 80 - 50) = (2, 30) and content (10, 20) lands at (12, 50). 792 × 596
    // is frame_rect: the client starts at (-2, 30), which gives (8, 50).
    EXPECT_EQ(live_thumbnail_source_rect(content, source, 800, 600), (DesktopRect{12, 50, 300, 200}));
    EXPECT_EQ(live_thumbnail_source_rect(content, source, 792, 596), (DesktopRect{8, 50, 300, 200}));
    EXPECT_FALSE(live_thumbnail_source_rect(content, source, 801, 600)) << "no reference of that size";
    // 600 + 300 = 900 exceeds the client width of 796. Such a part is refused, not trimmed, and so
    // is one starting at -1.
    EXPECT_FALSE(live_thumbnail_source_rect({600, 20, 300, 200}, source, 800, 600)) << "past the client's right edge";
    EXPECT_FALSE(live_thumbnail_source_rect({-1, 20, 300, 200}, source, 800, 600));
}

TEST(LivePinGeometry, ZoomLimits) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        float zoom;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Area grows with the square of the zoom, so 12 million pixels under a limit of 8 million
    // allow sqrt(8 / 12), about 0.816. A side of 8000 allows 8192 / 8000 = 1.024. An infinite zoom
    // or an empty side gives 1.
    const Case cases[] = {
        {"8 megapixels at most", 4000, 3000, 1.0f, static_cast<float>(std::sqrt(8e6 / 12e6))},
        {"5 times at most", 10, 10, 9.0f, 5.0f},
        {"8192 a side at most", 8000, 10, 2.0f, 8192.0f / 8000.0f},
        {"0.1 at least", 400, 300, 0.01f, 0.1f},
        {"not finite", 400, 300, inf, 1.0f},
        {"empty content", 0, 300, 2.0f, 1.0f},
        {"inside the limits", 400, 300, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(clamp_live_pin_zoom(c.w, c.h, c.zoom), c.expected);
    }
    EXPECT_EQ(live_pin_display_size(301, 3, 0.5f), (core::Size<std::uint32_t>{151, 2}));
}

TEST(LivePinGeometry, ZoomKeepsThePointUnderThePointer) {
    // A 400 × 300 content shown at zoom 1 at (1000, 500); the pointer at (1100, 560), a quarter
    // across and a fifth down.
    const DesktopRect shown{1000, 500, 400, 300};
    // The new size is 440 × 330. A quarter across is 110 and a fifth down is 66, so the corner
    // moves to (1100 - 110, 560 - 66) = (990, 494).
    const LivePinZoomed zoomed = zoom_live_pin_rect(shown, 400, 300, 1.1f, {1100, 560});
    EXPECT_FLOAT_EQ(zoomed.zoom, 1.1f);
    EXPECT_EQ(zoomed.display_rect.width, 440u);
    EXPECT_EQ(zoomed.display_rect.height, 330u);
    // Independently: the same fractions of the new size lie under the pointer.
    EXPECT_EQ(zoomed.display_rect.x, 1100 - static_cast<std::int32_t>(std::lround(0.25 * 440)));
    EXPECT_EQ(zoomed.display_rect.y, 560 - static_cast<std::int32_t>(std::lround(0.2 * 330)));
    const LivePinZoomed limited = zoom_live_pin_rect(shown, 400, 300, 100.0f, {1000, 500});
    EXPECT_FLOAT_EQ(limited.zoom, 5.0f);
    EXPECT_EQ(limited.display_rect, (DesktopRect{1000, 500, 2000, 1500}));
    // The window adds the 26 px header above the picture: 500 - 26 = 474 and 300 + 26 = 326.
    EXPECT_EQ(live_pin_window_rect(shown), (DesktopRect{1000, 474, 400, 326}));
}

TEST(LivePinGeometry, SelectionCutToTheClientArea) {
    const core::Point<std::int32_t> origin{102, 80};
    const core::Size<std::int32_t> size{796, 568};
    // Reaching above the client area into the title bar and past its right edge.
    const core::Result<DesktopRect> partial = live_pin_content_rect({700, 60, 300, 100}, origin, size);
    ASSERT_TRUE(partial);
    // The overlap on the desktop runs from (700, 80) to (898, 160); less the client origin that is
    // (598, 0), 198 × 80.
    EXPECT_EQ(*partial, (DesktopRect{598, 0, 198, 80}));
    // Ends at y = 55 + 20 = 75, above the client's top at 80. No overlap is an error, not an empty
    // rectangle.
    const core::Result<DesktopRect> title_bar = live_pin_content_rect({150, 55, 200, 20}, origin, size);
    ASSERT_FALSE(title_bar);
    EXPECT_EQ(title_bar.error().message().zh, "选区未覆盖源窗口客户区");
    EXPECT_EQ(title_bar.error().message().en, "Selection misses the window content");
}

TEST(LivePinGeometry, FrozenImageCutToTheMirroredPart) {
    image::BgraImage frozen;
    frozen.width = 4;
    frozen.height = 3;
    // The first byte of a pixel is its index, y * 4 + x, so a wrong offset or row length shows in
    // the result.
    for (std::uint8_t k = 0; k < 12; ++k) frozen.pixels.insert(frozen.pixels.end(), {k, 0, 0, 255});
    const DesktopRect selection{10, 20, 4, 3};
    const core::Result<image::BgraImage> cut = crop_live_frozen_image(frozen, selection, {11, 21, 2, 2});
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->width, 2u);
    ASSERT_EQ(cut->height, 2u);
    // Pixels (1, 1), (2, 1), (1, 2), (2, 2) of the frozen image: 5, 6, 9, 10.
    EXPECT_EQ(cut->pixels[0], 5);
    EXPECT_EQ(cut->pixels[4], 6);
    EXPECT_EQ(cut->pixels[8], 9);
    EXPECT_EQ(cut->pixels[12], 10);
    EXPECT_EQ(crop_live_frozen_image(frozen, selection, selection)->pixels, frozen.pixels);
    // One byte short of 4 × 3 × 4 = 48: the buffer's length has to fit the selection, not just the
    // width and height.
    image::BgraImage short_buffer = frozen;
    short_buffer.pixels.pop_back();
    EXPECT_EQ(crop_live_frozen_image(short_buffer, selection, selection).error().message().zh,
              "窗口贴图冻结图尺寸与选区不一致");
    EXPECT_FALSE(crop_live_frozen_image(frozen, {10, 20, 5, 3}, {10, 20, 4, 3}));
}

TEST(LivePinGeometry, HeaderMenuWheelAndDrag) {
    // The close area is the last 24 px of the header, from 400 - 24 = 376; y = 26 already belongs
    // to the picture.
    EXPECT_TRUE(live_pin_close_hit(376, 5, 400));
    EXPECT_FALSE(live_pin_close_hit(375, 5, 400));
    EXPECT_FALSE(live_pin_close_hit(390, 26, 400));

    const DesktopRect work{0, 0, 1920, 1040};
    // Moved back inside the work area: 1920 - 238 = 1682 and 1040 - 150 = 890. In the 200 × 100
    // area of the next check the width shrinks to 200, but the height stays 150.
    EXPECT_EQ(live_pin_menu_rect({1900, 1030}, work), (DesktopRect{1682, 890, 238, 150}));
    EXPECT_EQ(live_pin_menu_rect({50, 50}, {0, 0, 200, 100}), (DesktopRect{0, 0, 200, 150}));
    EXPECT_EQ(live_pin_menu_row_at(0), LivePinMenuRow::make_static);
    EXPECT_EQ(live_pin_menu_row_at(60), LivePinMenuRow::restore_source);
    EXPECT_EQ(live_pin_menu_row_at(149), LivePinMenuRow::close);
    EXPECT_FALSE(live_pin_menu_row_at(150));
    EXPECT_EQ(live_pin_menu_label(LivePinMenuRow::click_through, true), "取消鼠标穿透");

    // One notch is 16, and the result is held to 32 and 255: 40 - 16 = 24 is raised to 32.
    EXPECT_EQ(live_pin_wheel_opacity(255, 1), 255);
    EXPECT_EQ(live_pin_wheel_opacity(200, -1), 184);
    EXPECT_EQ(live_pin_wheel_opacity(40, -1), 32);

    const DesktopRect moved = live_pin_dragged_rect({100, 100, 40, 30}, {500, 500}, {450, 530});
    EXPECT_EQ(moved, (DesktopRect{50, 130, 40, 30}));
}

}  // namespace
}  // namespace brivanta::pin_window
