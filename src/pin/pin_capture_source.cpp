/*
 * Checks, builds and describes the frozen capture behind a pin, and reshapes it for sampling and
 * rendering. build_pin_capture_source validates a source before sharing it;
 * describe_capture_source validates the live source, writes its geometry as metadata and validates
 * that as well. Plane pixels stay in the source, while cursor pixels are copied into the metadata.
 * The functions that compose or reshape a source read frame 0 of each plane without a check, so
 * they need a source that passed validate_pin_capture_source.
 */
#include "pin/pin_capture_source.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brivanta::pin {

namespace {

constexpr std::int64_t kMaxSignedEdge = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMaxDomainSide = 65'535;

core::Error source_error(const char* zh) { return core::Error::untranslated(core::ErrorKind::bad_input, zh); }

SourceRect from_array(const std::array<std::uint32_t, 4>& r) { return {r[0], r[1], r[2], r[3]}; }
std::array<std::uint32_t, 4> to_array(const SourceRect& r) { return {r.x, r.y, r.width, r.height}; }

// The far edges are summed in 64 bits so that they cannot wrap: left 2,147,483,600 with width 100
// gives 2,147,483,700, above the signed 32-bit maximum of 2,147,483,647, and is refused. Negative
// origins are accepted, as a monitor left of the primary one has them.
bool domain_is_valid(std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t height) {
    return width >= 1 && width <= kMaxDomainSide && height >= 1 && height <= kMaxDomainSide &&
           std::int64_t{left} + width <= kMaxSignedEdge && std::int64_t{top} + height <= kMaxSignedEdge;
}

// Four bytes per pixel with no row padding: 10 × 3 pixels take 120 bytes.
std::uint64_t plane_bytes(const SourceRect& rect) { return rect.area() * 4; }

// Adds `bytes` to `total`; false when the sum leaves 64 bits.
bool add_bytes(std::uint64_t& total, std::uint64_t bytes) {
    // Compares with the room left before adding, because an unsigned sum would wrap to a small
    // number and pass the later cap. On failure the total is unchanged.
    if (bytes > std::numeric_limits<std::uint64_t>::max() - total) return false;
    total += bytes;
    return true;
}

// The byte count must match the rectangle exactly. A 128 × 128 cursor has 16,384 pixels, just at
// the cap, and needs 65,536 bytes.
bool cursor_fits(const SourceRect& rect, std::size_t byte_count, std::uint32_t domain_width,
                 std::uint32_t domain_height) {
    return core::fits_within(rect, domain_width, domain_height) && rect.area() <= kMaxCursorPixels &&
           byte_count == plane_bytes(rect);
}

}  // namespace

core::Result<void> validate_capture_source(const CaptureSourceMetadata& metadata) {
    // Checked first, because the rectangle tests below measure against this width and height.
    if (!domain_is_valid(metadata.left, metadata.top, metadata.width, metadata.height)) {
        return source_error("截图采样域尺寸或有符号原点无效");
    }
    const char* shape_message = "截图贴图来源版本、可见范围或平面数量无效";
    const SourceRect content = from_array(metadata.content);
    if (metadata.version != 1 || !core::fits_within(content, metadata.width, metadata.height) ||
        content.area() > kMaxVisibleContentPixels || metadata.planes.size() > kMaxCapturePlanes) {
        return source_error(shape_message);
    }
    // Metadata holds rectangles without pixels, so the size is worked out from them, and
    // overlapping planes count in full. 64 planes of 1024 × 1024 come to 268,435,456 bytes,
    // exactly the cap, and pass.
    std::uint64_t total = 0;
    for (const auto& plane : metadata.planes) {
        const SourceRect rect = from_array(plane);
        if (!core::fits_within(rect, metadata.width, metadata.height)) {
            return source_error("截图采样平面超出完整来源域");
        }
        if (!add_bytes(total, plane_bytes(rect))) return source_error("截图采样平面容量溢出");
    }
    if (total > kMaxCapturePlaneBytes) return source_error("截图 CPU 采样上下文超过 256 MiB");
    // Without planes the fill is the only source of colour, so one of the two must be present.
    if (metadata.planes.empty() && !metadata.fill) return source_error(shape_message);
    if (metadata.cursor &&
        !cursor_fits(from_array(metadata.cursor->rect), metadata.cursor->bgra.size(), metadata.width, metadata.height)) {
        return source_error("截图独立光标尺寸、范围或像素长度无效");
    }
    return core::ok();
}

