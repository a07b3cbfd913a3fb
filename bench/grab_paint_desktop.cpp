// Paints a busy synthetic desktop for the capture benchmark and stays until killed: a window
// without decoration covering the screen, whose background holds gradients, photo-like noise and
// many lines of text. Built by bench/grab_cli_vs_scrot.sh; not part of the programs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

// Everything is drawn into a server-side pixmap first; only then is a window made with that pixmap
// as its background, so the server repaints it by itself and no Expose event needs handling.
// Returns 1 when no display can be reached; otherwise it prints "painted" once and sleeps with the
// connection open.
int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint16_t width = screen->width_in_pixels;
    const std::uint16_t height = screen->height_in_pixels;

    // The pixmap takes the root's depth because a background pixmap must match its window's depth,
    // and the window below inherits the root's.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);

    // Left third: gradients; middle third: a smooth "photo" with sensor noise; right third: a
    // flat window background that the text goes onto.
    std::mt19937 random(20261217);
    std::normal_distribution<double> noise(0.0, 6.0);
    // Strips keep each upload below the core protocol's request limit of 262,140 bytes: at width
    // 1920 one strip is 1920 * 16 * 4 = 122,880 bytes. The last strip may reach past the bottom
    // (top 1072 of 1080 leaves 8 rows over), and the server clips those.
    constexpr std::uint16_t kRows = 16;
    std::vector<std::uint8_t> strip(std::size_t{width} * kRows * 4);
    for (std::uint16_t top = 0; top < height; top += kRows) {
        for (std::uint16_t r = 0; r < kRows; ++r) {
            const double y = top + r;
            for (std::uint16_t x = 0; x < width; ++x) {
                std::uint8_t* p = &strip[(std::size_t{r} * width + x) * 4];
                double b, g, red;
                if (x < width / 3) {
                    b = 255.0 * x / (width / 3.0);
                    g = 255.0 * y / height;
                    red = 128 + 127 * std::sin((x + y) / 90.0);
                } else if (x < 2 * width / 3) {
                    // The waves keep base between 20 and 220; each channel then draws its own
                    // noise, so neighbouring pixels rarely repeat.
                    const double base = 120 + 60 * std::sin(x / 37.0) * std::cos(y / 53.0) + 40 * std::sin((x - y) / 71.0);
                    b = base * 0.8 + noise(random);
                    g = base * 1.1 + noise(random);
                    red = base * 0.9 + 30 + noise(random);
                } else {
                    b = 246, g = 243, red = 240;
                }
                // Noise can push a channel out of range, for example 220 * 1.1 + 14 = 256, and
                // converting an out-of-range double to a byte is undefined, hence the clamp.
                p[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
                p[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
                p[2] = static_cast<std::uint8_t>(std::clamp(red, 0.0, 255.0));
                p[3] = 0;
            }
        }
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, kRows, 0,
                      static_cast<std::int16_t>(top), 0, screen->root_depth,
                      static_cast<std::uint32_t>(strip.size()), strip.data());
    }

    const xcb_font_t font = xcb_generate_id(connection);
    const char* font_name = "fixed";
    xcb_open_font(connection, font, static_cast<std::uint16_t>(std::strlen(font_name)), font_name);
    // Values must follow the bit order of the mask: foreground, background, font. Image text fills
    // the cell behind each glyph, so the background repeats the right third's colour (240, 243,
    // 246) and no boxes show.
    const std::uint32_t text_values[] = {0x202020, 0xf0f3f6, font};
    xcb_change_gc(connection, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, text_values);
    const char* words[] = {"capture", "region", "annotate", "pin", "window", "desktop", "benchmark", "encode",
                           "the", "of", "a", "screen", "monitor", "pixels", "file", "save", "quick", "text"};
    for (int line = 0; line * 14 + 14 < height; ++line) {
        std::string text;
        // The text length travels in one byte. Adding stops at 100 characters, so the longest line
        // is 99 + 10 = 109.
        while (text.size() < 100) {
            text += words[random() % (sizeof words / sizeof *words)];
            text += ' ';
        }
        xcb_image_text_8(connection, static_cast<std::uint8_t>(text.size()), pixmap, gc,
                         static_cast<std::int16_t>(2 * width / 3 + 8), static_cast<std::int16_t>(line * 14 + 12),
                         text.c_str());
    }

    const xcb_window_t window = xcb_generate_id(connection);
    // Override-redirect keeps a window manager from decorating or moving the window.
    const std::uint32_t values[] = {pixmap, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(connection, window);
    // Waiting for this reply flushes the queued requests and proves the server has processed them,
    // so "painted" is not printed before the window is mapped.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::puts("painted");
    // Without the flush, a reader on a pipe would not get the line, since the process sleeps next
    // instead of exiting.
    std::fflush(stdout);
    pause();
    return 0;
}
