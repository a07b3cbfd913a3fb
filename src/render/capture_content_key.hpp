#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

using image::PixelRect;

// Names a pixel buffer without holding it. The address and length alone are not enough: a
// buffer freed and reallocated at the same address with the same length would pass as the old
// one, so the render image's process-unique id (never reused) is part of the identity.
struct PixelIdentity {
    std::uint64_t address = 0;
    std::uint64_t byte_length = 0;
    std::uint64_t image_id = 0;
    friend bool operator==(const PixelIdentity&, const PixelIdentity&) = default;
};

struct BaseLayerIdentity {
    std::array<std::uint32_t, 4> placement{};
    PixelIdentity pixels;
};

struct LayerStamp {
    PixelRect screen_rect;
    PixelIdentity pixels;
};

struct CaptureSourceStamp {
    std::optional<BaseLayerIdentity> base_layer;
    std::vector<LayerStamp> layers;
    PixelRect canvas_size;
    std::optional<image::BgraColour> solid_colour;
};

// Where the canvas source lies on the virtual desktop.
using CanvasPlacement = core::DesktopRect;

// What the capture window would output: its sources, placement, output area and the revision
// counters of the document and the view. A plain value holding no buffer.
struct CaptureContentKey {
    CaptureSourceStamp source;
    CanvasPlacement canvas_rect;
    PixelRect area;
    std::uint64_t content_revision = 0;
    std::uint64_t edit_revision = 0;
    std::uint64_t edit_epoch = 0;
};

// Stored with pending jobs; append only.
enum class KeyKind : std::uint8_t { Full = 0, Selection = 1 };

struct KeyedRequest {
    KeyKind kind = KeyKind::Full;
    CaptureContentKey key;
};

// The scene source as the capture view describes it.
struct SceneSourceDescription {
    struct Layer {
        PixelRect screen_rect;
        PixelIdentity first_frame;
    };
    std::vector<Layer> layers;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    std::optional<BaseLayerIdentity> base_layer;
    std::optional<image::BgraColour> solid_colour;
};

CaptureSourceStamp capture_source_stamp(const SceneSourceDescription& source);
CaptureSourceStamp capture_source_stamp_without_base(const SceneSourceDescription& source);

bool source_identity_equals(const BaseLayerIdentity& a, const BaseLayerIdentity& b);
// Equality of the source stamps of two keys.
bool capture_content_key_equals(const CaptureContentKey& a, const CaptureContentKey& b);
// Source stamps, placement, area and all three revisions.
bool capture_key_whole_equals(const CaptureContentKey& a, const CaptureContentKey& b);
// Placement and source stamps (and the area when `with_area`); revisions are not compared.
bool capture_key_same_content(const CaptureContentKey& a, const CaptureContentKey& b, bool with_area);
// Selection requests compare content only; full requests also the three revisions.
bool keyed_request_matches(const KeyedRequest& request, const CaptureContentKey& fresh, bool with_area);

}  // namespace brivanta::render