core::Result<void> validate_pin_capture_source(const PinCaptureSource& source) {
    if (!domain_is_valid(source.left, source.top, source.width, source.height)) {
        return source_error("截图采样域尺寸或有符号原点无效");
    }
    if (source.planes.size() > kMaxCapturePlanes || (source.planes.empty() && !source.fill)) {
        return source_error("截图 CPU 来源缺少有效像素平面");
    }
    std::uint64_t total = 0;
    for (const SamplingPlane& plane : source.planes) {
        // Must come before frame(0) is dereferenced, so that there is a frame to read.
        if (plane.image.frame_count() != 1) return source_error("截图CPU平面帧格式无效");
        const image::BgraImage& frame = *plane.image.frame(0);
        // Rectangle, frame size and byte length must agree, because the views made below pass the
        // pixels on with the rectangle's size and expect packed rows.
        if (!core::fits_within(plane.rect, source.width, source.height) ||
            frame.width != plane.rect.width || frame.height != plane.rect.height ||
            frame.pixels.size() != plane_bytes(plane.rect)) {
            return source_error("截图 CPU 平面尺寸、stride 或像素长度无效");
        }
        if (!add_bytes(total, frame.pixels.size())) return source_error("截图 CPU 上下文容量溢出");
    }
    if (total > kMaxCapturePlaneBytes) return source_error("截图 CPU 采样上下文超过 256 MiB");
    return core::ok();
}

core::Result<std::shared_ptr<const PinCaptureSource>> build_pin_capture_source(
    std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t height,
    std::optional<image::BgraColour> fill, std::vector<SamplingPlane> planes) {
    // The planes are moved in before the check, so a refused source takes them with it and the
    // caller does not get them back.
    auto source = std::make_shared<PinCaptureSource>(
        PinCaptureSource{std::move(planes), left, top, width, height, fill});
    BRIVANTA_TRY_VOID(validate_pin_capture_source(*source));
    return std::shared_ptr<const PinCaptureSource>(std::move(source));
}

core::Result<CaptureSourceMetadata> describe_capture_source(const PinCaptureSource& source, const SourceRect& content,
                                                            const std::optional<CursorImage>& cursor) {
    BRIVANTA_TRY_VOID(validate_pin_capture_source(source));
    // The cursor states its size twice. Both must agree, since the metadata keeps only the
    // rectangle.
    if (cursor && (cursor->width != cursor->rect.width || cursor->height != cursor->rect.height ||
                   !cursor_fits(cursor->rect, cursor->bgra.size(), source.width, source.height))) {
        return source_error("截图独立光标无效或超出64 KiB预算");
    }
    CaptureSourceMetadata metadata;
    // Has to be the version that validate_capture_source accepts.
    metadata.version = 1;
    metadata.left = source.left;
    metadata.top = source.top;
    metadata.width = source.width;
    metadata.height = source.height;
    metadata.content = to_array(content);
    metadata.fill = source.fill;
    metadata.planes.reserve(source.planes.size());
    for (const SamplingPlane& plane : source.planes) metadata.planes.push_back(to_array(plane.rect));
    if (cursor) {
        // Copies the borrowed bytes, so the metadata does not depend on the cursor's buffer.
        metadata.cursor = CursorPixels{to_array(cursor->rect), {cursor->bgra.begin(), cursor->bgra.end()}};
    }
    // The content rectangle is first tested here: one that leaves the domain or exceeds 32,000,000
    // pixels is refused.
    BRIVANTA_TRY_VOID(validate_capture_source(metadata));
    return metadata;
}

