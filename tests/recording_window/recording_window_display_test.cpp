// The recording windows as a user meets them on a real X server with a window manager and a null
// sink: the bar beside the region, the countdown, F9, the preview over the region, Ctrl+C as a
// file list, GIF, Save As, and a rectangle drawn while recording that lands in the recorded frames.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <fmt/format.h>

#include "platform/capture_exclusion.hpp"
#include "platform/file_manager.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "recording/video_reader.hpp"
#include "recording_window/recording_window.hpp"
#include "recording_window/recording_window_driver.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/gif_read_back.hpp"
#include "support/command_output.hpp"
#include "support/media_probe.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::recording_window {
namespace {

using ui::testing::xdotool;
using testing::run_output;

bool overlaps(const platform::PhysicalRect& a, const core::DesktopRect& b) {
    return a.x < b.x + static_cast<std::int32_t>(b.width) && b.x < a.x + a.width && a.y < b.y + static_cast<std::int32_t>(b.height) &&
           b.y < a.y + a.height;
}

// A white terminal whose text changes ten times a second, the region inside it.
class RecordingWindowDisplayTest : public RecordingWindowDriver {
protected:
    void SetUp() override {
        RecordingWindowDriver::SetUp();
        auto spawned = platform::Process::spawn(
            {"/usr/bin/xterm",
             {"-geometry", "70x24+40+40", "-fa", "Monospace", "-fs", "14", "-e", "sh", "-c",
              "while :; do date +%T.%N; sleep 0.1; done"},
             {}});
        ASSERT_TRUE(spawned);
        xterm_.emplace(std::move(*spawned));
        spin(1500);
    }
    void TearDown() override {
        if (xterm_) {
            (void)xterm_->kill(SIGKILL);
            (void)xterm_->wait(5000);
        }
        RecordingWindowDriver::TearDown();
    }

    void open(const std::string& options) {
        testing::write_file(dir_.path() / "recording.json", options);
        RecordingWindowStart start{region_, dir_.path(), {}, {}};
        start.capture_state = capture_state_;
        start.experimental_media = experiments_;
        start.copy_file = [](const std::filesystem::path& file) -> core::Result<void> {
            // The test is its own clipboard owner: xclip serves the list while the test runs.
            const std::string uri = platform::file_uri(file);
            return std::system(("printf '%s\\r\\n' '" + uri + "' | xclip -selection clipboard -t text/uri-list -i").c_str()) == 0
                       ? core::ok()
                       : core::Result<void>(core::Error::unavailable({"xclip", "xclip"}));
        };
        open_window(std::move(start));
    }

    // A key into the control window, as the user types it with the bar focused.
    void key(const std::string& keys) {
        const auto b = probe().bounds;
        xdotool({"mousemove", std::to_string(b.x + b.width - 4), std::to_string(b.y + b.height - 4), "click", "1"});
        spin(200);
        xdotool({"key", keys});
        spin(200);
    }

