/*
 * Builds the scan overlay for a single frame from the view's state and the clock. The selection
 * gives the frame, the steady clock gives the band's place in it, and the canvas code turns both
 * into an element. No animation state is kept between frames. A frame that shows the overlay
 * requests a refresh, so the loop ends by itself with the first call that returns nothing.
 */
#include "capture_window/recognition_scan_layer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "canvas/recognition_scan.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "settings/ui_language.hpp"
#include "ui/text.hpp"

namespace brivanta::capture_window {

namespace {

// One sweep of the band from the top of the area to its bottom.
constexpr double kSweepSeconds = 1.6;

}  // namespace

std::optional<ui::Element> capture_recognition_scan(const capture_view::CaptureView& view, ui::Window& window) {
    if (!capture_view::running_recognition(view) || !window.is_active()) return std::nullopt;
    const auto area = capture_view::selection_rect(view);
    if (!area) return std::nullopt;
    // A scale that is not positive falls back to 1, which keeps the divisions below finite.
    const float scale = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    canvas::RecognitionScanInput input;
    input.frame = {{static_cast<float>(area->x) / scale, static_cast<float>(area->y) / scale},
                   {static_cast<float>(area->width) / scale, static_cast<float>(area->height) / scale}};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The remainder is taken in double because a float could not resolve small steps on a large
    // clock value. At 4.0 s it is 0.8 s, so the phase is 0.5 and the band's centre lies halfway
    // down.
    const auto phase = static_cast<float>(std::fmod(seconds, kSweepSeconds) / kSweepSeconds);
    input.band_height = std::clamp(input.frame.size.height * 0.2f, 8.0f, 64.0f);
    input.band_centre = input.frame.origin.y + phase * input.frame.size.height;
    // The frame breathes with the sweep.
    input.frame_alpha = static_cast<std::uint8_t>(160 + 95 * std::fabs(std::sin(phase * 3.14159265f)));
    input.label = std::string(settings::pick_ui_text("识别中", "Recognizing"));
    ui::TextStyle style;
    style.size = 12;
    input.label_width = ui::measure_text(input.label, style, std::nullopt).width;
    input.light = view.switches.light_appearance();
    capture_view::trace_recognition_scan_paint(view, window.present_serial());
    window.on_next_frame([](ui::Window& next) { next.refresh(); });
    return canvas::recognition_scan_overlay(input);
}

}  // namespace brivanta::capture_window