// Compares geometry and fill, not pixels, content, version or cursor. Plane order counts, because
// later planes cover earlier ones: two different rectangles in swapped order do not match.
bool capture_source_matches(const CaptureSourceMetadata& metadata, const PinCaptureSource& source) {
    if (metadata.left != source.left || metadata.top != source.top || metadata.width != source.width ||
        metadata.height != source.height || metadata.fill != source.fill ||
        metadata.planes.size() != source.planes.size()) {
        return false;
    }
    // This form of std::equal takes no end for the second range; the equal plane counts tested
    // above keep it in bounds.
    return std::equal(metadata.planes.begin(), metadata.planes.end(), source.planes.begin(),
                      [](const auto& rect, const SamplingPlane& plane) { return from_array(rect) == plane.rect; });
}

bool capture_source_matches_visible(const PinCaptureSource& source, const SourceRect& rect,
                                    std::span<const std::uint8_t> pixels) {
    // The exact length test also keeps the row comparisons below inside `pixels`.
    if (!core::fits_within(rect, source.width, source.height) || pixels.size() != plane_bytes(rect)) {
        return false;
    }
    render::TileSet set;
    set.background = source.fill;
    for (const SamplingPlane& plane : source.planes) {
        set.tiles.push_back(render::Tile{plane.image.frame(0)->pixels, plane.rect});
    }
    const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * 4;
    // For a rectangle at y 20 with height 3, domain rows 20, 21 and 22 are compared with the bytes
    // at 0, row_bytes and 2 × row_bytes. Alpha bytes count too, and the first difference ends the
    // search.
    for (std::uint32_t r = 0; r < rect.height; ++r) {
        const image::BgraImage row = render::compose_tile_canvas(set, {rect.x, rect.y + r, rect.width, 1});
        if (std::memcmp(row.pixels.data(), pixels.data() + r * row_bytes, row_bytes) != 0) return false;
    }
    return true;
}

// The returned spans point into the source's frames, so the source must outlive them. The overlay
// is left unset.
PlaneSource capture_source_plane_source(const PinCaptureSource& source) {
    PlaneSource planes;
    planes.domain = {0, 0, source.width, source.height};
    for (const SamplingPlane& plane : source.planes) {
        planes.planes.push_back(
            {plane.image.frame(0)->pixels, plane.rect.x, plane.rect.y, plane.rect.width, plane.rect.height});
    }
    if (source.fill) {
        const auto& c = *source.fill;
        // Blue lands in the lowest byte and alpha in the highest: B 0x10, G 0x20, R 0x30, A 0xFF
        // become 0xFF302010. Each byte is widened before its shift so that alpha stays unsigned.
        planes.fill = std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[2]} << 16 |
                      std::uint32_t{c[3]} << 24;
    }
    return planes;
}

render::LayeredSource capture_source_layers(const PinCaptureSource& source) {
    render::LayeredSource layers;
    layers.width = source.width;
    layers.height = source.height;
    // A missing fill is replaced here, whereas capture_source_plane_source leaves it unset.
    layers.background = source.fill.value_or(image::BgraColour{0, 0, 0, 255});
    for (const SamplingPlane& plane : source.planes) {
        layers.images.push_back({plane.image.frame(0), plane.rect.x, plane.rect.y});
    }
    return layers;
}

std::optional<CursorOverlay> cursor_overlay_from_metadata(const CaptureSourceMetadata& metadata) {
    if (!metadata.cursor) return std::nullopt;
    const SourceRect placement = from_array(metadata.cursor->rect);
    // The image rectangle starts at zero while the placement keeps the position in the domain. The
    // pixels are copied, so the overlay can outlive the metadata.
    return CursorOverlay{metadata.cursor->bgra, {0, 0, placement.width, placement.height}, placement};
}

// A zero side never matches, even against a stored zero, so an empty size cannot count as equal.
bool size_equals(const std::array<std::uint32_t, 2>& stored, std::uint32_t width, std::uint32_t height) {
    return width != 0 && height != 0 && stored[0] == width && stored[1] == height;
}

}  // namespace brivanta::pin
