#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.hpp"

// The sizing rules of a pin window: the zoom limits, the window size for a zoom, the fit of an
// image to a work area and the size a new pin opens at. Physical pixels throughout; pure.
namespace brivanta::pin_window {

inline constexpr float kMinPinZoom = 0.0001f;
inline constexpr std::uint32_t kMaxPinSide = 16384;

struct PinSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    friend bool operator==(const PinSize&, const PinSize&) = default;
};

// min(16384 / max(w, 1), 16384 / max(h, 1), 5).
float max_pin_zoom(std::uint32_t width, std::uint32_t height);
// The zoom (1 when not finite) clamped to 0.0001..max_pin_zoom.
float clamp_pin_zoom(std::uint32_t width, std::uint32_t height, float zoom);
// (round(w × zoom), round(h × zoom)), each side within 1..16384 with exact-capture sizing, else
// within 24..30000.
PinSize scaled_pin_window_size(bool exact, std::uint32_t width, std::uint32_t height, float zoom);
// min((W − 32) / w, (H − 32) / h) within 0.0001..1; a work side under 32 counts as 32.
float fit_scale_with_margin(std::uint32_t width, std::uint32_t height, const platform::PhysicalRect& work_area);
// A stored window under 24 pixels on a side that is exactly the exact-capture size at `zoom`.
bool keeps_small_exact_window(std::uint32_t width, std::uint32_t height, float zoom,
                              const platform::PhysicalRect& stored);

struct InitialPinSizing {
    float zoom = 1.0f;
    bool exact = false;
    PinSize size;
};

// The zoom, sizing kind and window size of a new pin window.
InitialPinSizing initial_pin_sizing(std::uint32_t width, std::uint32_t height, float requested_zoom,
                                    const platform::PhysicalRect& work_area, bool exact_placement,
                                    const std::optional<platform::PhysicalRect>& restored_window);

// The fit-screen rectangle: the image at the fit zoom, centred in the work area.
struct FitRect {
    float zoom = 1.0f;
    platform::PhysicalRect rect;
};
FitRect fit_pin_to_work_area(std::uint32_t width, std::uint32_t height, bool exact,
                             const platform::PhysicalRect& work_area);

} // namespace brivanta::pin_window
