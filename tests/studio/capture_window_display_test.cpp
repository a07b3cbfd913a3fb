#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/render_list.hpp"
#include "detection/form_peer.hpp"
#include "detection/hover_query.hpp"
#include "grab/desktop_fixture.hpp"
#include "image/decode/entries.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"
#include "studio/studio_process.hpp"
#include "support/offscreen_qt.hpp"
#include "support/pointer_watch.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_layout.hpp"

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
        const std::string id = shell("xwininfo -root -children 2>/dev/null | awk '/\"Lumetra · Qt\": \\(/ {print $1; exit}'");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

// Where the top-level window that holds `window` stands among the root's children, bottom first;
// -1 when it is gone.
std::ptrdiff_t stacking_place(const std::string& window_id) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    auto window = static_cast<xcb_window_t>(std::stoul(window_id, nullptr, 0));
    std::ptrdiff_t place = -1;
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr) break;
        if (tree->parent != tree->root) {
            window = tree->parent;
            std::free(tree);
            continue;
        }
        auto* top = xcb_query_tree_reply(c, xcb_query_tree(c, tree->root), nullptr);
        std::free(tree);
        if (top == nullptr) break;
        const xcb_window_t* children = xcb_query_tree_children(top);
        const auto count = xcb_query_tree_children_length(top);
        const auto at = std::find(children, children + count, window);
        if (at != children + count) place = at - children;
        std::free(top);
        break;
    }
    xcb_disconnect(c);
    return place;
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

std::vector<std::string> with_home(const ::brivanta::testing::TempDataDir& folder, std::vector<std::string> env) {
    env.push_back("HOME=" + (folder.path() / "home").string());
    return env;
}

// One capture over the painted desktop, with HOME (and so the quick-save folder) inside the test's
// folder.
struct CaptureRun {
    explicit CaptureRun(std::vector<std::string> env = {})
        : desktop(), studio(folder.path(), "capture", {}, with_home(folder, std::move(env))) {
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

// Without a first surface the window activates itself, passes its activation check and takes the
// drag and the key; no activation failure is recorded.
TEST(CaptureWindowDisplay, WithoutAFirstSurfaceTheWindowActivatesItself) {
    CaptureRun run({"BRIVANTA_STARTUP_SURFACE=0"});
    run.drag(130, 120, 450, 330);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 130, 120, 320, 210));
    EXPECT_FALSE(std::filesystem::exists(run.folder.path() / "diagnostics" / "capture-failures.jsonl"));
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

TEST(CaptureWindowDisplay, HeldRightMovesThePointerInGrowingSteps) {
    CaptureRun run;
    // A quick auto-repeat: 150 ms before the first repeat, then 30 a second.
    shell("xset r rate 150 30");
    shell("xdotool mousemove 300 300 mousedown 1 mousemove 350 330 mousemove 400 360");
    std::this_thread::sleep_for(200ms);
    const auto xs = ::brivanta::testing::pointer_x_changes([] { shell("xdotool keydown Right sleep 0.8 keyup Right"); });
    shell("xdotool mouseup 1");
    // The press and each auto-repeat move the pointer 1, 1, 2, 2, 3, 3, … pixels: every position
    // seen is one of 400, 401, 402, 404, 406, 409, …, and the steps were many.
    const auto reachable = ::brivanta::testing::nudge_positions_from(400);
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ(xs.front(), 400);
    for (const auto x : xs) EXPECT_TRUE(std::binary_search(reachable.begin(), reachable.end(), x)) << x;
    EXPECT_GE(xs.back(), reachable[8]) << "auto-repeat reached the window";
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // The dragged corner followed the pointer.
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 300, 300, static_cast<std::uint32_t>(xs.back() - 300), 60));
}

