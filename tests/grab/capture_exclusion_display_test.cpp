/*
 * Runs against a live X display and checks that windows marked as excluded from capture are left
 * out of screen grabs while a compositor runs. A Scene creates windows with known pixel patterns,
 * and reads the root directly to learn what the screen shows. The compositor tests first record
 * the screen without the marked windows, then map them, wait until the picture settles and compare
 * the grabs with that record. Without a compositor, the grab must equal the screen as shown. The
 * last test covers setting and clearing the mark itself.
 */
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "grab/remote_display.hpp"
#include "grab/screen_copy.hpp"
#include "platform/capture_exclusion.hpp"
#include "platform/device_bitmap.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"

namespace brivanta::grab {
namespace {

using namespace std::chrono_literals;

// Every window's and the background's pixel is a function of its own coordinates that no shift,
// mirror or transposition reproduces, so content taken from the wrong place or window shows.
using Paint = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)>; // 0xAARRGGBB

std::uint32_t below_pattern(std::uint32_t x, std::uint32_t y) {
    // The differing moduli keep repeats apart: columns 0 and 251 of row 0 share blue 0, but their
    // reds are 0 and 753 % 239 = 36.
    return 0xFF00'0000u | ((x * 3 + y * 5) % 239) << 16 | (y % 241) << 8 | (x % 251);
}

// An odd-sized tile, laid from the root's origin.
constexpr std::uint32_t kTileWidth = 97, kTileHeight = 61;
std::uint32_t tile_pattern(std::uint32_t x, std::uint32_t y) {
    // Within a tile, green alone identifies the row and blue alone the column, since 11 and 7 are
    // odd and so do not repeat modulo 256 over 61 rows or 97 columns.
    return 0xFF00'0000u | ((x + y * 2) % 256) << 16 | ((y * 11) % 256) << 8 | ((x * 7) % 256);
}

// Premultiplied: no channel above its alpha.
std::uint32_t glow_pattern(std::uint32_t x, std::uint32_t y) {
    // Alpha runs from 40 to 219, so the glow is translucent throughout and what lies beneath
    // always mixes into the screen's picture.
    const std::uint32_t alpha = 40 + (x * 3 + y) % 180;
    return alpha << 24 | alpha << 16 | (alpha / 2) << 8 | (alpha * y / 255 / 2);
}

std::uint32_t solid(std::uint32_t colour) { return colour; }

// Position in root coordinates, with the integer widths that X window requests use.
struct Placed {
    std::int16_t x, y;
    std::uint16_t width, height;
};

// A private connection that lays windows out as a test needs them.
class Scene {
public:
    // A null display name makes xcb take the display from the DISPLAY environment variable.
    Scene() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        for (auto depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0;
             xcb_depth_next(&depths)) {
            // 32-bit depth is what allows a window its own alpha channel. When the screen offers
            // none, argb_visual_ stays 0 and has_argb_visual tells the test so.
            if (depths.data->depth != 32) continue;
            auto visuals = xcb_depth_visuals_iterator(depths.data);
            if (visuals.rem > 0) argb_visual_ = visuals.data->visual_id;
        }
    }
    // Disconnecting makes the server destroy the windows and pixmaps created here, so tests need
    // not remove them one by one.
    ~Scene() { xcb_disconnect(c_); }