    testing::TempDataDir dir_;
    core::DesktopRect region_{120, 100, 400, 240};
    grab::RemoteDisplayState capture_state_ = 0;
    bool experiments_ = false;
    std::optional<platform::Process> xterm_;
};

TEST_F(RecordingWindowDisplayTest, CountdownF9PreviewCopyGifAndSaveAs) {
    open(R"({"delay":3})");
    auto p = probe();
    EXPECT_FALSE(overlaps(p.bounds, region_)) << p.bounds.x << "," << p.bounds.y;
    EXPECT_EQ(p.phase, WindowPhase::ready);
    click("rec-record");
    // Once the window manager has mapped it where it was asked to stand.
    const bool placed = wait_for([](const auto& q) { return q.countdown_bounds && q.countdown_bounds->x > 0; }, 2000);
    p = probe();
    ASSERT_TRUE(placed) << (p.countdown_bounds ? fmt::format("{},{} {}x{}", p.countdown_bounds->x, p.countdown_bounds->y,
                                                            p.countdown_bounds->width, p.countdown_bounds->height)
                                               : std::string("no countdown"));
    EXPECT_EQ(*p.countdown, 3u);
    ASSERT_TRUE(p.countdown_bounds);
    EXPECT_EQ(p.countdown_bounds->x + p.countdown_bounds->width / 2, region_.x + static_cast<std::int32_t>(region_.width) / 2);
    EXPECT_EQ(p.countdown_bounds->y + p.countdown_bounds->height / 2, region_.y + static_cast<std::int32_t>(region_.height) / 2);
    EXPECT_EQ(p.phase, WindowPhase::countdown);
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 20; }, 8000));
    EXPECT_FALSE(probe().countdown.has_value());
    key("F9");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished && q.preview && q.preview->playing; }));
    p = probe();
    ASSERT_TRUE(p.take);
    ASSERT_TRUE(p.preview_bounds);
    EXPECT_EQ(p.preview_bounds->x, region_.x);
    EXPECT_EQ(p.preview_bounds->y, region_.y);
    EXPECT_EQ(p.preview_bounds->width, static_cast<std::int32_t>(region_.width));
    EXPECT_EQ(p.preview_bounds->height, static_cast<std::int32_t>(region_.height));
    const auto streams = testing::probe_streams(*p.take);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].codec_name, "h264");
    EXPECT_EQ(streams[0].width, 400);
    key("ctrl+c");
    EXPECT_EQ(run_output("xclip -o -selection clipboard -t text/uri-list"), platform::file_uri(*p.take) + "\r\n");
    click("preview-gif");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.gif.has_value(); }, 60'000));
    const std::string bytes = testing::read_file(*probe().gif);
    testing::GifMemory gif{{bytes.begin(), bytes.end()}};
    GifFileType* decoded = testing::open_gif_memory(gif);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(DGifSlurp(decoded), GIF_OK);
    EXPECT_GT(decoded->ImageCount, 1);
    int error = 0;
    DGifCloseFile(decoded, &error);
    // Asked again, the GIF already made is the answer: no second conversion.
    click("preview-gif");
    p = probe();
    EXPECT_FALSE(p.gif_running);
    EXPECT_EQ(p.status, "Switched to this session's GIF");

    // Save As: the user types the new file's path into the save dialog.
    const auto saved = dir_.path() / "kept.mp4";
    click("preview-save");
    std::string dialog;
    ASSERT_TRUE(wait_until([&] { return !(dialog = run_output("xdotool search --name '录屏另存为' | head -n1")).empty(); }));
    dialog = dialog.substr(0, dialog.find('\n'));
    xdotool({"windowactivate", "--sync", dialog});
    spin(500);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "5", saved.string()});
    // Once the dialog's completion of the typed path has settled.
    spin(1000);
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(saved); }, 20'000)) << probe().status.value_or("");
    const auto copy = testing::probe_streams(saved);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy[0].codec_name, "h264");
    EXPECT_EQ(testing::read_file(saved), testing::read_file(*p.take));
}

