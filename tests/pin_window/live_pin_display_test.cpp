/*
 * Runs the live pin against real programs on an X display: xmessage and xterm are started, found
 * by title and mirrored, and the results are compared with pixels grabbed from the screen. The two
 * xterm tests register a record in a temporary workspace, build a controller on it, refresh,
 * finish the snapshot and load the stored image back from disk. They need those programs under
 * /usr/bin, xdotool and, for minimising, a window manager. Drawing, unmapping and exit happen in
 * other processes, so the tests poll with a limit instead of expecting a result at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "image/image_file_loading.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/live/live_pin_record.hpp"
#include "pin_window/live/live_pin_snapshot.hpp"
#include "pin_window/live_source_fixture.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

// Looks every 25 ms, 200 times, so it gives up after about 5 s with nullopt. A failed listing
// counts as not found yet and is tried again. The first visible window with the title wins, which
// is why each test uses a title of its own.
std::optional<platform::TopLevelWindow> wait_for_window(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& w : *windows) {
                if (w.title == title && w.visible) return w;
            }
        }
    }
    return std::nullopt;
}

LivePinSource source_of(const platform::TopLevelWindow& found) {
    return {found.id, found.pid, found.client_id,
            {found.rect.x, found.rect.y, static_cast<std::uint32_t>(found.rect.width),
             static_cast<std::uint32_t>(found.rect.height)}};
}

// The screen's pixels (B, G, R, 255) of a rectangle, packed.
std::vector<std::uint8_t> screen_pixels(const DesktopRect& rect) {
    auto screen = platform::snapshot_screen_rect(
        {rect.x, rect.y, static_cast<std::int32_t>(rect.width), static_cast<std::int32_t>(rect.height)});
    EXPECT_TRUE(screen);
    std::vector<std::uint8_t> pixels;
    if (!screen) return pixels;
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        const std::uint8_t* row = (*screen)->row(y);
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            // The fourth byte of a screen pixel is replaced by 255, so that the result can be
            // compared whole with a picture passed through opaque().
            pixels.insert(pixels.end(), {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255});
        }
    }
    return pixels;
}

std::vector<std::uint8_t> opaque(std::vector<std::uint8_t> pixels) {
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

// The image the workspace stores for a record.
image::BgraImage stored_image(const std::filesystem::path& root, const std::string& id) {
    // Opens the workspace anew from its folder, so the check covers what was written to disk and
    // not what the test still holds. A function that returns a value cannot use ASSERT, so each
    // step records its failure and returns an empty image.
    auto workspace = pin::open_and_load_pin_workspace(root);
    EXPECT_TRUE(workspace);
    if (!workspace) return {};
    const pin::PinRecord* stored = pin::find_pin_record(*workspace, id);
    EXPECT_TRUE(stored && stored->image_file);
    if (!stored || !stored->image_file) return {};
    auto path = pin::workspace_asset_path(root, *stored->image_file);
    EXPECT_TRUE(path);
    if (!path) return {};
    auto image = image::load_image_file(*path);
    EXPECT_TRUE(image);
    return image ? std::move(*image) : image::BgraImage{};
}

TEST(LivePinOnX11, MirrorsAnotherProgramsWindow) {
    auto client = platform::Process::spawn(
        {"/usr/bin/xmessage", {"-title", "Lumetra live source", "-geometry", "360x180+200+160", "live pin"}, {}});
    ASSERT_TRUE(client);
    const std::optional<platform::TopLevelWindow> found = wait_for_window("Lumetra live source");
    ASSERT_TRUE(found);
    const LivePinSource source = source_of(*found);
    LiveWindowSystem& system = x11_live_window_system();
    const LiveSourceState state = system.query(source);
    EXPECT_EQ(state.status, LiveSourceStatus::visible);
    EXPECT_EQ(state.client_origin, (core::Point<std::int32_t>{found->rect.x, found->rect.y}));

    // The same window with another thread_id counts as closed. X window ids can be used again
    // after their client has gone, so the id alone does not identify the source.
    LivePinSource other_client = source;
    other_client.thread_id += 1;
    EXPECT_EQ(system.query(other_client).status, LiveSourceStatus::closed);

    // The final frame equals what the screen shows at the mirrored place.
    const DesktopRect content{12, 9, 100, 60};
    std::ostringstream errors;
    // With nullptr there is no frozen image to fall back on, so the frame has to come from the
    // window itself.
    const LiveFrameResult frame = capture_live_window_frame(system, source, content, nullptr, errors);
    ASSERT_TRUE(frame.live) << errors.str();
    auto screen = platform::snapshot_screen_rect({found->rect.x + 12, found->rect.y + 9, 100, 60});
    ASSERT_TRUE(screen);
    // Samples 9 rows of 12 pixels, enough to catch a shifted or wrongly strided copy. The captured
    // image is packed at 100 pixels a row, while the screen grab is reached through row(). Alpha
    // is left out of the comparison.
    for (std::uint32_t y = 0; y < 60; y += 7) {
        for (std::uint32_t x = 0; x < 100; x += 9) {
            const std::uint8_t* s = (*screen)->row(y) + x * 4;
            const std::uint8_t* m = &frame.image.pixels[(y * 100 + x) * 4];
            ASSERT_EQ(s[0], m[0]) << x << "," << y;
            ASSERT_EQ(s[1], m[1]) << x << "," << y;
            ASSERT_EQ(s[2], m[2]) << x << "," << y;
        }
    }

    ASSERT_TRUE(client->kill(SIGKILL));
    (void)client->wait(5000);
    // The X server removes the window some time after the process has died, so the query is
    // repeated for up to 2 s.
    for (int i = 0; i < 100 && system.query(source).status != LiveSourceStatus::closed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(system.query(source).status, LiveSourceStatus::closed);
}

// What the user sees: an xterm live-pinned, typing in it shows in the pin at the next refresh that
// follows the xterm's drawing (two at most), and making the pin static stores that frame.
TEST(LivePinOnX11, TypingInAnXtermShowsInThePinAndTheStaticPinKeepsIt) {
    auto client = platform::Process::spawn(
        {"/usr/bin/xterm",
         {"-title", "Lumetra live xterm", "-geometry", "40x8+120+100", "-bg", "white", "-fg", "black"},
         {}});
    ASSERT_TRUE(client);
    const std::optional<platform::TopLevelWindow> found = wait_for_window("Lumetra live xterm");
    ASSERT_TRUE(found);
    const LivePinSource source = source_of(*found);
    const DesktopRect content{0, 0, source.rect.width, source.rect.height};
    const DesktopRect on_screen = source.rect;

    brivanta::testing::TempDataDir data;
    const auto root = pin::pin_workspace_root(data.path());
    LiveWindowSystem& system = x11_live_window_system();
    image::BgraImage frozen;
    frozen.width = content.width;
    frozen.height = content.height;
    // Taken before anything is typed, so this image lacks the text and can be told apart from a
    // later frame.
    frozen.pixels = screen_pixels(on_screen);
    auto record = WorkspaceLivePinRecord::register_live(root, 1.0f, on_screen, frozen);
    ASSERT_TRUE(record) << record.error().message().zh;
    testing::FakeWindow window;
    LivePinController pin{source, content, on_screen, 1.0f, system, window, **record};

    pin.refresh();
    ASSERT_EQ(pin.status(), LiveSourceStatus::visible);
    const std::vector<std::uint8_t> before = opaque(pin.picture().pixels);

    // The typed keys go to the window that has the focus, so --sync waits for the focus to arrive
    // before the typing starts.
    ui::testing::xdotool({"windowfocus", "--sync", std::to_string(found->id)});
    ui::testing::xdotool({"type", "--delay", "0", "lumetra live"});
    // Wait for the xterm to have drawn the text: its screen pixels change and then stay put for a
    // few looks in a row.
    std::vector<std::uint8_t> shown = screen_pixels(on_screen);
    // Ends after five looks in a row that equal the one before, or after about 10 s. A look equal
    // to the untouched picture sets the count back to 0; otherwise an xterm that has not drawn yet
    // would pass as settled.
    for (int i = 0, steady = 0; i < 200 && steady < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::uint8_t> now = screen_pixels(on_screen);
        steady = now == shown && now != before ? steady + 1 : 0;
        shown = std::move(now);
    }
    ASSERT_NE(shown, before) << "the xterm never drew the typed text";

    int refreshes = 0;
    const int repaints_before = window.repaints;
    // The pin still holds the old picture and shown differs from it, so at least one refresh runs.
    // The screen is grabbed again after each one, because the xterm may have drawn more in the
    // meantime and the pin should match its latest look.
    while (refreshes < 2 && opaque(pin.picture().pixels) != shown) {
        pin.refresh();
        ++refreshes;
        shown = screen_pixels(on_screen);
    }
    EXPECT_EQ(opaque(pin.picture().pixels), shown) << "not shown within two refreshes";
    EXPECT_GT(window.repaints, repaints_before);

    // Made static: the record's image is the source as it looks now, not the frozen image.
    std::ostringstream errors;
    // Carries the pin's present zoom, opacity, lock and place over to the record that is being
    // finished.
    const LivePinFinish finish{pin.zoom(), pin.opacity(), pin.locked(), pin.display_rect(), false};
    const auto frozen_shared = std::make_shared<const image::BgraImage>(frozen);
    auto frame = finish_live_pin_snapshot(system, source, content, frozen_shared, root, (*record)->record_id(),
                                          finish, errors);
    ASSERT_TRUE(frame) << frame.error().message().zh;
    EXPECT_TRUE(frame->live) << errors.str();
    // On a loaded machine the xterm may still finish a redraw between the last look and the
    // snapshot: the stored image is the source as it looked at one of the two, never the frozen one.
    const auto after = screen_pixels(on_screen);
    const auto stored = opaque(stored_image(root, (*record)->record_id()).pixels);
    EXPECT_TRUE(stored == shown || stored == after) << "the stored image is not the source as it looks now";
    // The record was registered with the frozen image, so this shows that finishing replaced it.
    EXPECT_NE(stored, opaque(frozen.pixels));

    ASSERT_TRUE(client->kill(SIGKILL));
    (void)client->wait(5000);
}

// Minimised by the window manager (WM_STATE Iconic), the source shows frozen, and the final frame
// is the frozen image: the composite pixmap of an unmapped window holds nothing current.
TEST(LivePinOnX11, AMinimisedSourceShowsFrozenAndEndsWithTheFrozenImage) {
    auto client = platform::Process::spawn(
        {"/usr/bin/xterm", {"-title", "Lumetra live iconic", "-geometry", "30x6+160+140"}, {}});
    ASSERT_TRUE(client);
    const std::optional<platform::TopLevelWindow> found = wait_for_window("Lumetra live iconic");
    ASSERT_TRUE(found);
    const LivePinSource source = source_of(*found);
    // Leaves out 4 px on each side, hence 8 less in width and height. The sizes are unsigned, so
    // the window must be larger than that.
    const DesktopRect content{4, 4, source.rect.width - 8, source.rect.height - 8};

    brivanta::testing::TempDataDir data;
    const auto root = pin::pin_workspace_root(data.path());
    auto frozen = std::make_shared<image::BgraImage>();
    frozen->width = content.width;
    frozen->height = content.height;
    for (std::uint32_t i = 0; i < content.width * content.height; ++i) {
        // One flat colour that the xterm does not show, so the stored image can be recognised as
        // this one.
        frozen->pixels.insert(frozen->pixels.end(), {10, 200, 30, 255});
    }
    // Shifted by the same 4 px, so the pin lies exactly over the part it mirrors.
    const DesktopRect display{source.rect.x + 4, source.rect.y + 4, content.width, content.height};
    auto record = WorkspaceLivePinRecord::register_live(root, 1.0f, display, *frozen);
    ASSERT_TRUE(record) << record.error().message().zh;
    LiveWindowSystem& system = x11_live_window_system();
    testing::FakeWindow window;
    LivePinController pin{source, content, display, 1.0f, system, window, **record};
    // Refreshed once while the source is visible, so that the minimising below is a change the
    // controller has to notice.
    pin.refresh();
    ASSERT_EQ(pin.status(), LiveSourceStatus::visible);

    // The loop after this waits up to 5 s for the query to report the new state. A refresh before
    // that could still find the source visible.
    ui::testing::xdotool({"windowminimize", std::to_string(found->id)});
    // The window manager unmaps the window and marks it Iconic in WM_STATE, in its own time.
    for (int i = 0; i < 200 && system.query(source).status != LiveSourceStatus::minimized; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    pin.refresh();
    EXPECT_EQ(pin.status(), LiveSourceStatus::minimized);
    EXPECT_EQ(pin.header_text(), live_pin_status_label(LiveSourceStatus::minimized));

    std::ostringstream errors;
    const LivePinFinish finish{pin.zoom(), pin.opacity(), pin.locked(), pin.display_rect(), true};
    auto frame = finish_live_pin_snapshot(system, source, content, frozen, root, (*record)->record_id(), finish,
                                          errors);
    // Falling back to the frozen image is a success: the call returns a frame with live false and
    // writes the reason to errors.
    ASSERT_TRUE(frame) << frame.error().message().zh;
    EXPECT_FALSE(frame->live);
    EXPECT_NE(errors.str().find("窗口贴图单帧不可用，保留冻结画面：源窗口当前不可采集"), std::string::npos) << errors.str();
    // Compared without opaque(), since the frozen pixels already have alpha 255; colour and alpha
    // must both come back from the file unchanged.
    EXPECT_EQ(stored_image(root, (*record)->record_id()).pixels, frozen->pixels);

    ASSERT_TRUE(client->kill(SIGKILL));
    (void)client->wait(5000);
}

}  // namespace
}  // namespace brivanta::pin_window
