#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "capture_window/long_clip_editor_window.hpp"
#include "image/image_file_loading.hpp"
#include "long_capture/editor/long_editor_view.hpp"
#include "long_capture/editor/long_editor_window.hpp"
#include "long_capture/long_capture_outputs.hpp"
#include "long_capture/long_capture_window.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"
#include "ui/display_fixture.hpp"
#include "support/temp_data_dir.hpp"
#include "long_capture/long_area_handles.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::long_capture {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 30;
constexpr int kLines = 300;  // 10 screens of numbered lines

// An xterm showing 300 numbered lines of words that differ from line to line, as a page of text
// does, its view moved back to line 1; the capture area is its text area (inside xterm's 2-pixel
// inner border), exactly 30 text rows.
class LongCaptureDisplayTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        auto spawned = platform::Process::spawn(
            {"/usr/bin/xterm",
             {"-title", "Lumetra long capture page", "-geometry", "60x30+80+60", "-sl", "2000", "-e", "sh", "-c",
              "awk 'BEGIN { for (i = 1; i <= 300; i++) { s = i \":\"; for (j = 0; j < 7; j++) "
              "s = s \" \" substr(\"abcdefghijklmnopqrstuvwxyz\", (i * 7 + j * 3) % 26 + 1, (i + j) % 5 + 2); "
              "print s } }'; exec sleep 1000"},
             {}});
        ASSERT_TRUE(spawned);
        xterm_.emplace(std::move(*spawned));
        ASSERT_TRUE(wait_until([&] {
            if (auto windows = platform::window_system().top_level_windows())
                for (const auto& w : *windows)
                    if (w.title == "Lumetra long capture page" && w.visible) found_ = w;
            return found_.has_value();
        }));
        const platform::PhysicalRect r = found_->rect;
        line_height_ = (r.height - 4) / kRows;
        area_ = {r.x + 2, r.y + 2, static_cast<std::uint32_t>(r.width - 4), static_cast<std::uint32_t>(line_height_ * kRows)};
        // Back to the first line: wheel-up notches over the text.
        ui::testing::xdotool({"mousemove", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)});
        ui::testing::xdotool({"click", "--repeat", "200", "--delay", "2", "4"});
        spin(300);
        first_screen_ = grab(area_);
        keeper_ = &open({0, 0, 20, 20}, [](ui::Window&) { return ui::div(); });
    }
    void TearDown() override {
        if (xterm_) {
            (void)xterm_->kill(SIGKILL);
            (void)xterm_->wait(5000);
        }
        UiDisplayTest::TearDown();
    }

    static image::BgraImage grab(const core::DesktopRect& area) {
        image::BgraImage out;
        auto shot = platform::snapshot_screen_rect(
            {area.x, area.y, static_cast<std::int32_t>(area.width), static_cast<std::int32_t>(area.height)});
        EXPECT_TRUE(shot);
        if (!shot) return out;
        out.width = area.width;
        out.height = area.height;
        out.pixels.resize(static_cast<std::size_t>(area.width) * area.height * 4);
        for (std::uint32_t y = 0; y < area.height; ++y) {
            std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * area.width * 4, (*shot)->row(y), area.width * 4);
            for (std::uint32_t x = 0; x < area.width; ++x) out.pixels[(static_cast<std::size_t>(y) * area.width + x) * 4 + 3] = 255;
        }
        return out;
    }

    // Rows [top, top + rows) of `image` equal `part` byte for byte.
    static bool rows_equal(const image::BgraImage& image, std::uint32_t top, const image::BgraImage& part) {
        if (image.width != part.width || top + part.height > image.height) return false;
        return std::memcmp(image.pixels.data() + static_cast<std::size_t>(top) * image.width * 4, part.pixels.data(),
                           part.pixels.size()) == 0;
    }

    // The panel over the area, once it has presented its first frame: the window dispatches keys
    // against the frame it last presented, so a key sent before that one is lost (under load the
    // first image can be in well before the panel is on screen).
    core::Result<ui::WindowHandle> open_panel(const LongCaptureOutputs& outputs, bool auto_scroll) {
        BRIVANTA_TRY(ui::WindowHandle panel, open_long_capture(*app_, {area_, {33ms, {}}, outputs, auto_scroll}));
        EXPECT_TRUE(wait_until([&] {
            ui::Window* w = app_->window(panel);
            return w && w->present_serial() > 0;
        }));
        return panel;
    }

    // Runs the capture until auto-scroll (or the scripted scrolling) reaches the page's end, then
    // finishes with Enter and answers the copied image.
    image::BgraImage capture(bool auto_scroll, const std::function<void()>& scroll) {
        std::optional<image::BgraImage> copied;
        LongCaptureOutputs outputs;
        outputs.copy = [&](const image::BgraImage& image) {
            copied = image;
            return core::ok();
        };
        auto panel = open_panel(outputs, auto_scroll);
        EXPECT_TRUE(panel) << (panel ? "" : panel.error().message().en);
        if (!panel) return {};
        // Scrolling starts once the first frame is in.
        EXPECT_TRUE(wait_until([&] {
            const auto s = long_capture_snapshot(*app_, *panel);
            return s && s->height > 0;
        }));
        if (scroll) scroll();
        // The end of the page: the image reached all 301 rows of the buffer (300 numbered lines and
        // the cursor's line) and auto-scroll, when on, stopped for want of motion.
        const auto expected = static_cast<std::uint32_t>((kLines + 1) * line_height_);
        EXPECT_TRUE(wait_until(
            [&] {
                const auto s = long_capture_snapshot(*app_, *panel);
                return s && s->height >= expected && (!auto_scroll || s->auto_scroll.phase == long_clip::AutoScrollPhase::NoMotion);
            },
            120'000))
            << [&] {
                   const auto s = long_capture_snapshot(*app_, *panel);
                   return s ? s->status.en + " | " + s->auto_scroll.status.en + " | " + (s->note ? s->note->en : "") +
                                  " | height " + std::to_string(s->height)
                            : std::string("no panel");
               }();
        final_screen_ = grab(area_);
        ui::Window* w = app_->window(*panel);
        EXPECT_TRUE(w);
        if (w) w->dispatch_input(ui::KeyDownEvent{"enter", "", {}, false});
        EXPECT_TRUE(wait_until([&] { return copied.has_value(); }));
        return copied.value_or(image::BgraImage{});
    }

    void expect_whole_page(const image::BgraImage& image) {
        // Every line once: exactly 301 rows of text lines, the first screen on top and the last
        // screen at the bottom, pixel for pixel as xterm shows them.
        ASSERT_EQ(image.width, area_.width);
        EXPECT_EQ(image.height, static_cast<std::uint32_t>((kLines + 1) * line_height_));
        EXPECT_TRUE(rows_equal(image, 0, first_screen_));
        ASSERT_GE(image.height, final_screen_.height);
        EXPECT_TRUE(rows_equal(image, image.height - final_screen_.height, final_screen_));
    }

    // A left-button drag with real pointer input through a middle point, screen coordinates.
    void pointer_drag(const std::pair<std::string, std::string>& from, const std::pair<std::string, std::string>& middle,
                      const std::pair<std::string, std::string>& to) {
        ui::testing::xdotool({"mousemove", from.first, from.second});
        spin(100);
        ui::testing::xdotool({"mousedown", "1"});
        spin(100);
        ui::testing::xdotool({"mousemove", middle.first, middle.second});
        spin(100);
        ui::testing::xdotool({"mousemove", to.first, to.second});
        spin(100);
        ui::testing::xdotool({"mouseup", "1"});
        spin(200);
    }

    // The one PNG a quick save left in `folder`, decoded.
    static image::BgraImage only_saved_png(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> saved;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) saved.push_back(entry.path());
        EXPECT_EQ(saved.size(), 1u);
        if (saved.size() != 1) return {};
        EXPECT_EQ(saved[0].extension(), ".png");
        auto loaded = image::load_image_file(saved[0]);
        EXPECT_TRUE(loaded) << loaded.error().message().en;
        return loaded ? std::move(*loaded) : image::BgraImage{};
    }

    // Opens the capture and scrolls the terminal twelve notches (60 lines, five a notch): two more
    // screens; answers the panel once the image holds them.
    std::optional<ui::WindowHandle> capture_two_more_screens(const LongCaptureOutputs& outputs) {
        auto panel = open_panel(outputs, false);
        EXPECT_TRUE(panel) << (panel ? "" : panel.error().message().en);
        if (!panel) return std::nullopt;
        EXPECT_TRUE(wait_until([&] {
            const auto s = long_capture_snapshot(*app_, *panel);
            return s && s->height > 0;
        }));
        const platform::PhysicalRect r = found_->rect;
        ui::testing::xdotool({"mousemove", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)});
        for (int i = 0; i < 12; ++i) {
            ui::testing::xdotool({"click", "5"});
            spin(60);
        }
        const auto expected = static_cast<std::uint32_t>((kRows + 60) * line_height_);
        EXPECT_TRUE(wait_until([&] {
            const auto s = long_capture_snapshot(*app_, *panel);
            return s && s->height >= expected;
        }, 30'000));
        spin(300);
        return *panel;
    }

    // `key` in the panel opens an editor over the image so far; Escape there must bring the panel
    // back with the capture still running: further scrolling lengthens the image.
    void expect_escape_goes_back_to_capturing(const LongCaptureOutputs& outputs, const char* key) {
        auto panel = open_panel(outputs, false);
        ASSERT_TRUE(panel) << panel.error().message().en;
        ASSERT_TRUE(wait_until([&] {
            const auto s = long_capture_snapshot(*app_, *panel);
            return s && s->height > 0;
        }));
        app_->window(*panel)->dispatch_input(ui::KeyDownEvent{key, "", {}, false});
        std::optional<ui::WindowHandle> editor;
        ASSERT_TRUE(wait_until([&] { return (editor = long_capture_editor(*app_, *panel)).has_value(); }));
        EXPECT_FALSE(app_->window(*panel)->is_visible());
        draw_frame(*app_->window(*editor));
        // The frame round the area and its handles step aside with the panel, and come back.
        const core::DesktopRect frame_pixel{area_.x + 10, area_.y - 2, 1, 1};
        const auto frame_shown = [&] {
            const auto edge = grab(frame_pixel);
            return std::array{edge.pixels[0], edge.pixels[1], edge.pixels[2]} == std::array<std::uint8_t, 3>{0xF2, 0x8C, 0x1E};
        };
        spin(300);
        EXPECT_FALSE(frame_shown());
        app_->window(*editor)->dispatch_input(ui::KeyDownEvent{"escape", "", {}, false});
        ASSERT_TRUE(wait_until([&] { return !long_capture_editor(*app_, *panel); }));
        ASSERT_TRUE(wait_until([&] { return app_->window(*panel)->is_visible(); }));
        EXPECT_TRUE(wait_until(frame_shown));
        const auto before = long_capture_snapshot(*app_, *panel)->height;
        const platform::PhysicalRect r = found_->rect;
        ui::testing::xdotool({"mousemove", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)});
        for (int i = 0; i < 4; ++i) {
            ui::testing::xdotool({"click", "5"});
            spin(60);
        }
        EXPECT_TRUE(wait_until([&] { return long_capture_snapshot(*app_, *panel)->height > before; }, 20'000));
    }

    std::optional<platform::Process> xterm_;
    std::optional<platform::TopLevelWindow> found_;
    ui::Window* keeper_ = nullptr;
    int line_height_ = 0;
    core::DesktopRect area_;
    image::BgraImage first_screen_;
    image::BgraImage final_screen_;
};

TEST_F(LongCaptureDisplayTest, AutoScrollGathersEveryLineOfTheTerminal) {
    expect_whole_page(capture(true, {}));
}

TEST_F(LongCaptureDisplayTest, ScriptedWheelScrollingGathersEveryLine) {
    const auto image = capture(false, [&] {
        const platform::PhysicalRect r = found_->rect;
        ui::testing::xdotool({"mousemove", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)});
        for (int i = 0; i < 150; ++i) {
            ui::testing::xdotool({"click", "5"});
            spin(60);
        }
    });
    expect_whole_page(image);
}

// Two screens in, E opens the editor over the image so far; the top is trimmed with its edge
// handle, a band dragged and removed, and Ctrl+S quick-saves a PNG of exactly the rows left,
// checked against the screens grabbed from the terminal itself.
TEST_F(LongCaptureDisplayTest, EditorTrimsCutsAndSavesExactlyTheChosenRows) {
    const testing::TempDataDir data;
    const settings::SettingsPlaces places{data.path(), data.path() / "shots"};
    LongCaptureOutputs outputs = long_capture_outputs(places, nullptr);
    const auto panel = capture_two_more_screens(outputs);
    ASSERT_TRUE(panel);
    const auto expected = static_cast<std::uint32_t>((kRows + 60) * line_height_);
    final_screen_ = grab(area_);
    const auto height = long_capture_snapshot(*app_, *panel)->height;
    ASSERT_EQ(height, expected);

    app_->window(*panel)->dispatch_input(ui::KeyDownEvent{"e", "", {}, false});
    std::optional<ui::WindowHandle> editor;
    ASSERT_TRUE(wait_until([&] { return (editor = long_capture_editor(*app_, *panel)).has_value(); }));
    ui::Window* w = app_->window(*editor);
    ASSERT_TRUE(w);
    draw_frame(*w);
    EXPECT_FALSE(app_->window(*panel)->is_visible());
    // Where the editor shows the image: the same layout the editor computes for its size.
    const float scale = w->scale_factor();
    LongEditor model{long_clip::LongDocument{{}, {}, area_.width, height, false}};
    model.lay_out(w->viewport_size().width * scale, w->viewport_size().height * scale, scale);
    const float zoom = model.viewport().zoom();
    ASSERT_FLOAT_EQ(zoom, 1);
    const platform::PhysicalRect at = w->physical_bounds();
    const auto screen = [&](float x, float image_y) {
        return std::pair{std::to_string(at.x + static_cast<int>(model.viewport().origin_x() + x)),
                         std::to_string(at.y + static_cast<int>(std::lround(model.viewport().origin_y() + image_y)))};
    };
    const auto drag = [&](float x, float from, float to) { pointer_drag(screen(x, from), screen(x, (from + to) / 2), screen(x, to)); };
    const auto lines = [&](int n) { return static_cast<float>(n * line_height_); };
    // The top edge dragged down three text lines, then lines 5 … 9 of what is left selected.
    drag(static_cast<float>(area_.width) / 2, 0, lines(3));
    drag(static_cast<float>(area_.width) / 3, lines(5), lines(10));
    if (const char* shot = std::getenv("LUMETRA_LONG_EDITOR_SHOT")) {
        // For looking at the editor by eye, the band still selected.
        draw_frame(*w);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }
    w->dispatch_input(ui::KeyDownEvent{"delete", "", {}, false});
    w->dispatch_input(ui::KeyDownEvent{"s", "", {true, false, false, false, false}, false});
    EXPECT_TRUE(wait_until([&] { return !app_->window(*panel); }));
    // Screen rows 3 … 7 of the first screen, then 13 … 29, and the last screen at the bottom.
    const image::BgraImage out = only_saved_png(places.default_quick_directory);
    const auto rows_of = [&](const image::BgraImage& from, int first_line, int end_line) {
        image::BgraImage part;
        part.width = from.width;
        part.height = static_cast<std::uint32_t>((end_line - first_line) * line_height_);
        const auto begin = from.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{from.width} * 4 * static_cast<std::size_t>(first_line * line_height_));
        part.pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(std::size_t{part.width} * part.height * 4));
        return part;
    };
    ASSERT_EQ(out.width, area_.width);
    ASSERT_EQ(out.height, height - static_cast<std::uint32_t>(8 * line_height_));
    EXPECT_TRUE(rows_equal(out, 0, rows_of(first_screen_, 3, 8)));
    EXPECT_TRUE(rows_equal(out, static_cast<std::uint32_t>(5 * line_height_), rows_of(first_screen_, 13, kRows)));
    EXPECT_TRUE(rows_equal(out, out.height - final_screen_.height, final_screen_));
}

