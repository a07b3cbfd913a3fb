#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "pin/raster_document.hpp"
#include "render/raster.hpp"
#include "ui/render_image.hpp"

namespace brivanta::pin {

// Rectangles relative to the top-left corner of a sampling domain.
using SourceRect = image::PixelRect;

inline constexpr std::uint32_t kMaxCapturePlanes = 64;
inline constexpr std::uint64_t kMaxCapturePlaneBytes = 268'435'456;  // 256 MiB
inline constexpr std::uint64_t kMaxVisibleContentPixels = 32'000'000;
inline constexpr std::uint64_t kMaxCursorPixels = 16'384;  // 64 KiB of BGRA

// One CPU plane of a capture source: a render image of exactly one packed BGRA frame, placed at
// `rect` inside the domain.
struct SamplingPlane {
    ui::RenderImage image;
    SourceRect rect;
};

// The full frozen capture behind a capture pin: a rectangle of the virtual desktop (the sampling
// domain, physical pixels, signed origin) and the CPU planes that cover it, later planes over
// earlier ones. Built once and never changed, so it is shared between the UI thread and background
// work without locks (`std::shared_ptr<const PinCaptureSource>`).
struct PinCaptureSource {
    std::vector<SamplingPlane> planes;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // B, G, R, A for domain pixels that no plane covers.
    std::optional<image::BgraColour> fill;
};

// A borrowed, read-only view of a layered source image, valid while its owner lives.
struct SourcePlane {
    std::span<const std::uint8_t> pixels;  // packed rows of width × 4 bytes
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct PlaneSource {
    std::vector<SourcePlane> planes;
    SourceRect domain;
    // Consulted after every plane.
    std::optional<SourcePlane> overlay;
    // One BGRA word, alpha in the top byte.
    std::optional<std::uint32_t> fill;
};

// The separate cursor image handed over with a capture.
struct CursorImage {
    std::span<const std::uint8_t> bgra;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SourceRect rect;
};

core::Result<void> validate_capture_source(const CaptureSourceMetadata& metadata);
core::Result<void> validate_pin_capture_source(const PinCaptureSource& source);

core::Result<std::shared_ptr<const PinCaptureSource>> build_pin_capture_source(
    std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t height,
    std::optional<image::BgraColour> fill, std::vector<SamplingPlane> planes);

core::Result<CaptureSourceMetadata> describe_capture_source(const PinCaptureSource& source, const SourceRect& content,
                                                            const std::optional<CursorImage>& cursor);

bool capture_source_matches(const CaptureSourceMetadata& metadata, const PinCaptureSource& source);

// True when `pixels` are exactly the part `rect` of the source. Composes one row at a time, so the
// memory used does not grow with the content.
bool capture_source_matches_visible(const PinCaptureSource& source, const SourceRect& rect,
                                    std::span<const std::uint8_t> pixels);

PlaneSource capture_source_plane_source(const PinCaptureSource& source);

// The layered form `compose_source_region` renders from: the planes over the fill (opaque black
// without one), in the domain's coordinates.
render::LayeredSource capture_source_layers(const PinCaptureSource& source);

struct CursorOverlay {
    std::vector<std::uint8_t> bgra;
    SourceRect image;      // (0, 0, width, height)
    SourceRect placement;  // where it lies in the domain
};
std::optional<CursorOverlay> cursor_overlay_from_metadata(const CaptureSourceMetadata& metadata);

bool size_equals(const std::array<std::uint32_t, 2>& stored, std::uint32_t width, std::uint32_t height);

}  // namespace brivanta::pin
