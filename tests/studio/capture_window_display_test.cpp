#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "grab/desktop_fixture.hpp"
#include "image/decode/entries.hpp"
#include "studio/studio_process.hpp"
#include "support/temp_data_dir.hpp"

// A real interactive capture under Xvfb with openbox, driven by XTest through xdotool: the frozen
// desktop is the grab tests' pattern (two monitors of 960 × 1080), lumetra-studio shows the first
// surface and then the capture window, and what the capture copies or saves is compared pixel for
// pixel with the pattern after the capture process has exited.
namespace brivanta::studio {
namespace {

using namespace std::chrono_literals;
using namespace display;
using grab::testing::PaintedTwoMonitorDesktop;
using grab::testing::pattern_channel;

// The window of the capture once it is shown (its title), or empty after 5 seconds.
std::string find_capture_window() {
    for (int i = 0; i < 500; ++i) {
        const std::string id = shell("xwininfo -root -children 2>/dev/null | awk '/\"截图\": \\(/ {print $1; exit}'");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

// The desktop pattern cut to a rectangle, as straight BGRA with opaque alpha.
std::vector<std::uint8_t> pattern_pixels(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = top; y < top + height; ++y) {
        for (std::uint32_t x = left; x < left + width; ++x) {
            for (int c = 0; c < 3; ++c) out.push_back(pattern_channel(x, y, c));
            out.push_back(255);
        }
    }
    return out;
}

image::BgraImage decode(const std::filesystem::path& file) {
    auto decoded = image::decode_image_file_blocking(file);
    EXPECT_TRUE(decoded) << decoded.error().message().en;
    return decoded ? decoded->pixels : image::BgraImage{};
}

// The clipboard's PNG, read by xclip as any other program would.
image::BgraImage clipboard_png(const std::filesystem::path& folder) {
    const auto file = folder / "clipboard.png";
    shell("xclip -selection clipboard -t image/png -o > '" + file.string() + "'");
    return decode(file);
}

::testing::AssertionResult shows_pattern(const image::BgraImage& image, std::uint32_t left, std::uint32_t top,
                                         std::uint32_t width, std::uint32_t height) {
    if (image.width != width || image.height != height) {
        return ::testing::AssertionFailure() << "size " << image.width << "×" << image.height;
    }
    const auto want = pattern_pixels(left, top, width, height);
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (image.pixels[i] != want[i]) {
            const auto pixel = i / 4;
            return ::testing::AssertionFailure() << "pixel " << pixel % width << "," << pixel / width << " channel " << i % 4
                                                 << ": " << int(image.pixels[i]) << " != " << int(want[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// A solid green override-redirect window, mapped on top while it lives.
class GreenWindow {
public:
    GreenWindow(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
        : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        const std::uint32_t values[] = {0x00FF00, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(connection_, window);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~GreenWindow() { xcb_disconnect(connection_); }
    GreenWindow(const GreenWindow&) = delete;
    GreenWindow& operator=(const GreenWindow&) = delete;

private:
    xcb_connection_t* connection_;
};

// One capture over the painted desktop, with HOME (and so the quick-save folder) inside the test's
// folder.
struct CaptureRun {
    CaptureRun() : desktop(), studio(folder.path(), "capture", {}, {"HOME=" + (folder.path() / "home").string()}) {
        std::filesystem::create_directories(folder.path() / "home");
        window = find_capture_window();
        EXPECT_FALSE(window.empty()) << studio.errors();
        std::this_thread::sleep_for(300ms);
    }
    void drag(int x0, int y0, int x1, int y1) {
        shell("xdotool mousemove " + std::to_string(x0) + " " + std::to_string(y0) + " mousedown 1 mousemove " +
              std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) + " mousemove " + std::to_string(x1) + " " +
              std::to_string(y1) + " mouseup 1");
    }
    // The PNG files the capture saved under HOME.
    std::vector<std::filesystem::path> saved_files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "home")) {
            if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
        }
        return files;
    }

    ::brivanta::testing::TempDataDir folder;
    PaintedTwoMonitorDesktop desktop;
    Studio studio;
    std::string window;
};

TEST(CaptureWindowDisplay, EnterCopiesTheDraggedAreaPixelForPixel) {
    CaptureRun run;
    run.drag(130, 120, 450, 330);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 130, 120, 320, 210));
    EXPECT_TRUE(run.saved_files().empty());
}

TEST(CaptureWindowDisplay, HandlesResizeAndArrowKeysNudgeTheDrag) {
    CaptureRun run;
    run.drag(200, 200, 400, 300);
    // The bottom-right handle drags the corner; the left edge moves inwards.
    run.drag(400, 300, 500, 360);
    run.drag(200, 250, 220, 250);
    // During a drag the arrow keys move the pointer (and with it the dragged corner) by a pixel.
    shell("xdotool mousemove 500 360 mousedown 1 mousemove 510 365 sleep 0.2 key Right sleep 0.2 key Right sleep 0.2 key Down sleep 0.2 mouseup 1");
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 220, 200, 292, 166));
}

TEST(CaptureWindowDisplay, AltASelectsTheScreenUnderThePointer) {
    CaptureRun run;
    shell("xdotool mousemove 1500 400 key alt+a key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 960, 0, 960, 1080));
}

TEST(CaptureWindowDisplay, CtrlSSavesByTheSaveRules) {
    CaptureRun run;
    run.drag(40, 50, 140, 130);
    shell("xdotool key ctrl+s");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto files = run.saved_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].filename().string().find("100x80"), std::string::npos) << files[0];  // the default name template
    EXPECT_TRUE(shows_pattern(decode(files[0]), 40, 50, 100, 80));
}