// An output that fails leaves the capture running: the panel comes back with the failure.
TEST_F(LongCaptureDisplayTest, AFailedOutputReturnsToCapturing) {
    int attempts = 0;
    LongCaptureOutputs outputs;
    outputs.copy = [&](const image::BgraImage&) -> core::Result<void> {
        ++attempts;
        return core::Error::unavailable({"剪贴板忙", "The clipboard is busy"});
    };
    auto panel = open_panel(outputs, false);
    ASSERT_TRUE(panel) << panel.error().message().en;
    ASSERT_TRUE(wait_until([&] {
        const auto s = long_capture_snapshot(*app_, *panel);
        return s && s->height > 0;
    }));
    app_->window(*panel)->dispatch_input(ui::KeyDownEvent{"enter", "", {}, false});
    ASSERT_TRUE(wait_until([&] { return attempts == 1; }));
    spin(200);
    ui::Window* w = app_->window(*panel);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->is_visible());
    EXPECT_TRUE(long_capture_snapshot(*app_, *panel));
    // And a second try goes out again.
    w->dispatch_input(ui::KeyDownEvent{"enter", "", {}, false});
    EXPECT_TRUE(wait_until([&] { return attempts == 2; }));
}

// Annotate in the long-image editor, clicked with the real pointer, hands the whole long image
// to the image editor and ends the capture.
TEST_F(LongCaptureDisplayTest, AnnotateHandsTheLongImageToTheImageEditor) {
    std::optional<image::BgraImage> annotated;
    LongCaptureOutputs outputs;
    outputs.annotate = [&](ui::App&, image::BgraImage image) -> core::Result<void> {
        annotated = std::move(image);
        return core::ok();
    };
    const auto panel = capture_two_more_screens(outputs);
    ASSERT_TRUE(panel);
    final_screen_ = grab(area_);
    const auto height = long_capture_snapshot(*app_, *panel)->height;
    app_->window(*panel)->dispatch_input(ui::KeyDownEvent{"e", "", {}, false});
    std::optional<ui::WindowHandle> editor;
    ASSERT_TRUE(wait_until([&] { return (editor = long_capture_editor(*app_, *panel)).has_value(); }));
    ui::Window* w = app_->window(*editor);
    ASSERT_TRUE(w);
    draw_frame(*w);
    const auto controls = long_editor_controls(*app_, *editor);
    ASSERT_TRUE(controls);
    const auto button = controls->find("long-edit-annotate");
    ASSERT_NE(button, controls->end());
    const platform::PhysicalRect at = w->physical_bounds();
    const float scale = w->scale_factor();
    ui::testing::xdotool({"mousemove", std::to_string(at.x + static_cast<int>(std::lround(button->second.x * scale))),
                          std::to_string(at.y + static_cast<int>(std::lround(button->second.y * scale)))});
    spin(100);
    ui::testing::xdotool({"click", "1"});
    ASSERT_TRUE(wait_until([&] { return annotated.has_value(); }));
    EXPECT_TRUE(wait_until([&] { return !app_->window(*panel); }));
    ASSERT_EQ(annotated->width, area_.width);
    ASSERT_EQ(annotated->height, height);
    EXPECT_TRUE(rows_equal(*annotated, 0, first_screen_));
    EXPECT_TRUE(rows_equal(*annotated, annotated->height - final_screen_.height, final_screen_));
}