    // Sets the desktop background a background setter would publish.
    void set_root_background() {
        // Not freed here: the property holds just the pixmap's id, so the pixmap must live as long
        // as the connection.
        const xcb_pixmap_t tile =
            painted_pixmap(screen_->root_depth, kTileWidth, kTileHeight, tile_pattern);
        const xcb_atom_t atom = intern("_XROOTPMAP_ID");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, atom, XCB_ATOM_PIXMAP, 32, 1,
                            &tile);
        sync();
    }

    // An override-redirect window whose background is `paint`, created above the earlier ones.
    xcb_window_t window(Placed at, const Paint& paint, bool argb) {
        const std::uint8_t depth = argb ? 32 : screen_->root_depth;
        const xcb_pixmap_t background = painted_pixmap(depth, at.width, at.height, paint);
        const xcb_window_t window = xcb_generate_id(c_);
        if (argb) {
            // A window whose depth differs from its parent's cannot inherit the colormap or
            // border; without its own, the server would reject the creation.
            const xcb_colormap_t colormap = xcb_generate_id(c_);
            xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, screen_->root, argb_visual_);
            // The values must follow the order of the mask bits, from lowest to highest: back
            // pixmap, border pixel, override-redirect, colormap.
            const std::uint32_t values[] = {background, 0, 1, colormap};
            xcb_create_window(c_, 32, window, screen_->root, at.x, at.y, at.width, at.height, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, argb_visual_,
                              XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                                  XCB_CW_COLORMAP,
                              values);
        } else {
            const std::uint32_t values[] = {background, 1};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, at.x, at.y, at.width,
                              at.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                              XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        }
        // The server keeps the background alive for the window, so the id can be released at once.
        xcb_free_pixmap(c_, background);
        sync();
        return window;
    }

    void map(xcb_window_t window) {
        xcb_map_window(c_, window);
        sync();
    }

    // The root's pixels exactly as the server has them (no window left out), B, G, R, x rows.
    std::vector<std::uint8_t> raw_root(const platform::PhysicalRect& rect) {
        auto* reply = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                          static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                          static_cast<std::uint16_t>(rect.width),
                          static_cast<std::uint16_t>(rect.height), ~0u),
            nullptr);
        // Stays empty when the read fails, which the waiting loops treat as not settled yet.
        std::vector<std::uint8_t> pixels;
        if (reply != nullptr) {
            const auto* data = xcb_get_image_data(reply);
            pixels.assign(data, data + xcb_get_image_data_length(reply));
            std::free(reply);
        }
        return pixels;
    }

    // Waits until the screen shows `want` at a point and no longer changes; the pixels then.
    std::vector<std::uint8_t> settled_root(const platform::PhysicalRect& rect, std::int32_t x,
                                           std::int32_t y, std::uint32_t want) {
        std::vector<std::uint8_t> last;
        // 200 rounds with 25 ms pauses allow about five seconds.
        for (int i = 0; i < 200; ++i) {
            auto now = raw_root(rect);
            // Two equal reads in a row are required, because the wanted pixel may appear while
            // other parts are still being drawn.
            if (!now.empty() && now == last && rgb_at(now, rect, x, y) == (want & 0xFF'FFFFu))
                return now;
            last = std::move(now);
            std::this_thread::sleep_for(25ms);
        }
        // Records the failure without ending the test; the caller goes on with the last pixels
        // read.
        ADD_FAILURE() << "the screen did not settle with " << std::hex << want << " at " << std::dec
                      << x << "," << y;
        return last;
    }

    // Waits until the screen differs from `before` and no longer changes; the pixels then.
    std::vector<std::uint8_t> settled_change(const platform::PhysicalRect& rect,
                                             const std::vector<std::uint8_t>& before) {
        std::vector<std::uint8_t> last;
        for (int i = 0; i < 200; ++i) {
            auto now = raw_root(rect);
            // Comparing with `before` matters: two equal reads taken before the change arrives
            // would otherwise pass as settled.
            if (!now.empty() && now != before && now == last) return now;
            last = std::move(now);
            std::this_thread::sleep_for(25ms);
        }
        ADD_FAILURE() << "the screen did not settle on a change";
        return last;
    }

    // A window the window manager frames: the mark goes on the client it reparents.
    xcb_window_t managed_window(Placed at, std::uint32_t colour) {
        // Override-redirect is left unset, unlike in window(), so the window manager may reparent
        // this window once it is mapped.
        const xcb_window_t window = xcb_generate_id(c_);
        const std::uint32_t values[] = {colour};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, at.x, at.y, at.width,
                          at.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        sync();
        return window;
    }

    // Whether `window` is no longer a child of the root (the window manager reparented it).
    bool reparented(xcb_window_t window) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
        // A missing reply counts as not reparented, so the caller polls again.
        const bool moved = tree != nullptr && tree->parent != screen_->root;
        std::free(tree);
        return moved;
    }

    bool compositor_owns_selection() {
        // By convention a compositing manager owns this selection while it runs; S0 stands for
        // screen 0.
        const xcb_atom_t atom = intern("_NET_WM_CM_S0");
        auto* reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom), nullptr);
        const bool owned = reply != nullptr && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    static std::uint32_t rgb_at(const std::vector<std::uint8_t>& pixels,
                                const platform::PhysicalRect& rect, std::int32_t x,
                                std::int32_t y) {
        // The point is in root coordinates and must lie inside `rect`. In kArea, (260, 190)
        // becomes row 70, column 110, so byte (70 * 500 + 110) * 4 = 140440.
        const auto* p =
            &pixels[(static_cast<std::size_t>(y - rect.y) * static_cast<std::size_t>(rect.width) +
                     static_cast<std::size_t>(x - rect.x)) *
                    4];
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }

    bool has_argb_visual() const { return argb_visual_ != 0; }