TEST(CaptureWindowDisplay, AltASelectsTheScreenUnderThePointer) {
    CaptureRun run;
    // Under load, keys sent in the same breath as the motion can overtake the window's handling
    // of it; a moment between them keeps this about Alt+A, not about that race.
    shell("xdotool mousemove 1500 400 sleep 0.5 key alt+a sleep 0.3 key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    EXPECT_TRUE(shows_pattern(clipboard_png(run.folder.path()), 960, 0, 960, 1080));
}

// The quick-save key writes the area by the stored save rules at once.
TEST(CaptureWindowDisplay, QuickSaveWritesTheAreaByTheSaveRules) {
    CaptureRun run;
    run.drag(40, 50, 140, 130);
    shell("xdotool key ctrl+shift+s");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto files = run.saved_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].filename().string().find("100x80"), std::string::npos) << files[0];  // the default name template
    EXPECT_TRUE(shows_pattern(decode(files[0]), 40, 50, 100, 80));
}

// The save key opens the save panel window with the name field focused; Enter there saves the
// area and ends the capture. With the start-up trace present (any value) the panel's first draw
// is one trace line, as every window's.
TEST(CaptureWindowDisplay, TheSaveKeyOpensTheSavePanelAndItsEnterSaves) {
    CaptureRun run({"BRIVANTA_STARTUP_TRACE="});
    run.drag(40, 50, 140, 130);
    shell("xdotool key ctrl+s");
    std::string panel;
    for (int i = 0; i < 500 && panel.empty(); ++i) {
        // Titled in the interface language the capture resolves from the settings and the locale.
        panel = shell("xwininfo -root -tree 2>/dev/null | awk '/\"(保存图片|Save image)\": \\(/ {print $1; exit}'");
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(panel.empty()) << run.studio.errors();
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(run.studio.output().find(R"({"phase":"startup_stage","stage":"initial_draw","duration_ms":)"), std::string::npos)
        << run.studio.output();
    // The panel shows above the capture window, which the window manager does not stack.
    EXPECT_GT(stacking_place(panel), stacking_place(run.window));
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto files = run.saved_files();
    ASSERT_EQ(files.size(), 1u);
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

// Before an area exists a click selects what the pointer hovers: a control of another program
// (read through its accessibility tree), or the whole window where no control is.
struct HoverCase {
    const char* control;  // empty: the window's title bar
};
class CaptureWindowHover : public ::testing::TestWithParam<HoverCase> {};

// The form on the display, answering on the accessibility bus, and a capture over it.
struct FormCapture {
    FormCapture() : form("Lumetra capture form") {
        EXPECT_TRUE(form.process && form.target.window != 0 && form.rects.contains("password"));
        // The form registers with the accessibility bus after it shows: wait until it answers.
        for (int i = 0; i < 40; ++i) {
            const auto answer = detection::query_control_at_point_once(
                platform::window_system(), detection::testing::kDesktop, form.target, form.centre("button"));
            if (answer && answer->layers.size() >= 2) break;
            std::this_thread::sleep_for(100ms);
        }
        run.emplace();
    }
    // Rests the pointer over `at` until the probe's answer is in.
    void hover(core::Point<std::int32_t> at) {
        for (int i = 0; i < 6; ++i) {
            shell("xdotool mousemove " + std::to_string(at.x + (i + 1) % 2) + " " + std::to_string(at.y));
            std::this_thread::sleep_for(150ms);
        }
    }

    detection::testing::Form form;
    std::optional<CaptureRun> run;
};

TEST_P(CaptureWindowHover, AClickSelectsTheHoveredControlOrWindow) {
    const std::string control = GetParam().control;
    FormCapture capture;
    const auto& form = capture.form;
    const auto want = control.empty() ? form.target.rect : form.rects.at(control);
    const core::Point<std::int32_t> at = control.empty()
                                             ? core::Point<std::int32_t>{form.target.rect.x + 40, form.target.rect.y + 6}
                                             : form.centre(control);
    capture.hover(at);
    shell("xdotool click 1");
    std::this_thread::sleep_for(200ms);
    shell("xdotool key Return");
    ASSERT_EQ(capture.run->studio.wait(10s), 0) << capture.run->studio.errors();
    const auto copied = clipboard_png(capture.run->folder.path());
    EXPECT_EQ(copied.width, static_cast<std::uint32_t>(want.width));
    EXPECT_EQ(copied.height, static_cast<std::uint32_t>(want.height));
}

INSTANTIATE_TEST_SUITE_P(ButtonEditAndWindow, CaptureWindowHover,
                         ::testing::Values(HoverCase{"button"}, HoverCase{"edit"}, HoverCase{""}));

// R over a control reads its text from the application onto the clipboard (read after the capture
// process has exited); a password field is never read.
class CaptureWindowTextKey : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CaptureWindowTextKey, RReadsTheHoveredControlsTextButNeverAPassword) {
    const auto [control, want] = GetParam();
    FormCapture capture;
    capture.hover(capture.form.centre(control));
    shell("xdotool key r");
    std::this_thread::sleep_for(1500ms);
    shell("xdotool key Escape");
    ASSERT_EQ(capture.run->studio.wait(10s), 0) << capture.run->studio.errors();
    EXPECT_EQ(shell("xclip -selection clipboard -o 2>/dev/null"), want);
}

INSTANTIATE_TEST_SUITE_P(EditAndPassword, CaptureWindowTextKey,
                         ::testing::Values(std::pair{"edit", "hello lumetra"}, std::pair{"password", ""}));

// The frozen pattern as the scene renderer's source: the two monitors as two layers.
render::SceneSource pattern_source() {
    render::SceneSource source;
    source.canvas = {0, 0, 1920, 1080};
    for (std::uint32_t left : {0u, 960u}) {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = 960;
        layer->height = 1080;
        layer->pixels = pattern_pixels(left, 0, 960, 1080);
        source.images.push_back({std::move(layer), {left, 0, 960, 1080}});
    }
    return source;
}

// `area` of the pattern with one object of `tool` drawn from `from` to `to` in the tool's default
// style, rendered straight through the scene renderer.
image::BgraImage scene_render(const image::PixelRect& area, annotation::Tool tool, annotation::Point from,
                              annotation::Point to) {
    auto editor = annotation::new_annotation_editor({0, 0, 1920, 1080}, annotation::EditorRect{
        static_cast<std::int32_t>(area.x), static_cast<std::int32_t>(area.y), area.width, area.height});
    annotation::editor_set_tool(editor, tool);
    auto object = annotation::new_annotation_object(tool, from, annotation::editor_tool_style(editor));
    annotation::annotation_push_point(object, to);
    editor.gesture = annotation::DrawGesture{std::move(object)};
    annotation::editor_commit_gesture(editor);
    const auto source = pattern_source();
    const auto scene = render::build_scene(render::new_empty_scene(), annotation::editor_render_objects(editor), source);
    auto image = render::render_region_direct(*scene, source, area);
    EXPECT_TRUE(image) << image.error().message().en;
    return image ? std::move(*image) : image::BgraImage{};
}

// The main part (left of a group's chevron) of the toolbar button holding `tool`, in desktop
// pixels, for a selection on the first monitor with the window at `scale`: the default toolbar
// under the selection, its items from the left padding on.
core::Point<std::int32_t> toolbar_tool_point(const core::RectF& selection, int scale, annotation::Tool tool) {
    ::brivanta::testing::start_offscreen_qt();  // the placement measures the property bar's labels
    const auto buttons = toolbar::toolbar_buttons_for_tools(toolbar::default_toolbar_config());
    toolbar::ToolbarPlacementInput input;
    input.screen = {0, 0, 960, 1080};
    input.buttons = buttons;
    const auto bar = toolbar::capture_toolbar_placement(input, selection, static_cast<float>(scale), {}).toolbar;
    const auto widths = toolbar::toolbar_item_widths(buttons, false);
    float x = bar.x + 9;  // the border and the row's padding
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        const float width = widths[k + 2];  // after the grip and the Edit tool
        if (toolbar::slot_contains_tool(buttons[k], tool)) {
            const auto left = x + std::accumulate(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(k + 2), 0.0f) +
                              2 * static_cast<float>(k + 2);
            const float centre = left + width / 2 - (buttons[k].is_group ? 7.0f : 0.0f);
            return {static_cast<std::int32_t>(std::lround(centre * static_cast<float>(scale))),
                    static_cast<std::int32_t>(std::lround((bar.y + 24) * static_cast<float>(scale)))};
        }
    }
    ADD_FAILURE() << "no toolbar button for the tool";
    return {};
}