// Escape in the editor goes back to capturing: the panel returns and further scrolling still
// lengthens the image.
TEST_F(LongCaptureDisplayTest, TheEditorGoesBackToCapturing) {
    expect_escape_goes_back_to_capturing({}, "e");
}

}  // namespace
}  // namespace brivanta::long_capture

namespace brivanta::long_capture {
namespace {

// Two screens in, X opens the clip editor of the capture window over the whole image; a band of
// five text lines is dragged with real pointer input and deleted, and Ctrl+S quick-saves a PNG
// of exactly the rows left: the image handed over without the band, and its top the terminal's
// first screen.
TEST_F(LongCaptureDisplayTest, ClipEditorDeletesABandAndSavesOnlyTheKeptRows) {
    const testing::TempDataDir data;
    const settings::SettingsPlaces places{data.path(), data.path() / "shots"};
    LongCaptureOutputs outputs = long_capture_outputs(places, nullptr);
    std::optional<image::BgraImage> handed;
    std::optional<ui::WindowHandle> editor;
    outputs.clip_editor = [&, save = outputs.save](ui::App& app, image::BgraImage image, bool horizontal,
                                                   std::function<void(bool)> finished) -> core::Result<ui::WindowHandle> {
        handed = image;
        capture_window::LongClipEditorOutputs clip;
        clip.save = save;
        clip.finished = std::move(finished);
        BRIVANTA_TRY(editor, capture_window::open_long_clip_editor(app, std::move(image), horizontal, clip, toolbar::default_toolbar_config()));
        return *editor;
    };
    const auto panel = capture_two_more_screens(outputs);
    ASSERT_TRUE(panel);
    const auto expected = static_cast<std::uint32_t>((kRows + 60) * line_height_);
    app_->window(*panel)->dispatch_input(ui::KeyDownEvent{"x", "", {}, false});
    ASSERT_TRUE(wait_until([&] { return editor.has_value() && app_->window(*editor); }));
    EXPECT_EQ(long_capture_editor(*app_, *panel), editor);
    EXPECT_FALSE(app_->window(*panel)->is_visible());  // the capture waits, paused, behind the editor
    ui::Window* w = app_->window(*editor);
    draw_frame(*w);
    ASSERT_TRUE(handed);
    ASSERT_EQ(handed->height, expected);
    const auto probe = capture_window::long_clip_editor_probe(*app_, *editor);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->clip.cuts.empty());
    const platform::PhysicalRect at = w->physical_bounds();
    const auto screen = [&](float image_y) {
        return std::pair{std::to_string(at.x + static_cast<int>(probe->viewport.offset_x + static_cast<float>(area_.width) / 3 * probe->viewport.zoom)),
                         std::to_string(at.y + static_cast<int>(std::lround(probe->viewport.offset_y + image_y * probe->viewport.zoom)))};
    };
    const auto lines = [&](int n) { return static_cast<float>(n * line_height_); };
    pointer_drag(screen(lines(5)), screen(lines(7)), screen(lines(10)));
    w->dispatch_input(ui::KeyDownEvent{"delete", "", {}, false});
    if (const char* shot = std::getenv("LUMETRA_CLIP_EDITOR_SHOT")) {
        // For looking at the editor by eye: the seam where the band was, its tag hovered.
        const auto seam = screen(lines(5));
        ui::testing::xdotool({"mousemove", std::to_string(at.x + static_cast<int>(probe->viewport.offset_x) - 24), seam.second});
        spin(300);
        draw_frame(*w);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }
    const auto cut = capture_window::long_clip_editor_probe(*app_, *editor);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->clip.cuts.size(), 1u);
    const auto [start, end] = cut->clip.cuts[0];
    // The band's edges are where the pointer was, or the middle of a blank gap within 8 px.
    EXPECT_NEAR(start, lines(5), 8.5 / probe->viewport.zoom);
    EXPECT_NEAR(end, lines(10), 8.5 / probe->viewport.zoom);
    w->dispatch_input(ui::KeyDownEvent{"s", "", {true, false, false, false, false}, false});
    EXPECT_TRUE(wait_until([&] { return !app_->window(*editor); }));
    EXPECT_TRUE(wait_until([&] { return !app_->window(*panel); }));  // the hand-over ended the capture
    const image::BgraImage out = only_saved_png(places.default_quick_directory);
    ASSERT_EQ(out.width, handed->width);
    ASSERT_EQ(out.height, handed->height - (end - start));
    const std::size_t row = std::size_t{out.width} * 4;
    EXPECT_EQ(std::memcmp(out.pixels.data(), handed->pixels.data(), row * start), 0);
    EXPECT_EQ(std::memcmp(out.pixels.data() + row * start, handed->pixels.data() + row * end, row * (handed->height - end)), 0);
    image::BgraImage top = first_screen_;
    top.height = start;
    top.pixels.resize(row * start);
    EXPECT_TRUE(rows_equal(out, 0, top));
}