private:
    // Waiting for a reply sends the buffered requests and returns after the server has processed
    // them, so the compositor, grabs and other connections see their effect.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_atom_t intern(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    xcb_pixmap_t painted_pixmap(std::uint8_t depth, std::uint16_t width, std::uint16_t height,
                                const Paint& paint) {
        // The caller owns the pixmap returned.
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        xcb_create_pixmap(c_, depth, pixmap, screen_->root, width, height);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, pixmap, 0, nullptr);
        std::vector<std::uint32_t> row(width);
        for (std::uint16_t y = 0; y < height; ++y) {
            for (std::uint16_t x = 0; x < width; ++x)
                row[x] = paint(x, y);
            // One row per request keeps each request small, whatever the window's height. The
            // 32-bit values go out as they lie in memory.
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, 1, 0,
                          static_cast<std::int16_t>(y), 0, depth,
                          static_cast<std::uint32_t>(row.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(row.data()));
        }
        xcb_free_gc(c_, gc);
        return pixmap;
    }

    xcb_connection_t* c_;
    // Points into the setup data of c_, so it is valid until the disconnect.
    const xcb_screen_t* screen_ = nullptr;
    xcb_visualid_t argb_visual_ = 0;
};

std::vector<std::uint8_t> our_grab(const platform::PhysicalRect& rect) {
    auto snapshot = platform::snapshot_screen_rect(rect);
    EXPECT_TRUE(snapshot) << snapshot.error().message().en;
    if (!snapshot) return {};
    const auto* first = (*snapshot)->row(0);
    // Copies whole strides; the size check in same_colours therefore passes when rows carry no
    // padding.
    return {first, first + (*snapshot)->stride_bytes() * (*snapshot)->height()};
}

// Only the colour bytes count: the fourth byte of a root pixel carries nothing.
::testing::AssertionResult same_colours(const std::vector<std::uint8_t>& got,
                                        const std::vector<std::uint8_t>& want,
                                        const platform::PhysicalRect& rect) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Skips every fourth byte, and reports the first difference as a root coordinate, for
        // comparison with the layout below.
        if (i % 4 != 3 && got[i] != want[i]) {
            const auto pixel = i / 4;
            return ::testing::AssertionFailure()
                   << "first difference at "
                   << rect.x +
                          static_cast<std::int64_t>(pixel % static_cast<std::size_t>(rect.width))
                   << ","
                   << rect.y +
                          static_cast<std::int64_t>(pixel / static_cast<std::size_t>(rect.width));
        }
    }
    return ::testing::AssertionSuccess();
}

// The area holds a painted window with two marked windows on it (an opaque one, and an ARGB glow
// that reaches past its corner onto the background), and an opaque and an ARGB window that are
// not marked lying over them.
constexpr platform::PhysicalRect kArea{150, 120, 500, 320};
constexpr Placed kBelow{200, 150, 300, 200};
// Lies wholly inside kBelow, which spans x 200 to 499 and y 150 to 349.
constexpr Placed kMarked{250, 180, 100, 80};
// Covers kBelow's lower right corner up to x 499 and y 349, and the bare background beyond.
constexpr Placed kGlow{450, 300, 120, 100};
constexpr Placed kAbove{300, 200, 30, 20};
// Covers part of the glow and reaches 10 pixels past its right edge, 579 against 569.
constexpr Placed kAboveArgb{520, 330, 60, 40};
constexpr std::uint32_t kMarkedColour = 0xFFD0'1020u, kAboveColour = 0xFF20'C040u;