// A click on the bars after the frame that shows them. The pointer then rests off the bars until a
// flyout its hover opened (it opens after 60 ms over a group, and a click takes longer on a busy
// machine) has closed again: at 2× a flyout hangs over the selection.
void click_at(core::Point<std::int32_t> point) {
    shell("xdotool sleep 0.3 mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) +
          " click 1 mousemove 900 1000 sleep 0.4");
}

// The same drawing with the window at one and at two device pixels per logical pixel: the copy is
// the scene renderer's image of the area in desktop pixels either way. Odd coordinates fall
// between two logical pixels at 2×.
class CaptureWindowScales : public ::testing::TestWithParam<int> {};

TEST_P(CaptureWindowScales, ARectangleAndAnArrowAreDrawnUndoneAndRedone) {
    const int s = GetParam();
    CaptureRun run({"QT_SCALE_FACTOR=" + std::to_string(s)});
    run.drag(201, 199, 601, 499);
    const core::RectF selection{201, 199, 400, 300};
    click_at(toolbar_tool_point(selection, s, annotation::Tool::Rectangle));
    run.drag(251, 249, 351, 353);
    click_at(toolbar_tool_point(selection, s, annotation::Tool::Arrow));
    run.drag(400, 420, 560, 460);
    // Both undone, then the rectangle redone: the arrow stays undone.
    shell("xdotool key ctrl+z key ctrl+z key ctrl+y");
    std::this_thread::sleep_for(200ms);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto copied = clipboard_png(run.folder.path());
    const auto want = scene_render({201, 199, 400, 300}, annotation::Tool::Rectangle, {251, 249}, {351, 353});
    ASSERT_EQ(copied.width, want.width);
    ASSERT_EQ(copied.height, want.height);
    EXPECT_TRUE(copied.pixels == want.pixels) << "the copy is the scene renderer's image of the area";
    EXPECT_FALSE(shows_pattern(copied, 201, 199, 400, 300)) << "the rectangle is drawn";
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, CaptureWindowScales, ::testing::Values(1, 2));

