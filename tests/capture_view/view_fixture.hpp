/*
 * Builds capture views from generated pixels and answers their window requests in memory, so tests
 * need no real desktop. Both painting and checking use pattern_channel: pattern_screen fills the
 * screens with it, and shows_pattern compares an output with it by canvas position. The richer
 * views start from pattern_view, which is already activated. RecordingHost keeps requests in
 * public fields and takes its answers from others that a test may set first, while present moves
 * the view and host on by one frame.
 */
#pragma once

// A capture view over two small frozen screens side by side (60 × 40 and 40 × 40, the second
// starting at x 60) whose pixels are an asymmetric pattern, and a host that records what the view
// asks of its window.
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/object.hpp"
#include "annotation/tool_styles.hpp"
#include "capture/session_lock.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/live_pin_handover.hpp"
#include "capture_view/pin_handover.hpp"
#include "capture_view/presented_rect.hpp"
#include "capture_view/remembered_rect.hpp"
#include "settings/preferences.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture_view::testing {

// Channel 0 follows x, channel 1 follows y and channel 2 mixes both, so a shifted, mirrored or
// transposed image does not match. Canvas pixel (2, 1) gives 7, 7 and 25.
inline std::uint8_t pattern_channel(std::uint32_t x, std::uint32_t y, int channel) {
    switch (channel) {
    // The cast wraps at 256: x 85 gives 0 and x 99 gives 42. As 3 and 256 share no factor, the 100
    // columns of the canvas still have different values.
    case 0: return static_cast<std::uint8_t>(x * 3 + 1);
    case 1: return static_cast<std::uint8_t>(y * 5 + 2);
    default: return static_cast<std::uint8_t>((x * 7 + y * 11) % 251);
    }
}

// `left` is the canvas x of the screen's first column, which lets the pattern run on across the
// seam: column 0 of the second screen holds the values of x 60. There is no such offset for y, so
// a screen has to start at canvas y 0.
inline std::shared_ptr<const image::BgraImage> pattern_screen(std::uint32_t left, std::uint32_t width, std::uint32_t height) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    // Widening the first factor makes the whole product std::size_t instead of 32 bits.
    image->pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &image->pixels[(std::size_t{y} * width + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = pattern_channel(left + x, y, c);
            // Opaque everywhere; shows_pattern compares the three colour channels and leaves alpha
            // out.
            p[3] = 255;
        }
    }
    return image;
}

// A screen of one colour, as B, G, R, A bytes.
inline std::shared_ptr<image::BgraImage> solid_screen(std::uint32_t width, std::uint32_t height,
                                                      const std::array<std::uint8_t, 4>& bgra) {
    // Returned as non-const, unlike pattern_screen's image, so a test can still paint on it.
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    image->pixels.resize(std::size_t{width} * height * 4);
    // The buffer length is a multiple of four, so each copy fills one whole pixel and the last
    // ends exactly at the end.
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) std::copy(bgra.begin(), bgra.end(), image->pixels.begin() + static_cast<std::ptrdiff_t>(i));
    return image;
}

// The capture session, held in `folder` (a test's own runtime folder).
inline std::shared_ptr<capture::CaptureSessionLock> held_session(const std::filesystem::path& folder) {
    auto session = capture::acquire_capture_session(folder);
    // A lock that cannot be acquired comes back as a null pointer, without failing the test here.
    return session ? *session : nullptr;
}

// The view's content opened again on the same frozen image, with the desktop elsewhere or other
// screens.
inline void move_desktop(CaptureView& view, core::Point<std::int32_t> origin) {
    // A reference to the very object being reopened: all but the origin is handed back as it
    // stands.
    const auto& frozen = view.frozen;
    view.frozen.open(frozen.source(), frozen.screens(), frozen.screen_index(), frozen.cursor_overlay(), origin);
}
inline void replace_screens(CaptureView& view, std::vector<PixelRect> screens) {
    const auto& frozen = view.frozen;
    // The screen index is carried over unchanged, even when the new list has another length.
    view.frozen.open(frozen.source(), std::move(screens), frozen.screen_index(), frozen.cursor_overlay(),
                      frozen.desktop_origin());
}

// Without `area` the view starts with no initial selection given.
inline CaptureView pattern_view(std::optional<PixelRect> area = std::nullopt) {
    CaptureViewInput input;
    input.source.canvas = {0, 0, 100, 40};
    // The image rectangles, the screen list and the canvas width must agree: 60 + 40 = 100
    // columns, with the second image painted from x 60.
    input.source.images = {{pattern_screen(0, 60, 40), {0, 0, 60, 40}}, {pattern_screen(60, 40, 40), {60, 0, 40, 40}}};
    input.screens = {{0, 0, 60, 40}, {60, 0, 40, 40}};
    input.initial_area = area;
    input.settings = settings::default_settings({});
    // Away from zero on both axes, so a mix-up of canvas and desktop coordinates shows up in the
    // numbers.
    input.desktop_origin = {-60, 10};
    auto view = new_capture_view(std::move(input));
    // There is no window here to report its activation, so the state is set by hand.
    view.session.set_activated(true);
    return view;
}