std::uint32_t above_argb_pattern(std::uint32_t x, std::uint32_t y) {
    // Premultiplied too: with alpha 0x80, green stays at or below 63 and blue at or below 0x5F.
    return 0x8000'0040u | (x % 64) << 8 | (y % 32);
}

struct Windows {
    xcb_window_t marked = 0, glow = 0;
};

// Creation order fixes the stacking, and mapping does not change it. The marked windows are
// created between the others but left unmapped, so a test can record the screen without them and
// later map them into their place in the middle. They carry the mark before they first appear.
Windows lay_out(Scene& scene) {
    scene.map(scene.window(kBelow, below_pattern, false));
    Windows made;
    made.marked = scene.window(
        kMarked, [](std::uint32_t, std::uint32_t) { return solid(kMarkedColour); }, false);
    made.glow = scene.window(kGlow, glow_pattern, true);
    scene.map(scene.window(
        kAbove, [](std::uint32_t, std::uint32_t) { return solid(kAboveColour); }, false));
    scene.map(scene.window(kAboveArgb, above_argb_pattern, true));
    EXPECT_TRUE(set_window_capture_exclusion(made.marked, 0));
    EXPECT_TRUE(set_window_capture_exclusion(made.glow, 0));
    return made;
}

class Compositor {
public:
    explicit Compositor(Scene& scene) {
        auto started = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
        EXPECT_TRUE(started);
        if (started) process_.emplace(std::move(*started));
        // Owning the selection is the sign that the compositor has started, so nothing is laid out
        // or read before that, within about five seconds.
        for (int i = 0; i < 200 && !scene.compositor_owns_selection(); ++i)
            std::this_thread::sleep_for(25ms);
        EXPECT_TRUE(scene.compositor_owns_selection());
    }
    // In the tests the Compositor is declared after the Scene, so it is stopped first, while the
    // Scene's connection is still open.
    ~Compositor() {
        if (!process_) return;
        (void)process_->kill(SIGTERM);
        (void)process_->wait(5000);
    }

private:
    // Empty when the start failed; the destructor then has nothing to stop.
    std::optional<platform::Process> process_;
};

