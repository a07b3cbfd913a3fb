// A capture pinned with the Card finish keeps its frame: the pin stands with the frame around the
// capture's pixels, copies what the capture's own copy of the area gives, shows the desktop
// through its rounded corners and under its shadow (blended under a compositor, cut out by its
// shape without one), picks colours only on what it presents, zooms with the frame, and reopens
// in its frame.
#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/pin_handover.hpp"
#include "image/decode/entries.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_display_fixture.hpp"
#include "pin_window/pin_process.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_restore.hpp"
#include "platform/layered_window.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "selection_finish/style.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;

// The selection on the desktop: the pin's frame reaches 16 pixels (Card's shadow) around it.
const image::PixelRect kArea{100, 80, 300, 200};
const platform::PhysicalRect kFramed{84, 64, 332, 232};

// A 640 × 480 capture at the desktop's origin whose every pixel differs from its neighbours.
std::shared_ptr<image::BgraImage> capture_pixels() {
    return std::make_shared<image::BgraImage>(brivanta::testing::asymmetric_pattern(640, 480));
}

settings::SelectionFinishStyle card() {
    return selection_finish::get_selection_finish_preset(selection_finish::SelectionFinishPreset::Card);
}

// The screen's colour at a point (B, G, R); -1s when it cannot be read.
std::array<int, 3> screen_at(std::int32_t x, std::int32_t y) {
    std::array<int, 3> colour{-1, -1, -1};
    if (auto shot = platform::snapshot_screen_rect({x, y, 1, 1})) {
        const auto* p = (*shot)->row(0);
        colour = {p[0], p[1], p[2]};
    }
    return colour;
}

// Card's black shadow at `distance` pixels outside the content's rounded outline, by the finish's
// own falloff: (1 + 2t)(1 - t)^3 over its 16-pixel blur, at opacity 0.42, laid over `desktop`.
std::array<int, 3> shadow_over(double distance, const std::array<int, 3>& desktop) {
    const double t = distance / 16;
    const int alpha = static_cast<int>(std::lround(255 * 0.42 * (1 + 2 * t) * std::pow(1 - t, 3)));
    std::array<int, 3> blended{};
    for (std::size_t c = 0; c < 3; ++c) blended[c] = desktop[c] * (255 - alpha) / 255;
    return blended;
}

bool near(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > 3) return false;
    }
    return true;
}

class PinFinishFrameTest : public PinDisplayTest {
protected:
    void SetUp() override {
        PinDisplayTest::SetUp();
        auto& context = app_->global<PinContext>();
        context.workspace_root = pin::pin_workspace_root(data_.path());
        context.runtime_dir = data_.path() / "runtime";
        context.restore_closed_pins = true;
        std::filesystem::create_directories(context.runtime_dir);
        capture_ = capture_pixels();
        capture_view::CaptureViewInput input;
        input.source.canvas = {0, 0, 640, 480};
        input.source.images.push_back({capture_, {0, 0, 640, 480}});
        input.screens = {{0, 0, 640, 480}};
        input.initial_area = kArea;
        input.finish_style = card();
        input.finish_preset = 2;
        capture_view_ = std::make_unique<capture_view::CaptureView>(capture_view::new_capture_view(std::move(input)));
    }

    // The capture handed over to a pin, as the capture window does, once the pin is on screen.
    ui::WindowHandle pin_the_capture() {
        auto content = capture_view::build_capture_pin_content(*capture_view_, kArea);
        EXPECT_TRUE(content) << content.error().message().zh;
        capture_view::PinHandoffRequest handoff;
        handoff.content = std::move(*content);
        auto request = capture_pin_request(handoff, [](capture_view::PinFirstShowReport) { return true; });
        EXPECT_TRUE(request) << request.error().message().zh;
        std::optional<core::Result<ShownCapturePin>> shown;
        request->presented = [&shown](core::Result<ShownCapturePin> result) {
            shown = std::move(result);
            return true;
        };
        auto opened = open_capture_pin(*app_, {}, std::move(*request));
        EXPECT_TRUE(opened) << opened.error().message().zh;
        EXPECT_TRUE(wait_until([&] { return shown.has_value(); }));
        EXPECT_TRUE(shown && *shown);
        return shown && *shown ? (*shown)->handle : ui::WindowHandle{};
    }