// Escape in the clip editor goes back to capturing: the panel returns and further scrolling
// still lengthens the image.
TEST_F(LongCaptureDisplayTest, LeavingTheClipEditorGoesBackToCapturing) {
    LongCaptureOutputs outputs;
    outputs.clip_editor = [](ui::App& app, image::BgraImage image, bool horizontal, std::function<void(bool)> finished) {
        capture_window::LongClipEditorOutputs clip;
        clip.finished = std::move(finished);
        return capture_window::open_long_clip_editor(app, std::move(image), horizontal, clip, toolbar::default_toolbar_config());
    };
    expect_escape_goes_back_to_capturing(outputs, "x");
}

}  // namespace
}  // namespace brivanta::long_capture

namespace brivanta::long_capture {
namespace {

// A paused capture of the terminal whose area a real pointer drag then changes; Enter copies.
class LongAreaDragDisplayTest : public LongCaptureDisplayTest {
protected:
    void SetUp() override {
        LongCaptureDisplayTest::SetUp();
        LongCaptureOutputs outputs;
        outputs.copy = [this](const image::BgraImage& image) {
            copied_ = image;
            return core::ok();
        };
        auto panel = open_panel(outputs, false);
        ASSERT_TRUE(panel) << panel.error().message().en;
        panel_ = *panel;
        ASSERT_TRUE(wait_until([&] { return long_capture_snapshot(*app_, panel_)->height > 0; }));
        app_->window(panel_)->dispatch_input(ui::KeyDownEvent{"space", " ", {}, false});
        ASSERT_TRUE(wait_until([&] { return long_capture_snapshot(*app_, panel_)->phase == long_clip::LongPhase::Paused; }));
        spin(300);
    }