// A 100 × 40 area holding two rectangles side by side, both selected with the Edit tool.
inline CaptureView two_selected_rectangles_view() {
    using annotation::Tool;
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    // The corners leave ten free columns between the rectangles, x 20 to 30, and the widths differ
    // (15 and 20), so the two can be told apart.
    for (const auto& [a, b] : {std::pair<annotation::Point, annotation::Point>{{5, 5}, {20, 20}}, {{30, 5}, {50, 20}}}) {
        auto object = annotation::new_annotation_object(Tool::Rectangle, a, annotation::tool_default_style(Tool::Rectangle));
        annotation::annotation_push_point(object, b);
        view.editing.apply(annotation::editor_insert_object, object);
    }
    // Selecting comes last, so both objects end up selected whatever the tool change does to a
    // selection.
    capture_view::testing::set_tool_alone(view.editing, Tool::Edit);
    view.editing.apply(annotation::editor_select_all);
    return view;
}

// Records every request of the view.
class RecordingHost final : public CaptureHost {
public:
    void redraw() override { ++redraws; }
    void close_window() override { ++closed; }
    bool keeps_open_after_copy() const override { return editor; }
    // The image and its place are recorded before the error is looked at, so a failed copy still
    // shows what was asked for.
    core::Result<void> copy_image(const image::BgraImage& image, const core::DesktopRect& placement) override {
        copied = image;
        copied_at = placement;
        if (copy_error) return *copy_error;
        return core::ok();
    }
    core::Result<void> copy_text(const std::string& text) override {
        copied_text = text;
        return core::ok();
    }
    // Only this call sets copied_html, which tells it apart from a plain text copy. A later
    // copy_text leaves the earlier HTML in place.
    core::Result<void> copy_text_and_html(const std::string& text, const std::string& html) override {
        copied_text = text;
        copied_html = html;
        return core::ok();
    }
    // The error comes first here, unlike in copy_image: a failed add leaves the history without
    // the image.
    core::Result<void> add_to_history(const image::BgraImage& image) override {
        if (history_error) return *history_error;
        history.push_back(image);
        return core::ok();
    }
    void remember_last_region(const core::DesktopRect& region) override { last_region = region; }
    // Nothing is written and no completion is reported. The token is kept so that a test can see
    // whether the view cancels the save.
    void start_save(image::BgraImage image, bool with_panel, core::CancelToken cancel) override {
        saved = std::move(image);
        save_panel = with_panel;
        save_cancel = std::move(cancel);
    }
    // The toast is recorded even when the answer is false.
    bool show_quick_toast(const std::string& text, const core::DesktopRect& screen) override {
        toasts.push_back({text, screen});
        return resident_takes_toasts;
    }
    void start_refresh(const RefreshJob& job) override { refreshes.push_back(job); }
    void show_again() override { ++shown_again; }
    // Recorded before the error is returned, so refused requests count in `pins` as well;
    // open_live_pin does the same.
    core::Result<void> open_pin(const PinHandoffRequest& request) override {
        pins.push_back(request);
        if (pin_error) return *pin_error;
        return core::ok();
    }
    void start_pin() override { ++pin_commands; }
    void start_live_window_pin() override { ++live_pin_commands; }
    core::Result<void> open_live_pin(const LivePinStart& start) override {
        live_pins.push_back(start);
        if (live_pin_error) return *live_pin_error;
        return core::ok();
    }
    core::Result<void> open_recording(const core::DesktopRect& area) override {
        recordings.push_back(area);
        return core::ok();
    }
    void start_text_capture() override { ++text_captures; }
    void release_pointer_capture() override { ++pointer_releases; }
    void end_toolbar_drag() override { ++toolbar_drags_ended; }
    void reset_toolbar_placement() override { ++toolbar_placement_resets; }
    bool step_control_layer(float notches) override {
        control_layer_steps.push_back(notches);
        return control_layers_take_wheel;
    }
    // Every theme other than dark answers true.
    bool apply_theme(settings::Theme theme) override {
        themes.push_back(theme);
        return theme != settings::Theme::dark;
    }
    core::Result<core::Point<std::int32_t>> cursor_position() override { return cursor; }
    // Moves the stored cursor too, so a later cursor_position returns the new point, while `moves`
    // keeps the whole path.
    core::Result<void> move_cursor(core::Point<std::int32_t> point) override {
        cursor = point;
        moves.push_back(point);
        return core::ok();
    }
    bool window_focused() override { return focused; }
    bool sync_pointer_from_cursor() override {
        ++pointer_syncs;
        return pointer_on_canvas;
    }
    core::Result<platform::PointerButtons> pointer_buttons() override { return buttons; }
    bool holds_pointer_capture() override { return pointer_held; }
    // The answer is the same for any rectangle.
    bool window_covers(const core::DesktopRect&) override { return covers; }
    std::optional<PresentedFrame> presented_frame() override { return presented; }
    std::vector<core::PointF> gather_pen_samples(vector::PenSampleCursor& pen, core::PointF position,
                                                 std::uint32_t time_ms) override {
        // The history callback ignores the position and time it is asked for and returns
        // pen_history as the test set it.
        return vector::gather_pen_samples(pen, vector::ScreenPoint{0, 0}, position, time_ms,
                                          [this](vector::ScreenPoint, std::uint32_t) { return pen_history; });
    }