    // The capture's own pixel at a desktop point.
    std::array<int, 3> captured_at(std::int32_t x, std::int32_t y) const {
        const auto* p = &capture_->pixels[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    // Waits until the pin's content is on screen, then reads the points outside its corner and in
    // its shadow band.
    struct FramePixels {
        std::array<int, 3> corner;
        std::array<int, 3> band;
    };
    FramePixels frame_pixels_once_shown() {
        EXPECT_TRUE(wait_until([&] { return screen_at(250, 180) == captured_at(250, 180); }, 5000))
            << "the pin's content is on screen";
        std::this_thread::sleep_for(100ms);
        return {screen_at(100, 80), screen_at(96, 180)};
    }

    std::optional<pin::PinRecord> stored_record() const {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(data_.path()));
        if (!workspace || workspace->pins.size() != 1) return std::nullopt;
        return workspace->pins.front();
    }

    std::shared_ptr<image::BgraImage> capture_;
    std::unique_ptr<capture_view::CaptureView> capture_view_;
};

TEST_F(PinFinishFrameTest, ThePinStandsInItsFrameAndCopiesWhatTheCaptureCopies) {
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    with_pin(pin, [&](PinView& view, ui::Window& window) {
        EXPECT_EQ(window.physical_bounds(), kFramed) << "the frame around where the selection was";
        ASSERT_TRUE(view.presentation().finish());
        EXPECT_EQ(view.current_frame()->width, kArea.width) << "the picture itself carries no frame";
    });
    auto expected = capture_view::finished_capture_output_image(*capture_view_);
    ASSERT_TRUE(expected) << expected.error().message().zh;
    ASSERT_EQ(expected->image.width, 332u);
    ASSERT_EQ(expected->image.height, 232u);

    act(pin, PinAction::of(PinCode::Copy));
    ASSERT_TRUE(wait_until([&] { return !clipboard_.pngs().empty(); }));
    auto copied = image::decode_image_bytes(clipboard_.pngs().front());
    ASSERT_TRUE(copied) << copied.error().message().zh;
    EXPECT_EQ(copied->pixels.width, 332u);
    EXPECT_EQ(copied->pixels.height, 232u);
    EXPECT_TRUE(copied->pixels.pixels == expected->image.pixels) << "byte for byte the capture's framed copy";
}

TEST_F(PinFinishFrameTest, UnderACompositorTheCornerAndTheShadowShowTheDesktop) {
    if (!std::filesystem::exists("/usr/bin/xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    auto compositor = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
    ASSERT_TRUE(compositor);
    ASSERT_TRUE(wait_until([] { return platform::compositing_manager_running().value_or(false); }, 5000));
    // The desktop as the compositor paints it.
    std::this_thread::sleep_for(200ms);
    const std::array<int, 3> desktop_corner = screen_at(100, 80);
    const std::array<int, 3> desktop_band = screen_at(96, 180);
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    const auto pixels = frame_pixels_once_shown();
    // The content's corner pixel lies 4.26 pixels outside the 12-pixel arc (hypot(11.5, 11.5) - 12);
    // the band's pixel 3.5 pixels left of the content's edge.
    EXPECT_TRUE(near(pixels.corner, shadow_over(std::hypot(11.5, 11.5) - 12, desktop_corner)))
        << pixels.corner[2] << "," << pixels.corner[1] << "," << pixels.corner[0] << " over " << desktop_corner[0];
    EXPECT_TRUE(near(pixels.band, shadow_over(3.5, desktop_band)))
        << pixels.band[2] << "," << pixels.band[1] << "," << pixels.band[0] << " over " << desktop_band[0];
    EXPECT_NE(pixels.corner, captured_at(100, 80)) << "the corner is cut out of the picture";
    (void)compositor->kill(SIGTERM);
    (void)compositor->wait(5000);
}

TEST_F(PinFinishFrameTest, WithoutACompositorTheWindowTakesTheFramesOutline) {
    ASSERT_FALSE(platform::compositing_manager_running().value_or(true));
    const std::array<int, 3> desktop_corner = screen_at(100, 80);
    const std::array<int, 3> desktop_band = screen_at(96, 180);
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    const auto pixels = frame_pixels_once_shown();
    EXPECT_EQ(pixels.corner, desktop_corner) << "outside the rounded corner the desktop shows";
    EXPECT_EQ(pixels.band, desktop_band) << "no shadow where it would show black";
    EXPECT_EQ(screen_at(101, 180), captured_at(101, 180)) << "the straight edge is the picture's";
}

TEST_F(PinFinishFrameTest, ColoursArePickedOnlyOnWhatThePinPresents) {
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    // Picking goes on only in the active pin.
    ASSERT_TRUE(wait_until([&] { return with_pin(pin, [](PinView&, ui::Window& w) { return w.is_active(); }); }));
    with_pin(pin, [&](PinView& view, ui::Window& window) {
        // Picking starts in the rgb form; a rise of Shift turns it to hex.
        toggle_pin_colour_pick(view, window);
        pin_colour_pick_modifiers(view, window, ui::Modifiers{.shift = true});
        // Window point (166, 116) is desktop (250, 180).
        const auto [b, g, r] = captured_at(250, 180);
        ASSERT_TRUE(sample_pin_colour_at(view, window, {166.5f, 116.5f}));
        EXPECT_EQ(view.mode().picking()->colour_text, fmt::format("#{:02X}{:02X}{:02X}", r, g, b));
        // The corner pixel of the content and the shadow band give nothing to pick.
        EXPECT_FALSE(sample_pin_colour_at(view, window, {16.5f, 16.5f}));
        EXPECT_FALSE(sample_pin_colour_at(view, window, {12.5f, 116.5f}));
    });
}

TEST_F(PinFinishFrameTest, ZoomingKeepsTheFrameAroundThePicture) {
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    with_pin(pin, [&](PinView& view, ui::Window& window) {
        ASSERT_TRUE(set_pin_zoom(view, window, 3.0f, {settings::PinZoomAnchor::pointer, 0, 0}, true));
    });
    ASSERT_TRUE(wait_until([&] {
        return with_pin(pin, [](PinView&, ui::Window& window) { return window.physical_bounds().width == 996; });
    }));
    with_pin(pin, [&](PinView&, ui::Window& window) {
        EXPECT_EQ(window.physical_bounds(), (platform::PhysicalRect{84, 64, 996, 696})) << "332 × 232 at 3";
    });
    // The margin is three times as wide (48 pixels): the selection's pixel (250, 180) is the
    // 3 × 3 block from (84 + 48 + 3 × 150, 64 + 48 + 3 × 100), its middle pixel exactly.
    EXPECT_TRUE(wait_until([&] { return screen_at(583, 413) == captured_at(250, 180); }, 5000));
}

// A window the framed content cannot be presented in (here wider than 16384 pixels) is refused
// with the reason and the window keeps its place and size.
TEST_F(PinFinishFrameTest, ARectangleTheFrameCannotBePresentedInIsRefused) {
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    with_pin(pin, [](PinView& view, ui::Window& window) {
        apply_pin_window_bounds(view, window, {84, 64, 16385, 232});
        EXPECT_EQ(view.status().text().zh, "贴图客户区为空或超过 16384 物理像素");
        EXPECT_FALSE(view.placement().pending());
    });
    draw_frame(*app_->window(pin));
    with_pin(pin, [](PinView&, ui::Window& window) { EXPECT_EQ(window.physical_bounds(), kFramed); });
}

TEST_F(PinFinishFrameTest, ThePinReopensInItsFrame) {
    const ui::WindowHandle pin = pin_the_capture();
    ASSERT_TRUE(app_->window(pin));
    ASSERT_TRUE(wait_until([&] {
        auto record = stored_record();
        return record && record->presentation_style && record->original_file;
    }));
    const auto record = stored_record();
    EXPECT_EQ(settings::selection_style_from_fields(*record->presentation_style), card());
    with_pin(pin, [](PinView& view, ui::Window& window) { request_pin_close(view, window); });
    ASSERT_TRUE(wait_until([&] { return !app_->window(pin); }));
    // Keeps the event loop alive once the restored pin is the only window.
    open({0, 0, 20, 20}, [](ui::Window&) { return ui::div(); });
    auto restored = restore_workspace_pin(*app_, record->id);
    ASSERT_TRUE(restored) << restored.error().message().zh;
    const ui::WindowHandle again = app_->windows().back();
    ASSERT_TRUE(wait_until([&] {
        return with_pin(again, [](PinView&, ui::Window& window) { return window.physical_bounds() == kFramed; });
    }));
    with_pin(again, [&](PinView& view, ui::Window&) {
        ASSERT_TRUE(view.presentation().finish());
        EXPECT_EQ(*view.presentation().finish(), card());
        EXPECT_EQ(view.current_frame()->width, kArea.width);
    });
}

}  // namespace
}  // namespace brivanta::pin_window