    void drag(int x, int y, int dx, int dy) {
        ui::testing::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        spin(100);
        ui::testing::xdotool({"mousedown", "1"});
        spin(100);
        ui::testing::xdotool({"mousemove", std::to_string(x + dx / 2), std::to_string(y + dy / 2)});
        spin(100);
        ui::testing::xdotool({"mousemove", std::to_string(x + dx), std::to_string(y + dy)});
        spin(100);
        ui::testing::xdotool({"mouseup", "1"});
    }

    // The session confirmed `area`, and Enter copies exactly what the screen shows there.
    void expect_area_copied(const core::DesktopRect& area) {
        ASSERT_TRUE(wait_until([&] {
            const auto s = long_capture_snapshot(*app_, panel_);
            return s && s->region == area && !s->pending_region;
        })) << long_capture_snapshot(*app_, panel_)->status.en;
        spin(300);
        // The frame stands just above the area.
        const auto edge = grab({area.x + 10, area.y - 2, 1, 1});
        EXPECT_EQ((std::array{edge.pixels[0], edge.pixels[1], edge.pixels[2]}), (std::array<std::uint8_t, 3>{0xF2, 0x8C, 0x1E}));
        const auto expected = grab(area);
        ui::Window* w = app_->window(panel_);
        ASSERT_TRUE(w);
        w->dispatch_input(ui::KeyDownEvent{"enter", "", {}, false});
        ASSERT_TRUE(wait_until([&] { return copied_.has_value(); }));
        EXPECT_EQ(copied_->width, area.width);
        EXPECT_EQ(copied_->pixels, expected.pixels);
    }