// The editor's gestures in the window: a rectangle drawn with the toolbar is clicked with the Edit
// tool (V), dragged by its body, resized by its bottom-right corner, and deleted; Ctrl+Z brings it
// back where the gestures put it. No two presses land close together: a double click would
// confirm the capture.
class CaptureWindowEditing : public ::testing::TestWithParam<bool> {};

TEST_P(CaptureWindowEditing, ARectangleIsSelectedMovedResizedDeletedAndRestored) {
    const bool undo = GetParam();
    CaptureRun run;
    run.drag(201, 199, 601, 499);
    // The toolbar's shape group under the selection: the rectangle.
    click_at(toolbar_tool_point({201, 199, 400, 300}, 1, annotation::Tool::Rectangle));
    run.drag(251, 249, 351, 353);
    shell("xdotool key v sleep 0.2 mousemove 300 300 click 1");
    run.drag(310, 305, 350, 325);  // moved by (40, 20): its corner is at (391, 373)
    run.drag(393, 374, 451, 413);  // the corner, gripped 2 pixels off
    shell(std::string("xdotool key Delete") + (undo ? " key ctrl+z" : ""));
    std::this_thread::sleep_for(200ms);
    shell("xdotool key Return");
    ASSERT_EQ(run.studio.wait(10s), 0) << run.studio.errors();
    const auto copied = clipboard_png(run.folder.path());
    if (!undo) {
        EXPECT_TRUE(shows_pattern(copied, 201, 199, 400, 300)) << "deleted";
        return;
    }
    const auto want = scene_render({201, 199, 400, 300}, annotation::Tool::Rectangle, {291, 269}, {451, 413});
    ASSERT_EQ(copied.width, want.width);
    ASSERT_EQ(copied.height, want.height);
    EXPECT_TRUE(copied.pixels == want.pixels) << "the rectangle stands where the gestures put it";
}

INSTANTIATE_TEST_SUITE_P(DeletedAndRestored, CaptureWindowEditing, ::testing::Values(false, true));

}  // namespace
}  // namespace brivanta::studio
