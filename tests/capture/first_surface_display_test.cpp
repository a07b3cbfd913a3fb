/*
 * Starts real first surfaces through first_surface_worker and checks them from outside, by window
 * properties, pixels read back and the X server's resource counts. Launches share a computed
 * 1920x1080 frame, which a test can compute again to compare with the screen. TestClient sends
 * input through XTest; a round trip at the end of a batch proves that the server has processed it,
 * not that the surface's own thread has reacted, so tests then poll or sleep. A hand-over takes
 * two calls in order: a request naming a window with the same rectangle, then a check that returns
 * the recorded input.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "capture/first_surface.hpp"
#include "core/time.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_system.hpp"
#include "support/pointer_watch.hpp"

// The first surface on a real X server (Xvfb with openbox, one per case): what it shows, what a
// drag does to its properties, that Esc leaves nothing behind, and that input sent the moment it
// appears reaches the capture window's hand-over in order.
namespace brivanta::capture {
namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

// An asymmetric pattern, so a flipped or shifted frame cannot match.
std::shared_ptr<const image::BgraImage> pattern() {
    // Built anew on each call from nothing but x and y, so the frame given to a launch and the one
    // a test compares with are equal without sharing memory.
    auto image = std::make_shared<image::BgraImage>();
    image->width = kWidth;
    image->height = kHeight;
    image->pixels.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            auto* p = &image->pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // The remainders keep the channels within 30 to 200, 40 to 190 and 50 to 180, so the
            // casts to a byte lose nothing. No channel is near black, so a dimmed pixel stays well
            // apart from its source: the lowest blue, 30, dims to 16.
            p[0] = static_cast<std::uint8_t>(30 + (7 * x + 3 * y) % 171);
            p[1] = static_cast<std::uint8_t>(40 + (3 * x + 11 * y) % 151);
            p[2] = static_cast<std::uint8_t>(50 + (13 * x + 5 * y) % 131);
            p[3] = 255;
        }
    }
    return image;
}

// One screen fills the whole desktop, and the single plane image has the same size, so desktop,
// window and image coordinates agree and tests can use one set of numbers for all three. Without a
// selection the surface starts with nothing chosen, as the drag tests need.
FirstSurfaceLaunch launch_over_pattern(std::optional<image::PixelRect> selection = std::nullopt) {
    FirstSurfaceLaunch launch;
    launch.desktop = {0, 0, kWidth, kHeight};
    launch.screens = {{0, 0, kWidth, kHeight}};
    launch.plane_images = {pattern()};
    launch.initial_selection = selection;
    // Taken last, after the pattern is built, so the time spent filling two million pixels does
    // not count towards the launch.
    launch.request_started_qpc = core::qpc_now();
    return launch;
}

// The test's own X client: XTest input, resource counts, a stand-in capture window.
class TestClient {
public:
    // A null display name makes xcb use the DISPLAY variable. The connection is separate from the
    // surface's own, so nothing orders its requests against those of the surface except the
    // server's handling of them.
    TestClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~TestClient() {
        if (stand_in_ != 0) xcb_destroy_window(connection_, stand_in_);
        xcb_disconnect(connection_);
    }

    void motion(std::int16_t x, std::int16_t y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void button(bool press, std::uint8_t button = 1) { fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, 0, 0); }
    void key(bool press, std::uint8_t keycode) { fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, 0, 0); }
    // GetInputFocus is used only because it has a reply. The server handles one connection's
    // requests in order, so when the reply arrives the earlier ones are done. Other clients may
    // still have the resulting events waiting.
    void sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    // Searches the server's current keyboard map for the first keycode that carries the keysym in
    // any column, so tests do not depend on one layout. Returns 0 when there is none; X keycodes
    // start at 8, so 0 cannot be a real key.
    std::uint8_t keycode_of(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        // Both ends of the range count: with keycodes 8 to 255 this gives 248, which still fits in
        // a byte.
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* reply = xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        std::uint8_t found = 0;
        for (int i = 0; i < count && found == 0; ++i) {
            for (int j = 0; j < reply->keysyms_per_keycode; ++j) {
                // The reply is a flat table with keysyms_per_keycode entries for each keycode.
                // With 7 columns, entry 2 of the fourth keycode is at 3 * 7 + 2 = 23.
                if (syms[i * reply->keysyms_per_keycode + j] == keysym) {
                    found = static_cast<std::uint8_t>(setup->min_keycode + i);
                    // Leaves the columns only; the outer loop ends through its test of found.
                    break;
                }
            }
        }
        free(reply);
        return found;
    }

    // Windows and pixmaps held by every client of this process.
    std::pair<std::uint32_t, std::uint32_t> own_windows_and_pixmaps() {
        std::uint32_t windows = 0, pixmaps = 0;
        auto* clients = xcb_res_query_clients_reply(connection_, xcb_res_query_clients(connection_), nullptr);
        auto window_atom = atom("WINDOW"), pixmap_atom = atom("PIXMAP");
        for (auto it = xcb_res_query_clients_clients_iterator(clients); it.rem > 0; xcb_res_client_next(&it)) {
            // A client is named by its resource base, the start of the id range the server gave
            // it. The mask asks for the process id alone, which the server knows for local
            // clients.
            xcb_res_client_id_spec_t spec{it.data->resource_base, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            auto* ids = xcb_res_query_client_ids_reply(connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr);
            bool ours = false;
            for (auto id = xcb_res_query_client_ids_ids_iterator(ids); id.rem > 0; xcb_res_client_id_value_next(&id)) {
                // The length counts 32-bit units, so at least one must be there before the value
                // is read as a process id.
                if (xcb_res_client_id_value_value_length(id.data) >= 1 &&
                    static_cast<pid_t>(*xcb_res_client_id_value_value(id.data)) == ::getpid()) {
                    ours = true;
                }
            }
            free(ids);
            if (!ours) continue;
            auto* resources = xcb_res_query_client_resources_reply(
                connection_, xcb_res_query_client_resources(connection_, it.data->resource_base), nullptr);
            for (auto type = xcb_res_query_client_resources_types_iterator(resources); type.rem > 0; xcb_res_type_next(&type)) {
                // Types are reported as atoms, not as fixed numbers, which is why the two names
                // were turned into atoms before the loop.
                if (type.data->resource_type == window_atom) windows += type.data->count;
                if (type.data->resource_type == pixmap_atom) pixmaps += type.data->count;
            }
            free(resources);
        }
        free(clients);
        return {windows, pixmaps};
    }

    bool window_exists(xcb_window_t window) {
        // Asking for the geometry of a destroyed window is an X error, which xcb reports as a null
        // reply. free accepts null, so both outcomes take the same path.
        auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const bool exists = reply != nullptr;
        free(reply);
        return exists;
    }

    // A minimal stand-in for the capture window: the same physical rectangle, this process.
    xcb_window_t stand_in() {
        stand_in_ = xcb_generate_id(connection_);
        // Override-redirect keeps the window manager from moving, resizing or framing the window,
        // which would spoil the rectangle the hand-over compares.
        const std::uint32_t values[] = {1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, stand_in_, root_, 0, 0, kWidth, kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        // The hand-over may look the window up over another connection, and X gives no order
        // between connections. The round trip makes sure the window exists before its id is handed
        // out.
        sync();
        return stand_in_;
    }

    // Maps a plain window over part of the screen, then destroys it, exposing what it covered.
    void cover_and_uncover(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height) {
        const xcb_window_t cover = xcb_generate_id(connection_);
        // X reads these values in the order of the mask bits, lowest first: the white background
        // pixel, then override-redirect. Swapping them would give each attribute the other's
        // value.
        const std::uint32_t values[] = {0xffffff, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover, root_, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, cover);
        // Makes the server map the cover before the destroy request follows, so the area is really
        // covered for a moment.
        sync();
        xcb_destroy_window(connection_, cover);
        sync();
    }

    std::vector<std::uint8_t> pixels_of(xcb_window_t window) {
        // The full plane mask asks for every bit of each pixel. The request covers the whole
        // 1920x1080 area, so the window must be mapped and lie within the screen, or the server
        // answers with an error and the result is empty.
        auto* reply = xcb_get_image_reply(connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, kWidth, kHeight, ~0u),
                                          nullptr);
        if (reply == nullptr) return {};
        const std::uint8_t* data = xcb_get_image_data(reply);
        // The data pointer lies inside the reply, so the bytes are copied out before the reply is
        // freed.
        std::vector<std::uint8_t> pixels(data, data + xcb_get_image_data_length(reply));
        free(reply);
        return pixels;
    }

private:
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
        // XTest reads the time field as a delay, and zero means at once. For motion a detail of 0
        // means absolute root coordinates; for keys and buttons the detail is the code and the
        // coordinates are not used, so callers pass 0.
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
        // xcb buffers requests, so without the flush an event could sit in this process until some
        // later call needs a reply.
        xcb_flush(connection_);
    }
    xcb_atom_t atom(const char* name) {
        // The 0 stands for only_if_exists being false, so a name the server does not know yet
        // becomes an atom instead of giving none.
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        free(reply);
        return value;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t stand_in_ = 0;
};

// Waits up to 3 seconds for a window property to take `want`; returns the last value read.
std::uint64_t wait_for_property(platform::NativeWindow window, std::string_view name, std::uint64_t want) {
    std::uint64_t last = 0;
    for (int i = 0; i < 300; ++i) {
        // A property that is absent reads as 0, so waiting for 0 ends at once on a window that
        // never had it. Wait for a nonzero value when the change itself matters. After 300 tries
        // of 10 ms the last value goes back, and the caller's comparison reports it.
        last = platform::window_system().get_window_property(window, name).value_or(0);
        if (last == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return last;
}

// Reads the window as soon as the worker returns, with no wait, so a surface that called itself
// ready before its pixels were on screen would fail. Pixels well inside the selection must equal
// the frame and pixels well outside must be dimmed.
TEST(FirstSurfaceDisplay, ShowsTheFrozenPixelsAtOnce) {
    const image::PixelRect selection{100, 200, 1000, 600};
    auto surface = first_surface_worker(launch_over_pattern(selection));
    ASSERT_TRUE(surface) << surface.error().message().zh;
    ASSERT_EQ((*surface)->stage(), FirstSurfaceStage::Ready);
    const auto window = (*surface)->window();
    EXPECT_EQ(platform::window_system().get_window_property(window, "Brivanta.StartupSurface.Ready").value_or(0), 1u);

    // Read the window back on this thread's own connection, as any other client would.
    auto placement = platform::query_window_placement(window);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->root_rect, (platform::PhysicalRect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)}));
    auto connection = xcb_connect(nullptr, nullptr);
    auto* reply = xcb_get_image_reply(connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, kWidth, kHeight, ~0u), nullptr);
    ASSERT_NE(reply, nullptr);
    const std::uint8_t* shown = xcb_get_image_data(reply);
    const auto frozen = pattern();
    std::size_t inside_mismatches = 0, outside_not_darker = 0;
    // Samples every seventh row and fifth column, about 60,000 pixels. This keeps the loop short
    // and still covers the whole frame.
    for (std::uint32_t y = 0; y < kHeight; y += 7) {
        for (std::uint32_t x = 0; x < kWidth; x += 5) {
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            // With x from 100 to 1100, columns 108 to 1091 count as inside. The margins here and
            // below leave out a band along the edges, where the outline and the handles may cover
            // the frame; the geometry tests give a handle a radius of 6.
            const bool inside = x >= selection.x + 8 && x < selection.x + selection.width - 8 && y >= selection.y + 8 &&
                                y < selection.y + selection.height - 8;
            // The 10 is added to x and y and not taken from them, because they are unsigned: x -
            // 10 at column 3 would wrap to a huge number. Columns 90 to 1110 fall outside this
            // test when the row does too.
            const bool outside = x + 10 < selection.x || y + 10 < selection.y || x > selection.x + selection.width + 10 ||
                                 y > selection.y + selection.height + 10;
            for (int c = 0; c < 3; ++c) {
                const int s = frozen->pixels[at + static_cast<std::size_t>(c)], d = shown[at + static_cast<std::size_t>(c)];
                if (inside && d != s) ++inside_mismatches;
                // Dimming scales a channel by 136/255, and the 127 rounds to the nearest whole
                // number. A source of 200 gives (27200 + 127) / 255 = 107, and 106 to 108 pass,
                // which allows for different rounding.
                if (outside && std::abs(d - (s * 136 + 127) / 255) > 1) ++outside_not_darker;
            }
        }
    }
    // shown points into this reply, so it may be freed only after the loop.
    free(reply);
    xcb_disconnect(connection);
    EXPECT_EQ(inside_mismatches, 0u);
    EXPECT_EQ(outside_not_darker, 0u);
}

// What another window covered comes back as the same frame, with the selection's overlay, once
// that window is gone; the frame is not repainted for it.
TEST(FirstSurfaceDisplay, AnExposedAreaShowsTheSameFrameAgain) {
    auto surface = first_surface_worker(launch_over_pattern(image::PixelRect{300, 100, 700, 500}));
    ASSERT_TRUE(surface) << surface.error().message().zh;
    const auto window = (*surface)->window();
    TestClient client;
    const auto before = client.pixels_of(window);
    ASSERT_EQ(before.size(), std::size_t{kWidth} * kHeight * 4);
    // Taken before the cover appears, so an equal value at the end shows that the surface
    // presented no new frame in between.
    const auto serial = platform::window_system().get_window_property(window, platform::kSurfacePresentSerialProperty).value_or(0);
    // The cover spans x 250 to 1150 and y 50 to 450, across the selection's left, top and right
    // edges. The comparison therefore takes in dimmed pixels, clear pixels and the outline.
    client.cover_and_uncover(250, 50, 900, 400);
    // Give the surface's thread time to take the Expose before the frame is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto after = client.pixels_of(window);
    ASSERT_EQ(after.size(), before.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); i += 4) {
        if (before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2]) ++differing;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(platform::window_system().get_window_property(window, platform::kSurfacePresentSerialProperty).value_or(0), serial);
}

TEST(FirstSurfaceDisplay, AnXTestDragSetsTheCropProperties) {
    auto surface = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(surface) << surface.error().message().zh;
    const auto window = (*surface)->window();
    TestClient client;
    client.motion(200, 150);
    client.button(true);
    client.motion(320, 260);
    // The drag goes through a middle point, so the far corner must come from the last position and
    // not from the first move that counts as a drag.
    client.motion(500, 400);
    client.button(false);
    client.sync();
    // A crop corner is packed as x in the high word and y in the low word, plus 1: 500 and 400
    // give 32768400 + 1. The 1 keeps the point 0, 0 apart from an absent property, which reads as
    // 0. This corner is polled because the surface handles the input on its own time.
    const auto rb = wait_for_property(window, "Brivanta.StartupSurface.CropRB", ((500u << 16) | 400u) + 1);
    EXPECT_EQ(platform::window_system().get_window_property(window, "Brivanta.StartupSurface.CropLT").value_or(0),
              ((200u << 16) | 150u) + 1);
    EXPECT_EQ(rb, ((500u << 16) | 400u) + 1);
    // The fallback of 9 makes an absent property fail, since here 0 is the value expected.
    EXPECT_EQ(platform::window_system().get_window_property(window, "Brivanta.StartupSurface.Dragging").value_or(9), 0u);
}

// Counts this process's windows and pixmaps before, during and after a surface that Esc cancels.
// The client is created before the first count, so its own resources are in the baseline.
TEST(FirstSurfaceDisplay, EscCancelsAndLeavesNoWindowOrPixmap) {
    TestClient client;
    const auto before = client.own_windows_and_pixmaps();
    std::atomic<int> released{0};
    auto launch = launch_over_pattern();
    // The counter is captured by reference and declared before the surface, so it outlives it. It
    // is atomic because the signal may be raised on a thread other than this one.
    launch.close_startup_signal = [&released] {
        ++released;
        return true;
    };
    auto surface = first_surface_worker(std::move(launch));
    ASSERT_TRUE(surface) << surface.error().message().zh;
    const auto window = (*surface)->window();
    const auto during = client.own_windows_and_pixmaps();
    // Both counts must rise while the surface is up. Otherwise the equal counts at the end would
    // also pass if the counting missed the surface's connection.
    EXPECT_GT(during.first, before.first);
    EXPECT_GT(during.second, before.second);

    const auto escape = client.keycode_of(0xff1b);
    ASSERT_NE(escape, 0);
    client.key(true, escape);
    client.key(false, escape);
    client.sync();
    ASSERT_TRUE((*surface)->wait_closed(std::chrono::seconds(3)));
    EXPECT_TRUE((*surface)->snapshot().cancelled);
    EXPECT_EQ(released.load(), 1);
    // After Esc a request still succeeds and carries the cancelled flag. This differs from a
    // surface ended by close_first_surface, where the request fails with an error.
    auto handover = request_first_surface_handover(**surface, client.stand_in());
    ASSERT_TRUE(handover);
    EXPECT_TRUE(handover->cancelled);
    // Drops the surface itself, not just its closed state, before its window and resources are
    // looked for again.
    surface->reset();
    client.sync();
    EXPECT_FALSE(client.window_exists(window));
    const auto after = client.own_windows_and_pixmaps();
    EXPECT_EQ(after.first, before.first + 1);  // the stand-in window only
    EXPECT_EQ(after.second, before.second);
}

TEST(FirstSurfaceDisplay, EarlyInputIsReplayedInOrderIntoTheHandOver) {
    TestClient client;
    // Looked up before the launch, because each lookup is a round trip to the server and would use
    // up part of the 50 ms below. A Latin letter's keysym equals its character code, so the
    // literals serve as keysyms.
    const auto x = client.keycode_of('x'), y = client.keycode_of('y');
    ASSERT_NE(x, 0);
    ASSERT_NE(y, 0);
    auto surface = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(surface) << surface.error().message().zh;
    // Within the first 50 ms: two keys and a drag.
    const auto sent = std::chrono::steady_clock::now();
    client.key(true, x);
    client.key(false, x);
    client.motion(40, 30);
    client.button(true);
    client.motion(140, 90);
    client.button(false);
    client.key(true, y);
    client.key(false, y);
    client.sync();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    // Guards the test's own premise: if sending took longer, the input would no longer count as
    // early and the rest would prove less.
    EXPECT_LT(elapsed.count(), 50);

    const auto stand_in = client.stand_in();
    // Only a starting value; the first pass of the loop replaces it.
    Result<EarlySelection> early = core::Error::internal("not asked");
    for (int attempt = 0; attempt < 20; ++attempt) {
        early = request_first_surface_handover(**surface, stand_in);
        // A request can succeed before the surface has worked through the drag, with no selection
        // yet. It is repeated up to 20 times, 20 ms apart, until one is there.
        if (early && early->selection) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(early) << early.error().message().zh;
    // The press at 40, 30 and the release at 140, 90 give a width of 100 and a height of 60.
    EXPECT_EQ(early->selection, (image::PixelRect{40, 30, 100, 60}));
    // Works only after a request has succeeded. On success it hands over the recorded input and
    // ends the surface, as the last line of this test checks.
    auto replay = check_first_surface_handover(**surface, 1.0f);
    ASSERT_TRUE(replay) << replay.error().message().zh;
    std::vector<std::pair<ReplayInput::Kind, std::uint16_t>> keys;
    for (const auto& item : replay->items) {
        // Pointer items are passed over, so this proves the order of the four key events among
        // themselves, not their place around the drag.
        if (item.kind == ReplayItem::Kind::Input &&
            (item.input.kind == ReplayInput::Kind::KeyDown || item.input.kind == ReplayInput::Kind::KeyUp)) {
            keys.emplace_back(item.input.kind, item.input.virtual_key);
        }
    }
    // Virtual-key codes for letters are the capital's character code, so 0x58 is X and 0x59 is Y,
    // although lower-case keys were sent.
    const std::vector<std::pair<ReplayInput::Kind, std::uint16_t>> want = {
        {ReplayInput::Kind::KeyDown, 0x58}, {ReplayInput::Kind::KeyUp, 0x58}, {ReplayInput::Kind::KeyDown, 0x59}, {ReplayInput::Kind::KeyUp, 0x59}};
    EXPECT_EQ(keys, want);
    EXPECT_TRUE((*surface)->closed());
}

TEST(FirstSurfaceDisplay, ArrowKeysNudgeTheRealPointer) {
    auto surface = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(surface) << surface.error().message().zh;
    TestClient client;
    client.motion(500, 400);
    const auto left = client.keycode_of(0xff51), down = client.keycode_of(0xff54);
    ASSERT_NE(left, 0);
    // Each press is released before the next, so each nudge is a single pixel: 500 - 2 = 498 and
    // 400 + 1 = 401. If the steps kept growing across presses as 1, 1, 2, the last would end at y
    // 402.
    for (const auto code : {left, left, down}) {
        client.key(true, code);
        client.key(false, code);
    }
    client.sync();
    std::optional<core::Point<std::int32_t>> at;
    for (int i = 0; i < 300; ++i) {
        auto pointer = platform::query_pointer();
        if (pointer && pointer->x == 498 && pointer->y == 401) {
            at = *pointer;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(at) << "the pointer did not move by the three nudges";
}

// The surface nudges as the capture window does: a held Right moves the pointer 1, 1, 2, 2, 3, 3,
// … pixels per key event (the press and each auto-repeat), never 10 at once.
TEST(FirstSurfaceDisplay, AHeldArrowKeyNudgesInGrowingSteps) {
    auto surface = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(surface) << surface.error().message().zh;
    TestClient client;
    ASSERT_EQ(std::system("xset r rate 150 30"), 0);  // 150 ms before the first repeat, then 30 a second
    client.motion(500, 400);
    client.sync();
    const auto right = client.keycode_of(0xff53);
    ASSERT_NE(right, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The key is held for 800 ms. The first repeat comes after 150 ms and the others about 33 ms
    // apart, so some 20 key events arrive while the pointer is watched.
    const auto xs = testing::pointer_x_changes([&] {
        client.key(true, right);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        client.key(false, right);
        client.sync();
    });
    // Every position seen is one of 500, 501, 502, 504, 506, 509, …; a busy machine may let a
    // sample slip between two moves, never a step land off the rule.
    const auto reachable = testing::nudge_positions_from(500);
    ASSERT_GE(xs.size(), 2u);
    // The watch must have seen the pointer before its first move; otherwise early steps could go
    // unchecked.
    EXPECT_EQ(xs.front(), 500);
    // A jump of 10 would land on 510, which lies between the allowed 509 and 512 and is caught.
    // The binary search needs the allowed positions in rising order.
    for (const auto x : xs) EXPECT_TRUE(std::binary_search(reachable.begin(), reachable.end(), x)) << x;
    // Counting 500 as entry 0, entry 8 is reached after steps of 1, 1, 2, 2, 3, 3, 4 and 4, at
    // 520. That needs 8 of the roughly 20 events, which leaves room for a slow machine.
    EXPECT_GE(xs.back(), reachable[8]) << "the auto-repeats nudged with growing steps";
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

// Checks the refusals one by one, and through the messages also which condition is looked at first
// when several fail together.
TEST(FirstSurfaceDisplay, HandOverRefusesAWindowOnePixelNarrower) {
    auto surface = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(surface) << surface.error().message().zh;
    auto connection = xcb_connect(nullptr, nullptr);
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto narrow = xcb_generate_id(connection);
    const std::uint32_t values[] = {1};
    // 1919 pixels wide against the surface's 1920, with the same origin and height, so a
    // comparison with even one pixel of tolerance would let it through.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, narrow, root, 0, 0, kWidth - 1, kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const auto refused = request_first_surface_handover(**surface, narrow);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "完整截图窗口与快速首屏的物理坐标不一致");
    // The request above was refused, so no hand-over is in progress and a valid scale alone is not
    // enough.
    const auto early = check_first_surface_handover(**surface, 1.0f);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().message().zh, "快速首屏尚未完成稳定交接");
    // The scale is judged before the state of the hand-over: these calls report the scale although
    // the hand-over is not ready either.
    for (const float scale : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        const auto bad_scale = check_first_surface_handover(**surface, scale);
        ASSERT_FALSE(bad_scale);
        EXPECT_EQ(bad_scale.error().message().zh, "快速首屏交接缩放无效");
    }
    EXPECT_FALSE((*surface)->closed());  // every refusal left the surface running
    close_first_surface(**surface);
    // The window is still too narrow, yet the answer is that the surface is closed, so that
    // condition comes before the comparison of rectangles.
    const auto after_close = request_first_surface_handover(**surface, narrow);
    ASSERT_FALSE(after_close);
    EXPECT_EQ(after_close.error().message().zh, "快速首屏已关闭");
    xcb_disconnect(connection);
}

TEST(FirstSurfaceDisplay, WritesItsStartupTraceRecordsWhenAsked) {
    auto launch = launch_over_pattern();
    launch.switches.trace_records = true;
    launch.switches.timing = true;
    // The trace gets the same start stamp as the launch, so the ready record can state a time
    // since the request and not null, as checked near the end.
    launch.switches.request_qpc = static_cast<std::uint64_t>(launch.request_started_qpc);
    ::testing::internal::CaptureStdout();
    auto surface = first_surface_worker(std::move(launch));
    // Ends the capture before the first assertion, so that failure messages reach the real output.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(surface) << surface.error().message().zh;
    const auto compositor = out.find("{\"phase\":\"startup_compositor_prewarm\"");
    const auto ready = out.find("{\"phase\":\"startup_surface_ready\"");
    // find returns the largest possible size when nothing matches, which would satisfy a less-than
    // check as the right-hand side. Each record must therefore be found before its position is
    // compared.
    ASSERT_NE(compositor, std::string::npos) << out;
    ASSERT_NE(ready, std::string::npos) << out;
    EXPECT_LT(compositor, ready);
    EXPECT_NE(out.find("\"paint_method\":\"stretch-dibits\""), std::string::npos) << out;
    // A cold start's dispatch record: no warm stamps, so no send-to-receive time.
    const auto dispatch = out.find("{\"phase\":\"startup_surface_dispatch\"");
    ASSERT_NE(dispatch, std::string::npos) << out;
    EXPECT_LT(dispatch, compositor);
    EXPECT_NE(out.find("\"prewarmed\":false"), std::string::npos) << out;
    EXPECT_NE(out.find("\"setup_send_to_receive_ms\":null"), std::string::npos) << out;
    // With the fine timing on, the stages come between the two, in the order they ran.
    const auto paint = out.find("\"stage\":\"native_paint\"");
    const auto uncloak = out.find("\"stage\":\"native_uncloak\"");
    ASSERT_NE(paint, std::string::npos) << out;
    ASSERT_NE(uncloak, std::string::npos) << out;
    EXPECT_LT(compositor, paint);
    EXPECT_LT(paint, uncloak);
    EXPECT_LT(uncloak, ready);
    EXPECT_EQ(out.find("\"request_to_ready_ms\":null"), std::string::npos) << out;
    EXPECT_GT(platform::window_system().get_window_property((*surface)->window(), "Brivanta.StartupSurface.RequestQpc").value_or(0), 0u);
}

// Follows two warm surfaces: one that a launch takes over, and one that a launch turns down
// because its token no longer matches.
TEST(FirstSurfaceDisplay, AWarmSurfaceIsUsedOnceAndALostTokenStartsCold) {
    auto warmed = start_first_surface({});
    ASSERT_TRUE(warmed) << warmed.error().message().zh;
    ASSERT_TRUE(*warmed);
    auto first = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(first) << first.error().message().zh;
    const auto warm_window = (*first)->window();
    EXPECT_EQ(platform::window_system().get_window_property(warm_window, "Brivanta.StartupSurface.Prewarmed").value_or(0), 1u);
    // Lets go of the first surface and its marked window, so the search below is left with the
    // newly parked one.
    first->reset();

    // A second warm surface whose token was changed behind its back fails its identity check; the
    // launch still succeeds through a cold thread with a window of its own.
    ASSERT_TRUE(start_first_surface({}));
    TestClient client;
    std::optional<platform::NativeWindow> parked;
    {
        // The parked window is the only one with the Prewarmed property.
        auto connection = xcb_connect(nullptr, nullptr);
        // The query lists direct children of the root, so a window that a window manager had put
        // inside a frame would not appear here.
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root), nullptr);
        const auto* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (platform::window_system().get_window_property(children[i], "Brivanta.StartupSurface.Prewarmed").value_or(0) == 1) parked = children[i];
        }
        free(tree);
        xcb_disconnect(connection);
    }
    ASSERT_TRUE(parked);
    ASSERT_TRUE(platform::window_system().set_window_property(*parked, "Brivanta.StartupSurface.Token", 7));
    auto second = first_surface_worker(launch_over_pattern());
    ASSERT_TRUE(second) << second.error().message().zh;
    // X reuses a closed client's ids, so the cold window is told apart by its missing mark.
    EXPECT_EQ(platform::window_system().get_window_property((*second)->window(), "Brivanta.StartupSurface.Prewarmed").value_or(0), 0u);
    // The cold window may have received the parked window's old id. It has to go as well before
    // the last check, or that id could still name a living window.
    second->reset();
    shutdown_first_surface();
    client.sync();
    EXPECT_FALSE(client.window_exists(*parked));
}

}  // namespace
}  // namespace brivanta::capture