TEST_F(RecordingWindowDisplayTest, ARectangleDrawnWhileRecordingIsInTheFramesInsideTheRegion) {
    open("{}");
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 5; }));
    click("rec-draw");
    ASSERT_TRUE(probe().drawing);
    // From inside the region to beyond its right and bottom edges.
    const int x0 = region_.x + 100, y0 = region_.y + 60;
    const int x1 = region_.x + static_cast<int>(region_.width) + 60, y1 = region_.y + static_cast<int>(region_.height) + 40;
    xdotool({"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1", "mousemove", std::to_string(x0 + 50),
             std::to_string(y0 + 50), "mousemove", std::to_string(x1), std::to_string(y1), "mouseup", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return q.markup_count == 1; }, 5000));
    // A second rectangle, taken back with Ctrl+Z: it is in no frame after that.
    xdotool({"mousemove", std::to_string(region_.x + 20), std::to_string(region_.y + 20), "mousedown", "1", "mousemove",
             std::to_string(region_.x + 50), std::to_string(region_.y + 40), "mouseup", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return q.markup_count == 2; }, 5000));
    key("ctrl+z");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.markup_count == 1; }, 5000));
    spin(800);
    // Nothing of the drawing reaches the screen beyond the region (and its frame).
    const auto outside = platform::snapshot_screen_rect({x0 + 40, region_.y + static_cast<int>(region_.height) + 10, 1, 1});
    ASSERT_TRUE(outside);
    const std::uint8_t* o = (*outside)->row(0);
    EXPECT_FALSE(o[2] > 200 && o[1] < 100 && o[0] < 100) << int(o[2]) << "," << int(o[1]) << "," << int(o[0]);
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished; }));
    auto reader = recording::open_video_reader_with_fallback(*probe().take);
    ASSERT_TRUE(reader);
    std::optional<recording::VideoFrame> last;
    while (auto frame = recording::read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        last = std::move(**frame);
    }
    ASSERT_TRUE(last);
    const std::uint32_t w = (*reader)->width();
    const auto red = [&](int x, int y) {
        const std::uint8_t* px = &last->pixels[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4];
        return px[2] > 180 && px[1] < 110 && px[0] < 110;
    };
    // The top-left corner and the top and left edges lie where the drag began, in region pixels;
    // the right and bottom edges were clipped away with the part outside the region.
    EXPECT_TRUE(red(100 + 2, 60 + 2));
    EXPECT_TRUE(red(100 + 120, 60 + 2));
    EXPECT_TRUE(red(100 + 2, 60 + 100));
    EXPECT_FALSE(red(100 + 40, 60 + 40));  // inside the outline
    EXPECT_FALSE(red(60, 30));             // before it
    EXPECT_FALSE(red(21, 21));             // the rectangle taken back
}

// One pixel of the screen as the X server holds it, read with ImageMagick (not our own grab).
std::uint32_t screen_rgb(std::int32_t x, std::int32_t y) {
    const std::string text = testing::run_output(fmt::format(
        "import -window root -crop 1x1+{}+{} -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\\{{6\\}}' | head -n1", x, y));
    return text.size() >= 7 ? static_cast<std::uint32_t>(std::stoul(text.substr(1, 6), nullptr, 16)) : 0xFFFFFFFFu;
}

TEST_F(RecordingWindowDisplayTest, TheRegionsSizeShowsAboveItUntilTheRecordingStarts) {
    open("{}");
    auto p = probe();
    ASSERT_TRUE(p.size_hint);
    const auto hint = *p.size_hint;
    EXPECT_EQ(hint.x, region_.x);
    EXPECT_LE(hint.y + hint.height, region_.y);  // outside the region, so never recorded
    spin(300);
    // The bubble's dark background beside its text, on the white terminal.
    EXPECT_EQ(screen_rgb(hint.x + 3, hint.y + hint.height / 2), 0x1D222Au);
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && !q.size_hint; }, 3000));
    spin(300);
    EXPECT_NE(screen_rgb(hint.x + 3, hint.y + hint.height / 2), 0x1D222Au);
    key("F9");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished; }));
}

