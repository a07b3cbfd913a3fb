/*
 * Gives display tests a known desktop: two monitors side by side, covered by one window whose
 * every pixel can be computed from its coordinates. The constructor paints the pattern into a
 * pixmap and makes it the window's background, and matches_pattern recomputes the same function to
 * check a capture. The drawing and pointer methods end with a round trip to the X server, so a
 * capture made after they return sees their effect. One connection and one window are shared by
 * all of them.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace brivanta::grab::testing {

// The test pattern painted over the whole 1920 × 1080 display: every pixel differs from its
// neighbours in a way no shift, mirror or transposition reproduces.
inline std::uint8_t pattern_channel(std::uint32_t x, std::uint32_t y, int channel) {
    // Channels 0, 1 and 2 are blue, green and red in the captured byte order. The moduli stay
    // below 256, so the casts lose nothing. Pixel (960, 0) gives 207, 0, 12 while (0, 0) gives 0,
    // 0, 0, so a mix-up of the two monitors shows.
    switch (channel) {
    case 0: return static_cast<std::uint8_t>(x % 251);
    case 1: return static_cast<std::uint8_t>(y % 241);
    default: return static_cast<std::uint8_t>((x * 3 + y * 5) % 239);
    }
}

// Splits the display into two side-by-side monitors of 960 × 1080 and covers it with an
// override-redirect window whose background is the pattern, then waits until the server drew it.
class PaintedTwoMonitorDesktop {
public:
    PaintedTwoMonitorDesktop() {
        // gtest's ASSERT macros cannot be used in a constructor, so a failing xrandr is recorded
        // and construction goes on. The second monitor is defined without an output.
        EXPECT_EQ(std::system("xrandr --setmonitor left 960/254x1080/286+0+0 screen >/dev/null && "
                              "xrandr --setmonitor right 960/254x1080/286+960+0 none >/dev/null"),
                  0);
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, screen->root_depth, pixmap, screen->root, kWidth, kHeight);
        const xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
        // A strip is 1920 × 16 × 4 = 122880 bytes, below the 262140 bytes that a core request can
        // hold. 1080 is not a multiple of 16: the last strip starts at row 1072 and its lower 8
        // rows fall outside the pixmap, where the server clips them.
        constexpr std::uint32_t kRowsPerRequest = 16;  // stays under the core request size limit
        std::vector<std::uint8_t> strip(std::size_t{kWidth} * kRowsPerRequest * 4);
        for (std::uint32_t top = 0; top < kHeight; top += kRowsPerRequest) {
            for (std::uint32_t r = 0; r < kRowsPerRequest; ++r) {
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    std::uint8_t* p = &strip[(std::size_t{r} * kWidth + x) * 4];
                    for (int c = 0; c < 3; ++c) p[c] = pattern_channel(x, top + r, c);
                    p[3] = 0;
                }
            }
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, kWidth, kRowsPerRequest, 0,
                          static_cast<std::int16_t>(top), 0, screen->root_depth,
                          static_cast<std::uint32_t>(strip.size()), strip.data());
        }
        window_ = xcb_generate_id(connection_);
        // X reads these values in ascending order of the mask bits, so the background pixmap must
        // come before the override-redirect flag.
        const std::uint32_t values[] = {pixmap, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        // The server keeps a pixmap's contents while a window uses it as its background, so the id
        // can be freed at once.
        xcb_free_pixmap(connection_, pixmap);
        xcb_free_gc(connection_, gc);
        // The server handles a connection's requests in order, so a reply to this query means that
        // the earlier ones have been processed. The reply itself is not needed, and free accepts
        // null.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Closing the connection also destroys the window; the monitors defined through xrandr are not
    // undone here.
    ~PaintedTwoMonitorDesktop() { xcb_disconnect(connection_); }

    void warp_pointer(std::int16_t x, std::int16_t y) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // With the root as destination window the coordinates are absolute.
        xcb_warp_pointer(connection_, XCB_NONE, screen->root, 0, 0, 0, 0, x, y);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Paints a solid rectangle over the pattern (0xRRGGBB) and waits until the server drew it.
    void fill_rect(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height, std::uint32_t colour) {
        // The window sits at (0, 0) without a border, so window and root coordinates agree.
        const xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, window_, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t rect{x, y, width, height};
        xcb_poly_fill_rectangle(connection_, window_, gc, 1, &rect);
        xcb_free_gc(connection_, gc);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // True when `pixels` (BGRA, alpha 255) equal the pattern over the given root rectangle.
    static ::testing::AssertionResult matches_pattern(const std::vector<std::uint8_t>& pixels, std::uint32_t left,
                                                      std::uint32_t top, std::uint32_t width, std::uint32_t height) {
        // The size is checked first, so that the indexing below stays within the buffer.
        if (pixels.size() != std::size_t{width} * height * 4) return ::testing::AssertionFailure() << "size";
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    if (p[c] != pattern_channel(left + x, top + y, c)) {
                        // The reported position is relative to the checked rectangle, not to the
                        // root.
                        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c;
                    }
                }
                if (p[3] != 255) return ::testing::AssertionFailure() << "alpha at " << x << "," << y;
            }
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr std::uint16_t kWidth = 1920;
    static constexpr std::uint16_t kHeight = 1080;

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

}  // namespace brivanta::grab::testing