TEST(CaptureExclusionDisplay, UnderACompositorMarkedWindowsShowWhatLiesBeneath) {
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    Scene scene;
    ASSERT_TRUE(scene.has_argb_visual());
    scene.set_root_background();
    Compositor compositor(scene);
    const Windows windows = lay_out(scene);
    // The screen without the marked windows, as the compositor shows it.
    const auto without = scene.settled_root(kArea, 310, 205, kAboveColour);

    // Mapped after `without` was recorded, so that record is the expected result of each grab
    // below.
    scene.map(windows.marked);
    scene.map(windows.glow);
    const auto shown = scene.settled_root(kArea, 260, 190, kMarkedColour);
    // The glow is on the screen: over the background, off the window below.
    EXPECT_NE(Scene::rgb_at(shown, kArea, 540, 390), Scene::rgb_at(without, kArea, 540, 390));

    const auto grabbed = our_grab(kArea);
    EXPECT_TRUE(same_colours(grabbed, without, kArea));
    // Against the patterns themselves: the window below inside the marked one, the tiled
    // background under the glow past the window below, and the window lying above.
    struct Point {
        std::int32_t x, y;
        std::uint32_t want;
    };
    // (349, 259) is the marked window's last pixel: 250 + 100 - 1 and 180 + 80 - 1. At (540, 390)
    // the background shows tile pixel (55, 24), as 540 - 5 * 97 = 55 and 390 - 6 * 61 = 24.
    const Point points[] = {
        {260, 190, below_pattern(260 - kBelow.x, 190 - kBelow.y)},
        {349, 259, below_pattern(349 - kBelow.x, 259 - kBelow.y)},
        {540, 390, tile_pattern(540 % kTileWidth, 390 % kTileHeight)},
        {455, 345, below_pattern(455 - kBelow.x, 345 - kBelow.y)},
        {310, 205, kAboveColour},
    };
    for (const auto& point : points) {
        EXPECT_EQ(Scene::rgb_at(grabbed, kArea, point.x, point.y), point.want & 0xFF'FFFFu)
            << point.x << "," << point.y;
    }

    // The freeze's copy and a server-side copy leave them out in the same way.
    const auto frozen =
        capture_screen_rect({kArea.x, kArea.y, static_cast<std::uint32_t>(kArea.width),
                             static_cast<std::uint32_t>(kArea.height)});
    ASSERT_TRUE(frozen) << frozen.error().message().en;
    EXPECT_TRUE(same_colours(frozen->screen.image().pixels, without, kArea));
    // The bitmap is larger than the area by the offset (7, 3), so copying and reading back must
    // both honour a destination away from the origin.
    auto bitmap = platform::DeviceBitmap::create(static_cast<std::uint32_t>(kArea.width) + 7,
                                                 static_cast<std::uint32_t>(kArea.height) + 3);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE((*bitmap)->copy_from_screen(kArea, 7, 3));
    const auto copied = (*bitmap)->read_back({7, 3, kArea.width, kArea.height});
    ASSERT_TRUE(copied);
    EXPECT_TRUE(same_colours(*copied, without, kArea));
}

TEST(CaptureExclusionDisplay, AFramedClientLeavesItsWholeFrameOut) {
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    Scene scene;
    scene.set_root_background();
    Compositor compositor(scene);
    scene.map(scene.window(kBelow, below_pattern, false));
    // The whole screen is compared, since the window manager decides where the frame goes and how
    // large it is. The test expects a display of this size.
    const platform::PhysicalRect screen{0, 0, 1920, 1080};
    const auto without = scene.settled_root(screen, 260, 190, below_pattern(60, 40));
    const auto client = scene.managed_window(kMarked, kMarkedColour);
    // The mark is on the client, yet the frame around it belongs to the window manager; the grab
    // must leave out both.
    ASSERT_TRUE(set_window_capture_exclusion(client, 0));
    scene.map(client);
    for (int i = 0; i < 200 && !scene.reparented(client); ++i)
        std::this_thread::sleep_for(25ms);
    // Needs a running window manager; without one the client stays a child of the root and the
    // test stops here.
    ASSERT_TRUE(scene.reparented(client));
    (void)scene.settled_change(screen, without);
    EXPECT_TRUE(same_colours(our_grab(screen), without, screen));
}

TEST(CaptureExclusionDisplay, WithoutACompositorTheGrabIsAsTheScreenShowsIt) {
    Scene scene;
    ASSERT_TRUE(scene.has_argb_visual());
    const Windows windows = lay_out(scene);
    scene.map(windows.marked);
    scene.map(windows.glow);
    const auto shown = scene.settled_root(kArea, 260, 190, kMarkedColour);
    // The marks are set here as well, but without a compositor the marked windows stay in the
    // grab, just as the direct read shows them.
    EXPECT_TRUE(same_colours(our_grab(kArea), shown, kArea));
}

TEST(CaptureExclusionDisplay, TheMarkIsSetWhenExcludedAndRemovedInTheRemoteCompatibleMode) {
    Scene scene;
    const auto window = scene.window(
        kMarked, [](std::uint32_t, std::uint32_t) { return solid(kMarkedColour); }, false);
    auto& windows = platform::window_system();
    ASSERT_TRUE(set_window_capture_exclusion(window, 0));
    // The fallbacks are chosen against the expected values, 0 here and 1 below, so a failed read
    // cannot pass as a correct mark.
    EXPECT_EQ(windows.get_window_property(window, platform::kCaptureExcludedProperty).value_or(0),
              1u);
    EXPECT_EQ(window_capture_affinity(window), kAffinityExcludeFromCapture);
    ASSERT_TRUE(set_window_capture_exclusion(window, 2));
    EXPECT_EQ(windows.get_window_property(window, platform::kCaptureExcludedProperty).value_or(1),
              0u);
    EXPECT_EQ(window_capture_affinity(window), kAffinityNone);
    forget_window_capture_affinity(window);
}

} // namespace
} // namespace brivanta::grab