TEST_F(RecordingWindowDisplayTest, AHoveredControlsTipShowsBelowTheBarAwayFromTheRegion) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    open(R"({"delay":3})");
    const auto bar = probe().bounds;
    // Along the bar until the pointer is over the start-delay chip.
    bool found = false;
    for (std::int32_t x = bar.x + 8; !found && x < bar.x + 400; x += 16) {
        xdotool({"mousemove", std::to_string(x), std::to_string(bar.y + 20)});
        found = wait_for([](const auto& q) { return q.tooltip == "Start delay · 3s"; }, 300);
    }
    ASSERT_TRUE(found);
    const auto p = probe();
    ASSERT_TRUE(p.tooltip_bounds);
    const auto tip = *p.tooltip_bounds;
    EXPECT_GE(tip.y, bar.y + bar.height);
    EXPECT_FALSE(overlaps(tip, region_));
    spin(300);
    EXPECT_EQ(screen_rgb(tip.x + 3, tip.y + tip.height / 2), 0x1D222Au);
    // Off the bar, the tip goes.
    xdotool({"mousemove", "1500", "900"});
    EXPECT_TRUE(wait_for([](const auto& q) { return !q.tooltip; }, 2000));
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST_F(RecordingWindowDisplayTest, TheTakesEncodingInfoOpensFromTheFinishedBarAndFromTheQualityCandidates) {
    experiments_ = true;
    open(R"({"delay":0})");
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 10; }, 8000));
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished; }));
    const auto bar = probe().bounds;
    click("preview-info");
    // The popup hangs below the bar and the window grows to hold it.
    ASSERT_TRUE(wait_for([&](const auto& q) { return q.popup == RecordingPopup::encoding_info && q.bounds.height > bar.height; }, 3000));
    spin(300);
    click("rec-encoding-close");
    ASSERT_TRUE(wait_for([](const auto& q) { return !q.popup; }, 3000));
    // Before the next take the quality candidates lead to the same report.
    click("preview-rerecord");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::ready; }, 3000));
    click("rec-preset");
    click("rec-quality-options");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.popup == RecordingPopup::quality_candidates; }, 3000));
    spin(300);
    click("rec-quality-encoding-info");
    EXPECT_TRUE(wait_for([](const auto& q) { return q.popup == RecordingPopup::encoding_info; }, 3000));
}

TEST_F(RecordingWindowDisplayTest, AnOptionMenuGrowsTheWindowAwayFromTheRegionAndAClickedRowIsStored) {
    open(R"({"delay":0})");
    const auto bar = probe().bounds;
    click("rec-delay");
    // The window grows downwards by the popup and its gap; the region above stays clear.
    ASSERT_TRUE(wait_for([&](const auto& q) { return q.popup && q.bounds.height == bar.height + 204; }, 3000))
        << probe().bounds.height;
    auto p = probe();
    EXPECT_EQ(p.bounds.y, bar.y);
    EXPECT_FALSE(overlaps(p.bounds, region_));
    spin(300);
    // The fourth delay row ("3 s") under the 22-pixel title: the bar's 36 pixels, the 4-pixel gap
    // and the popup's padding above it.
    const int row_y = bar.y + 36 + 4 + 4 + 22 + 3 * 28 + 14;
    xdotool({"mousemove", std::to_string(bar.x + 40), std::to_string(row_y), "click", "1"});
    ASSERT_TRUE(wait_for([&](const auto& q) { return !q.popup && q.bounds.height == bar.height; }, 3000));
    EXPECT_EQ(probe().options.delay, 3u);
    EXPECT_EQ(load_recording_options(dir_.path()).delay, 3u);  // stored at once
    // The input display stays open while its boxes are ticked.
    click("rec-input");
    click("input-keys");
    click("input-key-pos-4");
    p = probe();
    EXPECT_EQ(p.popup, RecordingPopup::input_display);
    EXPECT_TRUE(p.options.show_keys);
    EXPECT_EQ(p.options.key_position, KeyPosition::bottom_right);
    key("Escape");
    EXPECT_FALSE(probe().popup);
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST_F(RecordingWindowDisplayTest, TheMarkupBarsStyleColoursTheNextRectangleInTheFrames) {
    open("{}");
    const auto bar = probe().bounds;
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 5; }));
    click("rec-draw");
    // The markup bar's row below the control bar.
    ASSERT_TRUE(wait_for([&](const auto& q) { return q.bounds.height == bar.height + 44; }, 3000));
    click("ann-style");
    ASSERT_TRUE(wait_for([&](const auto& q) {
        return q.popup == RecordingPopup::markup_style && q.bounds.height == bar.height + 44 + 102;
    }, 3000));
    click("ann-swatch-3");  // 0x4F9CFF
    click("ann-width-3");   // 10 pixels
    EXPECT_EQ(probe().popup, RecordingPopup::markup_style);  // the popup stays open
    const int x0 = region_.x + 100, y0 = region_.y + 60;
    xdotool({"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1", "mousemove", std::to_string(x0 + 40),
             std::to_string(y0 + 40), "mousemove", std::to_string(x0 + 120), std::to_string(y0 + 100), "mouseup", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return q.markup_count == 1; }, 5000));
    spin(800);
    click("ann-done");
    EXPECT_FALSE(probe().drawing);
    EXPECT_FALSE(probe().popup);  // leaving drawing closes the style popup
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished; }));
    auto reader = recording::open_video_reader_with_fallback(*probe().take);
    ASSERT_TRUE(reader);
    std::optional<recording::VideoFrame> last;
    while (auto frame = recording::read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        last = std::move(**frame);
    }
    ASSERT_TRUE(last);
    const std::uint32_t w = (*reader)->width();
    const auto blue = [&](int x, int y) {
        const std::uint8_t* px = &last->pixels[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4];
        return px[0] > 200 && px[1] > 120 && px[1] < 190 && px[2] < 120;
    };
    // 8 pixels in: inside a 10-pixel stroke, outside the old 4-pixel one.
    EXPECT_TRUE(blue(100 + 8, 60 + 50));
    EXPECT_TRUE(blue(100 + 60, 60 + 8));
    EXPECT_FALSE(blue(100 + 60, 60 + 50));  // inside the outline
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