TEST(CaptureWindowDisplay, EscapeEndsTheCaptureWithNothingWritten) {
    CaptureRun run;
    shell("xdotool key ctrl+c");  // nothing selected: nothing to copy
    run.drag(40, 50, 140, 130);
    shell("xdotool key Escape");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(run.saved_files().empty());
    EXPECT_EQ(shell("xclip -selection clipboard -t TARGETS -o 2>/dev/null"), "");
}

TEST(CaptureWindowDisplay, F5FreezesTheDesktopAgainAndKeepsTheArea) {
    CaptureRun run;
    run.drag(300, 300, 420, 380);
    // The desktop changes after the freeze: a green window shows up.
    const GreenWindow green(320, 310, 40, 30);
    shell("xdotool key F5");
    std::this_thread::sleep_for(1500ms);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto copied = clipboard_png(run.folder.path());
    ASSERT_EQ(copied.width, 120u);
    ASSERT_EQ(copied.height, 80u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &copied.pixels[(std::size_t{y} * 120 + x) * 4]; };
    // Inside the painted square: green; outside it: the pattern.
    EXPECT_EQ(at(30, 20)[1], 255);
    EXPECT_EQ(at(30, 20)[0], 0);
    EXPECT_EQ(at(5, 5)[0], pattern_channel(305, 305, 0));
    EXPECT_EQ(at(100, 70)[1], pattern_channel(400, 370, 1));
}

TEST(CaptureWindowDisplay, ARectangleAndAnArrowAreDrawnUndoneAndRedone) {
    CaptureRun run;
    run.drag(200, 200, 600, 500);
    // The toolbar under the selection, right-aligned: rectangle, arrow, undo, redo, …, 32 pixels each.
    const int bar_left = 600 - 8 * 32, bar_y = 500 + 8 + 16;
    const auto click = [&](int button) {
        shell("xdotool mousemove " + std::to_string(bar_left + button * 32 + 16) + " " + std::to_string(bar_y) + " click 1");
    };
    click(0);
    run.drag(250, 250, 350, 350);
    click(1);
    run.drag(400, 420, 560, 460);
    shell("xdotool key ctrl+z key ctrl+z key ctrl+y");
    std::this_thread::sleep_for(200ms);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto copied = clipboard_png(run.folder.path());
    ASSERT_EQ(copied.width, 400u);
    ASSERT_EQ(copied.height, 300u);
    const auto same_as_desktop = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = &copied.pixels[(std::size_t{y} * 400 + x) * 4];
        return p[0] == pattern_channel(200 + x, 200 + y, 0) && p[1] == pattern_channel(200 + x, 200 + y, 1) &&
               p[2] == pattern_channel(200 + x, 200 + y, 2);
    };
    EXPECT_FALSE(same_as_desktop(50, 100)) << "the rectangle's left edge is drawn";
    EXPECT_FALSE(same_as_desktop(100, 150)) << "the rectangle's bottom edge is drawn";
    EXPECT_TRUE(same_as_desktop(100, 100)) << "the rectangle's inside is the desktop";
    EXPECT_TRUE(same_as_desktop(280, 240)) << "the arrow was undone";
    EXPECT_TRUE(same_as_desktop(10, 10));
}

}  // namespace
}  // namespace brivanta::studio