    ui::WindowHandle panel_;
    std::optional<image::BgraImage> copied_;
};

// The panel's move surface dragged three text lines down: the session checks the new area with
// its first frame, and the frame and the panel follow it.
TEST_F(LongAreaDragDisplayTest, TheMoveSurfaceMovesTheArea) {
    // The move surface is the panel's first block in the button colour.
    const platform::PhysicalRect p = app_->window(panel_)->physical_bounds();
    const auto shot = grab({p.x, p.y, static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height)});
    std::optional<int> top;
    for (int y = 0; y < p.height && !top; ++y) {
        const std::uint8_t* px = &shot.pixels[(static_cast<std::size_t>(y) * shot.width + 14) * 4];
        if (px[0] == 0x38 && px[1] == 0x30 && px[2] == 0x2A) top = y;
    }
    ASSERT_TRUE(top) << "no move surface in the panel";
    const int shift = 3 * line_height_;
    drag(p.x + 60, p.y + *top + 8, 0, shift);
    expect_area_copied({area_.x, area_.y + shift, area_.width, area_.height});
}

// The bottom-right handle dragged up and to the left: the area shrinks with its top-left corner
// kept, and a new image starts there.
TEST_F(LongAreaDragDisplayTest, AHandleResizesTheArea) {
    const auto handle = area_handle_rect(area_, long_clip::AreaHandle::BottomRight);
    const int dx = -50, dy = -2 * line_height_;
    drag(handle.x + handle.width / 2, handle.y + handle.height / 2, dx, dy);
    expect_area_copied({area_.x, area_.y, static_cast<std::uint32_t>(static_cast<int>(area_.width) + dx),
                        static_cast<std::uint32_t>(static_cast<int>(area_.height) + dy)});
}

}  // namespace
}  // namespace brivanta::long_capture
