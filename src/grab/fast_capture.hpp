#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "core/geometry.hpp"
#include "grab/desktop.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::grab {

// The frozen image of one rectangle of the desktop: immutable, shared, every alpha byte 255.
// Each image carries an id from a process-wide counter, so two frozen images never share one.
class FrozenDesktop {
public:
    // Takes the pixels of `bounds`; refuses sizes outside the frozen size rule and a buffer whose
    // length is not width × height × 4.
    static Result<FrozenDesktop> create(const core::DesktopRect& bounds, std::vector<std::uint8_t> pixels);

    const image::BgraImage& image() const { return *image_; }
    std::shared_ptr<const image::BgraImage> shared_image() const { return image_; }
    const core::DesktopRect& bounds() const { return bounds_; }
    std::uint64_t image_id() const { return image_id_; }

private:
    FrozenDesktop(std::shared_ptr<const image::BgraImage> image, core::DesktopRect bounds, std::uint64_t id)
        : image_(std::move(image)), bounds_(bounds), image_id_(id) {}

    std::shared_ptr<const image::BgraImage> image_;
    core::DesktopRect bounds_;
    std::uint64_t image_id_ = 0;
};

// One freeze of the whole desktop: a screen per monitor, in monitor order.
struct FrozenScreens {
    std::vector<FrozenDesktop> screens;
    core::DesktopRect bounds;
    std::size_t cursor_screen = 0;
    double elapsed_ms = 0;
};

// How one screen is cut out of a whole-desktop BGRA buffer (top-down, stride = desktop width × 4).
struct ScreenSplitPlan {
    core::DesktopRect screen;
    std::uint64_t source_len = 0;
    std::uint64_t source_stride = 0;
    std::uint64_t source_offset = 0;
    std::uint64_t row_bytes = 0;
    std::uint64_t target_len = 0;
};

// The byte length of a frozen image: sides 1..16384, at most 67,108,864 pixels (256 MiB).
Result<std::uint64_t> frozen_byte_length(std::uint32_t width, std::uint32_t height);

Result<FrozenScreens> build_frozen_screens(std::vector<FrozenDesktop> screens, std::int32_t cursor_x,
                                           std::int32_t cursor_y, double elapsed_ms);

core::DesktopRect screen_rect_in_desktop(const FrozenScreens& frozen, std::size_t index);

struct CompactFit {
    bool fits = false;
    std::uint64_t desktop_bytes = 0;
};
// Whether one copy of the bounding rectangle wastes at most a quarter more than the screens hold.
CompactFit compact_layout_fits(const core::DesktopRect& desktop, std::uint64_t total_screen_bytes);

Result<ScreenSplitPlan> plan_screen_split(const core::DesktopRect& desktop, const core::DesktopRect& screen);

// Copies the screen's rows from `source` into `target` with every alpha byte set to 255.
Result<void> copy_screen_split(const ScreenSplitPlan& plan, std::span<const std::uint8_t> source,
                               std::span<std::uint8_t> target);

// target = source with every fourth byte 255; both the same length, a multiple of 4.
void copy_bgra_opaque(const std::uint8_t* source, std::uint8_t* target, std::size_t length);

// Cuts a region (relative to the frozen bounds) out of the screens; gaps stay opaque black.
Result<DesktopRegionImage> crop_frozen_desktop(const FrozenScreens& frozen, const image::PixelRect& region);

// Whether a failed freeze may be retried with the live-capture path: a refused display request
// may; a failed release, a size or layout error or a worker that ended abnormally may not.
bool allows_capture_fallback(const core::Error& error);

// A failed early read-back of device bitmaps, keeping that failure as the first cause. It is
// final: the frozen image it should have produced is lost.
core::Error frozen_readback_error(const core::Error& inner);

// Keeps the error that decides a multi-step or multi-thread capture: the first final error, and
// otherwise the first error.
class CaptureErrorSlot {
public:
    void record(core::Error error);
    const std::optional<core::Error>& error() const { return error_; }

private:
    std::optional<core::Error> error_;
};

}  // namespace brivanta::grab
