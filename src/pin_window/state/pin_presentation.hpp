#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "capture_view/wheel_steps.hpp"
#include "pin_window/pin_steps.hpp"
#include "selection_finish/style.hpp"
#include "settings/settings_record.hpp"

// How the pin presents its picture: the zoom (and whether it is still a capture's exact size),
// the thumbnail, the opacity, the finish frame and its drawing, and what the wheel zooms about.
namespace brivanta::pin_window {

struct PinFramedPresentation;

class PinPresentation {
public:
    PinPresentation(float zoom, bool exact, std::uint8_t opacity,
                    std::optional<selection_finish::SelectionFinishStyle> finish, settings::PinZoomAnchor anchor);
    ~PinPresentation();
    PinPresentation(const PinPresentation&) = delete;
    PinPresentation& operator=(const PinPresentation&) = delete;

    float zoom() const { return zoom_; }
    bool exact() const { return exact_; }
    bool thumbnail() const { return thumbnail_; }
    float zoom_before_thumbnail() const { return zoom_before_thumbnail_; }
    std::uint8_t opacity() const { return opacity_; }
    // The finish frame around the content, clamped; none for a pin shown as its picture alone.
    const std::optional<selection_finish::SelectionFinishStyle>& finish() const { return finish_; }
    settings::PinZoomAnchor wheel_anchor() const { return wheel_anchor_; }
    // What the last zoom about an anchor left for the next step; any other bounds change clears it.
    const ZoomAnchorMemory& anchor_memory() const { return anchor_memory_; }

    // The zoom the window has now; with `exact`, also whether that is the capture's own size.
    void set_zoom(float zoom) { zoom_ = zoom; }
    void set_zoom(float zoom, bool exact) {
        zoom_ = zoom;
        exact_ = exact;
    }
    // A size chosen by hand is no longer the capture's exact size.
    void leave_exact() { exact_ = false; }
    // The thumbnail goes back to the zoom it was entered from.
    void remember_zoom_before_thumbnail() { zoom_before_thumbnail_ = zoom_; }
    void set_thumbnail(bool on) { thumbnail_ = on; }
    void set_opacity(std::uint8_t alpha) { opacity_ = alpha; }

    // A new anchor starts the wheel's steps afresh.
    void set_wheel_anchor(settings::PinZoomAnchor anchor) {
        wheel_anchor_ = anchor;
        wheel_steps_ = {};
    }
    void restart_wheel() { wheel_steps_ = {}; }
    // The whole steps `notches` complete on a wheel channel (touchpads send fractions).
    std::int32_t wheel_steps(std::uint8_t channel, float notches, std::chrono::steady_clock::time_point now);
    void keep_anchor_memory(const ZoomAnchorMemory& memory) { anchor_memory_ = memory; }
    void forget_anchor_memory() { anchor_memory_ = {}; }

    // What a framed pin put on screen (pin_framed_view), made on its first frame.
    PinFramedPresentation* framed() const { return framed_.get(); }
    void set_framed(std::unique_ptr<PinFramedPresentation> framed);

private:
    float zoom_;
    bool exact_;
    bool thumbnail_ = false;
    float zoom_before_thumbnail_ = 1.0f;
    std::uint8_t opacity_;
    std::optional<selection_finish::SelectionFinishStyle> finish_;
    settings::PinZoomAnchor wheel_anchor_;
    ZoomAnchorMemory anchor_memory_;
    capture_view::WheelStepAccumulator wheel_steps_;
    std::unique_ptr<PinFramedPresentation> framed_;
};

}  // namespace brivanta::pin_window
