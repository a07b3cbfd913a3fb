/*
 * Drives live pins on a real X display: an xterm is the source, xdotool supplies pointer and keys,
 * and results are read from the window system, the screen and the stored workspace. A typical test
 * opens a pin over a selection inside the xterm, waits for its window, acts on it and reopens the
 * workspace to see what was kept. Other processes react in their own time, so the tests poll with
 * wait_until before they send input or compare. Window counts include the fixture's keeper window:
 * 2 is the keeper and one pin, 3 adds the pin's menu.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <thread>

#include "capture_view/capture_view.hpp"
#include "capture_view/live_pin_handover.hpp"
#include "capture_window/capture_window_root.hpp"
#include "image/image_file_loading.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin_window/live/live_pin_window.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/capture_exclusion.hpp"
#include "platform/window_mirror.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_at_point.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::pin_window {
namespace {

class LivePinWindowTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        // The geometry counts characters: 50 columns by 10 rows, placed at (200, 150), which
        // leaves room above for a pin's 26 px header.
        auto spawned = platform::Process::spawn(
            {"/usr/bin/xterm", {"-title", "Lumetra live window source", "-geometry", "50x10+200+150"}, {}});
        ASSERT_TRUE(spawned);
        client_.emplace(std::move(*spawned));
        // The process starts before its window is mapped, so the list is polled until the title
        // shows up as visible. found_ is a copy from that moment. Selections and the request's
        // rectangle are derived from it, so the xterm must stay where it is during a test.
        ASSERT_TRUE(wait_until([&] {
            if (auto windows = platform::window_system().top_level_windows()) {
                for (const auto& w : *windows) {
                    if (w.title == "Lumetra live window source" && w.visible) found_ = w;
                }
            }
            return found_.has_value();
        }));
        // Keeps the event loop alive when the live pin, the last pin, ends.
        keeper_ = &open({0, 0, 20, 20}, [](ui::Window&) { return ui::div(); });
    }
    void TearDown() override {
        // TearDown also runs after SetUp has stopped at an ASSERT, so there may be no process.
        // Killing the xterm and waiting for it keeps a leftover window with the same title from
        // being found by a later test.
        if (client_) {
            (void)client_->kill(SIGKILL);
            (void)client_->wait(5000);
        }
        UiDisplayTest::TearDown();
    }

    // Describes the xterm as it was found, with the selection in desktop pixels. The frozen
    // picture is filled with 128, so a stored or shown pixel of that value points to the frozen
    // image and another value to the xterm.
    LivePinRequest request(const DesktopRect& selection) {
        LivePinRequest r;
        r.source = {found_->id, found_->pid, found_->client_id,
                    {found_->rect.x, found_->rect.y, static_cast<std::uint32_t>(found_->rect.width),
                     static_cast<std::uint32_t>(found_->rect.height)}};
        r.selection = selection;
        r.frozen.width = selection.width;
        r.frozen.height = selection.height;
        // Widened before the multiplication, so that the byte count is worked out in size_t.
        r.frozen.pixels.assign(static_cast<std::size_t>(selection.width) * selection.height * 4, 128);
        r.data_directory = data_.path();
        return r;
    }

    // Once the window manager keeps the live window above the xterm: a click on its header's "×".
    void click_cross(ui::Window& live, const DesktopRect& selection) {
        // 10 px from the right edge is within the 24 px that count as the cross, and 13 px above
        // the picture is the middle of the header. A selection at x = 202, 160 wide, is clicked at
        // x = 352.
        const std::int32_t cross_x = selection.x + static_cast<std::int32_t>(selection.width) - 10;
        const std::int32_t cross_y = selection.y - 13;
        // A window manager may put a window inside a frame of its own, so the live window is
        // traced to its top-level window before comparing. A failed ASSERT leaves this helper but
        // not the calling test, which goes on to its own wait for the pin to close.
        ASSERT_TRUE(wait_until([&] {
            auto under = platform::top_level_at_point(cross_x, cross_y);
            auto ours = platform::top_level_of(live.native_window());
            return under && ours && *under && *under == *ours;
        }));
        ui::testing::xdotool({"mousemove", std::to_string(cross_x), std::to_string(cross_y)});
        ui::testing::xdotool({"click", "1"});
    }

    void make_static_from_menu(bool minimise_source);

    // Gives 0 for a workspace that can't be opened as well as for an empty one.
    std::size_t stored_pins() {
        auto workspace = pin::open_and_load_pin_workspace(root_);
        return workspace ? workspace->pins.size() : 0;
    }

    std::optional<platform::Process> client_;
    std::optional<platform::TopLevelWindow> found_;
    ui::Window* keeper_ = nullptr;
    brivanta::testing::TempDataDir data_;
    // Depends on data_, so it must stay declared after it.
    std::filesystem::path root_ = pin::pin_workspace_root(data_.path());
};

TEST_F(LivePinWindowTest, RefusalsLeaveNothingBehind) {
    const platform::PhysicalRect client = found_->rect;
    // Wholly outside the window's content.
    auto outside = open_live_pin(*app_, request({client.x + client.width + 40, client.y, 30, 20}));
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message().zh, "选区未覆盖源窗口客户区");
    // The window moved since the screen froze.
    LivePinRequest moved = request({client.x + 10, client.y + 10, 40, 20});
    // The selection still lies inside the xterm; just the rectangle in the request is 5 px off
    // from where the window really is, and that alone is reason to refuse.
    moved.source.rect.x += 5;
    auto refused = open_live_pin(*app_, std::move(moved));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "源窗口位置或尺寸已改变，请重新框选");
    // The keeper is the one window left, and the workspace holds no record of either attempt.
    EXPECT_EQ(app_->windows().size(), 1u);
    EXPECT_FALSE(live_pin_window_open());
    EXPECT_EQ(stored_pins(), 0u);
}

TEST_F(LivePinWindowTest, ShowsAboveTheSelectionAndItsCrossStoresTheFinalFrame) {
    const platform::PhysicalRect client = found_->rect;
    // The top rows, where the shell's prompt and the typed text are.
    const DesktopRect selection{client.x + 2, client.y + 2, 160, 60};
    auto opened = open_live_pin(*app_, request(selection));
    ASSERT_TRUE(opened) << opened.error().message().zh;
    EXPECT_TRUE(live_pin_window_open());
    ASSERT_EQ(app_->windows().size(), 2u);
    // The live pin is the window opened last, so it is at the back of the list.
    ui::Window* live = app_->window(app_->windows().back());
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(wait_until([&] { return live->present_serial() > 0; }));
    // The picture sits where the selection was, under a 26 px header (as the server places it).
    const platform::PhysicalRect expected{selection.x, selection.y - 26, 160, 86};
    EXPECT_TRUE(wait_until([&] {
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& w : *windows) {
                if (w.id == live->native_window()) return w.rect == expected;
            }
        }
        return false;
    }));
    // Checked without waiting: the record exists by now, while its picture may still be on its way
    // and is polled for further down.
    EXPECT_EQ(stored_pins(), 1u);
    // The mark's value is the window's own id. A missing property reads as 0, which can't equal
    // that id.
    EXPECT_EQ(platform::window_system().get_window_property(live->native_window(), "Brivanta.Pin.v1").value_or(0),
              live->native_window());
    // Our own grabs leave it out.
    EXPECT_EQ(platform::window_system().get_window_property(live->native_window(), platform::kCaptureExcludedProperty)
                  .value_or(0),
              1u);
    // The frozen image becomes the record's first picture, stored on the background pool.
    EXPECT_TRUE(wait_until([&] {
        auto workspace = pin::open_and_load_pin_workspace(root_);
        if (!workspace || workspace->pins.size() != 1 || !workspace->pins[0].image_file) return false;
        auto path = pin::workspace_asset_path(root_, *workspace->pins[0].image_file);
        if (!path) return false;
        auto first = image::load_image_file(*path);
        return first && first->width == 160 && first->height == 60 && first->pixels[0] == 128;
    }));

    // Typing in the xterm shows in the live window's presented picture.
    auto before = platform::snapshot_screen_rect({selection.x, selection.y, 160, 60});
    // The live window covers this area but is left out of our grabs, so the snapshot holds the
    // xterm's own pixels. They are the reference for noticing the typed text.
    ASSERT_TRUE(before);
    // The keys go to whichever window has the focus, so the xterm has to have it before the typing
    // starts.
    ui::testing::xdotool({"windowfocus", "--sync", std::to_string(found_->id)});
    ui::testing::xdotool({"type", "--delay", "0", "mirrored"});
    // Grabs both pictures anew on each call, because the mirror follows the xterm with a delay.
    // The readback starts at y = 26 to skip the header, and pixel (x, y) is then found at (y * 160
    // + x) * 4. The three colour bytes are compared; the fourth is left out.
    auto same_as_source = [&] {
        auto screen = platform::snapshot_screen_rect({selection.x, selection.y, 160, 60});
        const ui::ReadbackDone frame = read_back(*live, {0, 26, 160, 60});
        if (!screen || frame.width != 160 || frame.height != 60) return false;
        for (std::uint32_t y = 0; y < 60; ++y) {
            for (std::uint32_t x = 0; x < 160; ++x) {
                const std::uint8_t* s = (*screen)->row(y) + x * 4;
                const std::uint8_t* m = &frame.bgra[(y * 160 + x) * 4];
                if (s[0] != m[0] || s[1] != m[1] || s[2] != m[2]) return false;
            }
        }
        return true;
    };
    // This wait has to come before the comparison. Until the text is drawn, the mirror equals the
    // unchanged xterm, and the comparison would pass without showing that an update gets through.
    EXPECT_TRUE(wait_until([&] {
        auto now = platform::snapshot_screen_rect({selection.x, selection.y, 160, 60});
        if (!now) return false;
        for (std::uint32_t y = 0; y < 60; ++y) {
            if (std::memcmp((*now)->row(y), (*before)->row(y), 160 * 4) != 0) return true;
        }
        return false;
    })) << "the xterm never drew the typed text";
    EXPECT_TRUE(wait_until(same_as_source));

    click_cross(*live, selection);
    // The workspace is read right after this without another wait, so the final frame and the
    // closed status must be stored before live_pin_window_open() turns false.
    ASSERT_TRUE(wait_until([&] { return !live_pin_window_open(); }));
    EXPECT_EQ(app_->windows().size(), 1u);
    auto workspace = pin::open_and_load_pin_workspace(root_);
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->pins.size(), 1u);
    EXPECT_EQ(workspace->pins[0].status, pin::kPinStatusClosed);
    auto path = pin::workspace_asset_path(root_, workspace->pins[0].image_file.value_or(""));
    ASSERT_TRUE(path);
    auto stored = image::load_image_file(*path);
    ASSERT_TRUE(stored);
    // The final frame is the xterm as it looks, not the grey frozen stand-in.
    auto screen = platform::snapshot_screen_rect({selection.x, selection.y, 160, 60});
    ASSERT_TRUE(screen);
    // With equal bytes at the top-left corner and a value other than 128, the frozen picture has
    // been replaced in the record.
    EXPECT_EQ(stored->pixels[0], (*screen)->row(0)[0]);
    EXPECT_NE(stored->pixels[0], 128);
}

TEST_F(LivePinWindowTest, ClosingAPinKeptForTheNextStartLeavesItsRecordActive) {
    const platform::PhysicalRect client = found_->rect;
    const DesktopRect selection{client.x + 2, client.y + 2, 120, 40};
    ASSERT_TRUE(open_live_pin(*app_, request(selection)));
    ui::Window* live = app_->window(app_->windows().back());
    ASSERT_NE(live, nullptr);
    // With this property set to 1 on the window, the same click on the cross ends the pin but
    // leaves its record active for the next start. Without it the record is closed, as the test
    // above shows.
    ASSERT_TRUE(platform::window_system().set_window_property(live->native_window(), "Brivanta.Pin.ExitPreserve", 1));
    click_cross(*live, selection);
    ASSERT_TRUE(wait_until([&] { return !live_pin_window_open(); }));
    auto workspace = pin::open_and_load_pin_workspace(root_);
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->pins.size(), 1u);
    EXPECT_EQ(workspace->pins[0].status, pin::kPinStatusActive);
}

TEST_F(LivePinWindowTest, ClosingAStaticPinKeepsTheProcessWhileALivePinIsOpen) {
    PinContext context;
    context.data_dir = data_.path();
    context.workspace_root = root_;
    context.runtime_dir = data_.path() / "runtime";
    std::filesystem::create_directories(context.runtime_dir);
    app_->set_global(std::move(context));
    const platform::PhysicalRect client = found_->rect;
    const DesktopRect selection{client.x + 2, client.y + 2, 120, 40};
    // The process's own loop runs: a quit once the static pin has closed ends it early.
    bool ran_to_the_end = false;
    bool static_closed = false;
    // The timer tasks are held outside the start callback, which returns long before they are due.
    ui::Task close_static;
    ui::Task end;
    app_->run([&](ui::App& app) {
        // Set before the pins are opened: a failed ASSERT below returns from the callback alone,
        // and this timer still ends the loop. If closing the static pin quits the app after about
        // 1000 ms, this one doesn't fire and the flag stays false.
        end = ui::timer_once(4000, [&app, &ran_to_the_end] {
            ran_to_the_end = true;
            app.quit();
        });
        ASSERT_TRUE(open_live_pin(app, request(selection)));
        // 40 × 30 pixels of four bytes. The members are given in the order pixels, extra, width,
        // height.
        image::BgraImage image{std::vector<std::uint8_t>(40 * 30 * 4, 200), 0, 40, 30};
        PinOpenRequest open;
        open.image = std::make_shared<const image::BgraImage>(std::move(image));
        open.x = 400;
        open.y = 400;
        auto opened = open_raster_pin(app, std::move(open));
        ASSERT_TRUE(opened) << opened.error().message().zh;
        const ui::WindowHandle pin = *opened;
        close_static = ui::timer_once(1000, [&app, pin, &static_closed] {
            (void)app.update_root<PinView>(pin, [](PinView& view, ui::Window& window) { request_pin_close(view, window); });
            static_closed = true;
        });
    });
    EXPECT_TRUE(static_closed);
    EXPECT_TRUE(ran_to_the_end) << "the process ended with its static pin while the live pin was open";
    EXPECT_TRUE(live_pin_window_open());
}

TEST_F(LivePinWindowTest, TheMenuOpensAtThePointerAndClosesWhenItLosesTheFocus) {
    const platform::PhysicalRect client = found_->rect;
    const DesktopRect selection{client.x + 2, client.y + 2, 200, 80};
    ASSERT_TRUE(open_live_pin(*app_, request(selection)));
    ui::Window* live = app_->window(app_->windows().back());
    ASSERT_NE(live, nullptr);
    // A point inside the picture, 30 px below its top edge, so the right click misses the header.
    const std::int32_t x = selection.x + 40;
    const std::int32_t y = selection.y + 30;
    ASSERT_TRUE(wait_until([&] {
        auto under = platform::top_level_at_point(x, y);
        auto ours = platform::top_level_of(live->native_window());
        return under && ours && *under && *under == *ours;
    }));
    ui::testing::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    ui::testing::xdotool({"click", "3"});
    // The keeper, the pin and now the menu, which was opened last and so is at the back.
    ASSERT_TRUE(wait_until([&] { return app_->windows().size() == 3; }));
    ui::Window* menu = app_->window(app_->windows().back());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(wait_until([&] {
        return menu->physical_bounds().width == 238 && menu->physical_bounds().height == 150;
    }));
    // The menu can't lose a focus it hasn't got yet, so the click elsewhere has to wait for this.
    ASSERT_TRUE(wait_until([&] { return menu->is_active(); }));
    // A click on another window (the test's own at the top-left corner) takes the focus away: the
    // menu goes, the pin stays.
    ui::testing::xdotool({"mousemove", "10", "10"});
    ui::testing::xdotool({"click", "1"});
    EXPECT_TRUE(wait_until([&] { return app_->windows().size() == 2; }));
    EXPECT_TRUE(live_pin_window_open());
}

TEST_F(LivePinWindowTest, MakeStaticFromTheMenuOpensAStaticPinOfTheRecord) {
    // The xterm stays on screen, so the static pin gets a live frame and must not carry the
    // frozen-image notice.
    make_static_from_menu(false);
}

// Minimised, the source gives no frame: the static pin shows the frozen image and says so.
TEST_F(LivePinWindowTest, AStaticPinMadeFromTheFrozenImageSaysSo) { make_static_from_menu(true); }

// Shared by the two tests above: opens the menu with a right click, picks its first row and checks
// which static pin results. The static pin and the checks use the same workspace, named in the
// context.
void LivePinWindowTest::make_static_from_menu(bool minimise_source) {
    PinContext context;
    context.data_dir = data_.path();
    context.workspace_root = root_;
    context.runtime_dir = data_.path() / "runtime";
    app_->set_global(std::move(context));
    const platform::PhysicalRect client = found_->rect;
    const DesktopRect selection{client.x + 2, client.y + 2, 200, 80};
    ASSERT_TRUE(open_live_pin(*app_, request(selection)));
    ui::Window* live = app_->window(app_->windows().back());
    ASSERT_NE(live, nullptr);
    // Kept because the Window pointer can't be used once the live pin has gone, whereas a handle
    // can still be looked up and then gives null.
    const ui::WindowHandle live_handle = app_->windows().back();
    const std::int32_t x = selection.x + 40;
    const std::int32_t y = selection.y + 30;
    ASSERT_TRUE(wait_until([&] {
        auto under = platform::top_level_at_point(x, y);
        auto ours = platform::top_level_of(live->native_window());
        return under && ours && *under && *under == *ours;
    }));
    ui::testing::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    ui::testing::xdotool({"click", "3"});
    ASSERT_TRUE(wait_until([&] { return app_->windows().size() == 3; }));
    ui::Window* menu = app_->window(app_->windows().back());
    ASSERT_TRUE(wait_until([&] { return menu->is_active(); }));
    if (minimise_source) {
        // Done with the menu already open, since the pin needs its source to start with. The
        // window manager minimises in its own time, hence the poll: a click sent too early could
        // still catch a live frame.
        ui::testing::xdotool({"windowminimize", std::to_string(found_->id)});
        ASSERT_TRUE(wait_until([&] {
            auto state = platform::query_window_source(found_->id);
            return state && state->minimized;
        }));
    }
    // The first row, "Make static", at the menu's top-left.
    ui::testing::xdotool({"mousemove", std::to_string(menu->physical_bounds().x + 30),
                          std::to_string(menu->physical_bounds().y + 12)});
    ui::testing::xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] { return !live_pin_window_open(); }));
    // The count alone isn't enough, because the keeper and the live pin also make 2 once the menu
    // has closed. With the old handle gone as well, the second window is the static pin, which the
    // last check relies on.
    ASSERT_TRUE(wait_until([&] { return app_->windows().size() == 2 && !app_->window(live_handle); }));
    auto workspace = pin::open_and_load_pin_workspace(root_);
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->pins.size(), 1u);
    EXPECT_EQ(workspace->pins[0].status, pin::kPinStatusActive);
    // The static pin holds the record now.
    EXPECT_TRUE(pin::is_pin_in_use(root_, workspace->pins[0].id));
    const auto notice = app_->update_root<PinView>(app_->windows().back(), [](PinView& view, ui::Window&) {
        return view.status().text().zh;
    });
    ASSERT_TRUE(notice);
    // Checks both directions at once: the notice must be there with a minimised source and must be
    // absent otherwise.
    EXPECT_EQ(*notice == "已使用冻结画面，可能不是最新内容", minimise_source) << *notice;
}

// Shift+T in a capture over the xterm, as the program wires it: the capture finds the xterm under
// the selection's centre and hands it with the selection's frozen pixels to a live pin, which
// mirrors the xterm where the selection was; the capture ends.
TEST_F(LivePinWindowTest, ShiftTInACaptureOverAnXtermOpensALivePinOfIt) {
    const platform::PhysicalRect client = found_->rect;
    // The canvas starts at (0, 0), so desktop coordinates serve directly as pixel positions in the
    // frozen picture.
    const image::PixelRect area{static_cast<std::uint32_t>(client.x + 4), static_cast<std::uint32_t>(client.y + 4), 160,
                                60};
    auto frozen = std::make_shared<image::BgraImage>();
    frozen->width = 800;
    frozen->height = 600;
    frozen->pixels.assign(std::size_t{800} * 600 * 4, 128);
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 800, 600};
    input.source.images.push_back({frozen, {0, 0, 800, 600}});
    input.screens = {{0, 0, 800, 600}};
    input.initial_area = area;
    // Listed before the capture window opens, so the overlay that will cover the screen isn't
    // among the windows the capture searches.
    auto windows = platform::window_system().top_level_windows();
    ASSERT_TRUE(windows);
    input.window_list = std::move(*windows);
    std::optional<capture_view::LivePinStart> handed;
    capture_window::CaptureWindowServices services;
    services.places = {data_.path(), data_.path()};
    // Keeps a copy of what the capture hands over for the checks below, then turns it into a
    // request. It refers to handed, a local of this test, so it must not be called after the test
    // has ended.
    services.open_live_pin = [&](ui::App& app, const capture_view::LivePinStart& start) -> core::Result<void> {
        handed = start;
        const auto& window = start.source;
        return open_live_pin(app, {{window.window, window.process_id, window.thread_id, window.rect}, start.selection,
                                   start.frozen, data_.path(), true});
    };
    ui::WindowOptions options;
    options.bounds = {0, 0, 800, 600};
    options.kind = ui::WindowKind::overlay;
    options.frameless = true;
    options.topmost = true;
    auto view = capture_view::new_capture_view(std::move(input));
    // The view is moved into the root here, so this builder is good for a single call.
    auto handle = app_->open_window(options, [&](ui::Window& window) {
        return std::make_shared<capture_window::CaptureWindowRoot>(window, std::move(view), services,
                                                                   core::DesktopRect{0, 0, 800, 600});
    });
    ASSERT_TRUE(handle);
    ui::Window& capture = *app_->window(*handle);
    ASSERT_TRUE(wait_until([&] { return capture.present_serial() > 0; }));
    (void)app_->update_root<capture_window::CaptureWindowRoot>(
        *handle, [](capture_window::CaptureWindowRoot& root, ui::Window&) { root.activate_without_surface(); });
    // The shortcut goes to the window with the focus; sent too early, it could end up in another
    // one.
    ASSERT_TRUE(wait_until([&] { return capture.is_active(); }));
    draw_frame(capture);

    ui::testing::xdotool({"key", "shift+t"});
    ASSERT_TRUE(wait_until([&] { return live_pin_window_open(); })) << "no live pin";
    // The search below also needs this, as it takes a window other than the keeper for the live
    // pin. A capture window still open could be mistaken for it.
    ASSERT_TRUE(wait_until([&] { return app_->window(*handle) == nullptr; })) << "the capture ended";
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->source.window, found_->id);
    EXPECT_EQ(handed->selection, (core::DesktopRect{client.x + 4, client.y + 4, 160, 60}));
    // The capture cut its 800 × 600 picture down to the selection before handing it over.
    EXPECT_EQ(handed->frozen.width, 160u);
    EXPECT_EQ(handed->frozen.height, 60u);

    // The live window stands over the selection, under its header, marked as a pin of the workspace.
    ui::Window* live = nullptr;
    for (const auto other : app_->windows()) {
        if (other != keeper_->handle()) live = app_->window(other);
    }
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(wait_until([&] {
        return live->physical_bounds() == platform::PhysicalRect{client.x + 4, client.y + 4 - 26, 160, 86};
    }));
    EXPECT_EQ(platform::window_system().get_window_property(live->native_window(), "Brivanta.Pin.v1").value_or(0),
              live->native_window());
    EXPECT_EQ(stored_pins(), 1u);
    // Closes the pin through its own cross, at the place given by the handed selection, so that
    // none is left open when the test ends.
    click_cross(*live, handed->selection);
    EXPECT_TRUE(wait_until([&] { return !live_pin_window_open(); }));
}

}  // namespace
}  // namespace brivanta::pin_window