// Moves the pointer along `path` (region pixels) with the left button held.
void drag_along(const core::DesktopRect& region, std::initializer_list<std::pair<int, int>> path) {
    std::vector<std::string> args;
    bool first = true;
    for (const auto& [x, y] : path) {
        args.insert(args.end(), {"mousemove", std::to_string(region.x + x), std::to_string(region.y + y)});
        if (first) args.insert(args.end(), {"mousedown", "1"});
        first = false;
    }
    args.insert(args.end(), {"mouseup", "1"});
    xdotool(args);
}

TEST_F(RecordingWindowDisplayTest, EachMarkupToolDrawsIntoTheFramesAndEditMovesAMark) {
    open("{}");
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 5; }));
    click("rec-draw");
    struct Case {
        const char* tool;
        const char* swatch;  // none: the tool's own first colour
        std::initializer_list<std::pair<int, int>> path;
    };
    // Each on the terminal's white, right of its text: a green arrow, a blue pen stroke bending
    // down, and the faint yellow highlighter.
    const Case cases[] = {
        {"ann-arrow", "ann-swatch-2", {{120, 40}, {180, 40}, {260, 40}}},
        {"ann-pen", "ann-swatch-3", {{120, 100}, {160, 100}, {200, 100}, {240, 120}, {280, 140}}},
        {"ann-highlight", nullptr, {{120, 190}, {200, 190}, {300, 190}}},
    };
    std::size_t drawn = 0;
    for (const auto& c : cases) {
        click(c.tool);
        if (c.swatch) click(c.swatch);
        drag_along(region_, c.path);
        ++drawn;
        ASSERT_TRUE(wait_for([drawn](const auto& q) { return q.markup_count == drawn; }, 5000)) << c.tool;
    }
    // Edit with nothing selected has no style to change: its button opens nothing.
    click("ann-select");
    click("ann-style");
    EXPECT_FALSE(probe().popup);
    // The arrow picked on its shaft and moved 30 pixels down; undone and done again.
    drag_along(region_, {{150, 40}, {150, 55}, {150, 70}});
    spin(300);
    click("ann-undo");
    click("ann-redo");
    spin(800);
    click("ann-done");
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::finished; }));
    EXPECT_EQ(probe().markup_count, 3u);
    auto reader = recording::open_video_reader_with_fallback(*probe().take);
    ASSERT_TRUE(reader);
    std::optional<recording::VideoFrame> last;
    while (auto frame = recording::read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        last = std::move(**frame);
    }
    ASSERT_TRUE(last);
    const std::uint32_t w = (*reader)->width();
    struct Rgb {
        int r, g, b;
    };
    const auto at = [&](int x, int y) {
        const std::uint8_t* px = &last->pixels[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4];
        return Rgb{px[2], px[1], px[0]};
    };
    const auto green = [](Rgb c) { return c.g > 150 && c.r < 120 && c.b < 170; };
    const auto blue = [](Rgb c) { return c.b > 200 && c.g > 120 && c.g < 190 && c.r < 120; };
    // Yellow over white, faint or (drawn opaque on a screen without a compositor) full.
    const auto yellow = [](Rgb c) { return c.r > 220 && c.g > 190 && c.b < 215; };
    struct Probe {
        int x, y;
        bool (*is)(Rgb);
        bool expected;
    };
    const Probe probes[] = {
        {200, 70, +green, true},    // the moved arrow's shaft
        {200, 40, +green, false},   // where it was drawn
        {200, 86, +green, false},   // beside the shaft
        {180, 100, +blue, true},    // the pen's straight part
        {260, 130, +blue, true},    // and its bend
        {180, 120, +blue, false},   // under the bend
        {220, 190, +yellow, true},  // the highlighter
        {220, 210, +yellow, false}, // beyond its half width
    };
    for (const auto& p : probes) {
        const Rgb c = at(p.x, p.y);
        EXPECT_EQ(p.is(c), p.expected) << p.x << "," << p.y << ": " << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST_F(RecordingWindowDisplayTest, ANoticeIsClickedAwayWithItsStatusLine) {
    open("{}");
    ASSERT_TRUE(show_recording_notice(*app_, *window_, {"磁盘空间不足", "Low disk space"}));
    ASSERT_TRUE(wait_for([](const auto& q) { return q.notice_bounds.has_value(); }, 3000));
    const auto bubble = *probe().notice_bounds;
    // The pointer resting on it keeps it; a click takes it away, and it does not come back.
    xdotool({"mousemove", std::to_string(bubble.x + bubble.width / 2), std::to_string(bubble.y + bubble.height / 2)});
    spin(300);
    EXPECT_TRUE(probe().notice_bounds);
    xdotool({"click", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return !q.notice_bounds && !q.status; }, 3000)) << probe().status.value_or("");
    spin(300);
    EXPECT_FALSE(probe().notice_bounds);
    // A later notice shows again in the same bubble.
    ASSERT_TRUE(show_recording_notice(*app_, *window_, {"再次", "Again"}));
    EXPECT_TRUE(wait_for([](const auto& q) { return q.notice_bounds.has_value(); }, 3000));
}

TEST_F(RecordingWindowDisplayTest, InTheRemoteCompatibleModeANoticeIsNotLeftOutOfCaptures) {
    struct Case {
        grab::RemoteDisplayState state;
        bool excluded;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        capture_state_ = c.state;
        open("{}");
        ASSERT_TRUE(show_recording_notice(*app_, *window_, {"提示", "Notice"}));
        ASSERT_TRUE(wait_for([](const auto& q) { return q.notice_bounds.has_value(); }, 3000));
        const std::string property = run_output(fmt::format("xprop -id {} {}", probe().notice_window,
                                                            platform::kCaptureExcludedProperty));
        EXPECT_EQ(property.find("not found") == std::string::npos, c.excluded) << int(c.state) << ": " << property;
        (void)app_->close_window(*window_);
        spin(300);
    }
}

}  // namespace
}  // namespace brivanta::recording_window