    int redraws = 0;
    bool editor = false; // the host is an image editor
    int closed = 0;
    int pointer_releases = 0;
    int toolbar_drags_ended = 0;
    int toolbar_placement_resets = 0;
    std::vector<float> control_layer_steps;
    bool control_layers_take_wheel = true;
    std::vector<settings::Theme> themes;
    int shown_again = 0;
    int text_captures = 0;
    int pin_commands = 0;
    int live_pin_commands = 0;
    std::vector<LivePinStart> live_pins;
    std::vector<core::DesktopRect> recordings;
    std::optional<core::Error> live_pin_error;
    std::optional<image::BgraImage> copied;
    core::DesktopRect copied_at;
    // While unset, image copies succeed; once set, each one fails until it is reset. The two text
    // copies do not look at it.
    std::optional<core::Error> copy_error;
    std::vector<image::BgraImage> history;
    std::optional<core::Error> history_error;
    std::optional<std::string> copied_text;
    std::optional<std::string> copied_html;
    std::optional<core::DesktopRect> last_region;
    std::optional<image::BgraImage> saved;
    bool save_panel = false;
    core::CancelToken save_cancel;
    std::vector<std::pair<std::string, core::DesktopRect>> toasts;
    bool resident_takes_toasts = true;
    std::vector<RefreshJob> refreshes;
    std::vector<PinHandoffRequest> pins;
    std::optional<core::Error> pin_error;
    core::Point<std::int32_t> cursor;
    std::vector<core::Point<std::int32_t>> moves;
    bool focused = true;
    int pointer_syncs = 0;
    bool pointer_on_canvas = true;  // what the pointer sync answers; it leaves the pixel as set
    platform::PointerButtons buttons;
    bool pointer_held = false;
    bool covers = true;
    std::optional<PresentedFrame> presented;
    std::vector<vector::PenHistoryEntry> pen_history;  // newest first, screen = canvas pixels
};

// A pattern view that holds the capture session (in a runtime folder of its own), with a host
// that records what it asks.
struct HeldCapture {
    explicit HeldCapture(std::optional<PixelRect> area = std::nullopt) : view(pattern_view(area)) {
        view.session.hold(held_session(folder.path()));
    }
    ::brivanta::testing::TempDataDir folder;
    // Members are built in this order and destroyed in reverse, so the view, which holds the
    // session lock, is gone before the folder that the lock lives in.
    CaptureView view;
    RecordingHost host;
};

// The window presents one frame of the view: what it shows is recorded at its paint and the
// frame is then on screen.
inline void present(CaptureView& view, RecordingHost& host) {
    // The first call starts at serial 0 and later ones go on from the host's frame, keeping its
    // size key. The fallback is evaluated on every call, so the canvas must have a valid size key
    // each time.
    auto frame = host.presented.value_or(PresentedFrame{0, *frame_size_key(canvas_width(view), canvas_height(view))});
    // Recorded under the serial from before this paint: the first call records with 0 and leaves 1
    // on screen, the second records with 1 and leaves 2. Raising the serial first would tie the
    // record to the wrong frame.
    record_presented_rect(view, frame);
    frame.serial += 1;
    host.presented = frame;
}

// True when `image` shows the pattern of the canvas rectangle `rect`.
inline ::testing::AssertionResult shows_pattern(const image::BgraImage& image, const PixelRect& rect) {
    // Must come before the loops, which index the pixels by the rectangle's size and could read
    // past a smaller image.
    if (image.width != rect.width || image.height != rect.height) {
        return ::testing::AssertionFailure() << "size " << image.width << "×" << image.height;
    }
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            const auto* p = &image.pixels[(std::size_t{y} * rect.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Image positions are turned back into canvas positions: for a rectangle at (10,
                // 5), image pixel (0, 0) must hold 31, 27 and 125. The first mismatch ends the
                // check and is named.
                if (p[c] != pattern_channel(rect.x + x, rect.y + y, c)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace brivanta::capture_view::testing
