#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "render/capture_content_key.hpp"
#include "render/mesh_variants.hpp"
#include "render/raster.hpp"
#include "render/sampling_effects.hpp"
#include "render/spotlight.hpp"

namespace brivanta::render {

using annotation::AnnotationObject;
using annotation::AnnotationStyle;
using vector::LineSegment;

struct SourceImage {
    std::shared_ptr<const BgraImage> image;
    PixelRect rect;
};

struct BaseImage {
    std::shared_ptr<const BgraImage> image;
    PixelRect rect;
    BaseLayerIdentity identity;
};

// The image under the annotations as a scene sees it.
struct SceneSource {
    std::vector<SourceImage> images;
    std::optional<BaseImage> base;  // drawn over the image layers
    PixelRect canvas;
    std::optional<BgraColour> background;

    // The source as a tile set (borrowing the images' pixels).
    TileSet tile_set() const;
};

// Same canvas, background, image layers (the same shared images) and base identity.
bool scene_sources_equal(const SceneSource& a, const SceneSource& b);

// Layer payloads. Every payload is shared, so cloning a layer copies references only.
struct ImagePiece {
    PixelRect rect;
    std::shared_ptr<const BgraImage> image;
};
struct EmptyLayer {};
struct ReplaceImageLayer { ImagePiece piece; };
struct ImageLayer { ImagePiece piece; };
struct WatermarkTextLayer { std::shared_ptr<const AnnotationObject> object; };
struct LocalFillImagesLayer { std::shared_ptr<const std::vector<ImagePiece>> pieces; };
struct SmartEffectImagesLayer { std::shared_ptr<const std::vector<ImagePiece>> pieces; };
struct SpotlightSceneLayer { std::shared_ptr<const SpotlightLayer> layer; };
struct VectorLayer {
    std::shared_ptr<const VectorMesh> mesh;
    std::shared_ptr<const vector::VectorPath> path;
    std::shared_ptr<const std::vector<LineSegment>> segments;
    AnnotationStyle style;
    bool arrow = false;
};
struct MultiplyTile {
    std::shared_ptr<const BgraImage> image;  // shows the expanded rectangle
    PixelRect core;
    PixelRect expanded;
    std::uint32_t colour = 0;
};
struct MultiplyHighlightLayer {
    VectorLayer stroke;
    std::shared_ptr<const std::vector<std::shared_ptr<const MultiplyTile>>> tiles;
};
struct SegmentsLayer {
    std::shared_ptr<const std::vector<LineSegment>> segments;
    AnnotationStyle style;
};
struct MosaicCellsLayer { std::shared_ptr<const std::vector<MosaicCell>> cells; };

// One layer per object; the alternative's index is the stored layer kind (0 … 10).
using SceneLayer = std::variant<EmptyLayer, ReplaceImageLayer, ImageLayer, WatermarkTextLayer, LocalFillImagesLayer,
                                SmartEffectImagesLayer, SpotlightSceneLayer, VectorLayer, MultiplyHighlightLayer,
                                SegmentsLayer, MosaicCellsLayer>;

enum class LayerKind : std::uint8_t {
    Empty = 0, ReplaceImage, Image, WatermarkText, LocalFillImages, SmartEffectImages, SpotlightLayer, Vector,
    MultiplyHighlight, Segments, MosaicCells,
};
inline LayerKind layer_kind(const SceneLayer& layer) { return static_cast<LayerKind>(layer.index()); }

// Same kind, rectangles and styles, and the very same shared payloads.
bool scene_layer_equals(const SceneLayer& a, const SceneLayer& b);
bool scene_layers_equal(const std::vector<SceneLayer>& a, const std::vector<SceneLayer>& b);

// Rendered regions of a chain of compatible scenes: at most 4 layer lists, each with its
// 128-pixel tiles. Shared between scenes; the only mutable part of a scene.
class RegionCache {
public:
    struct Tile {
        PixelRect rect;
        BgraImage image;
    };
    struct Entry {
        std::vector<SceneLayer> key;
        std::vector<Tile> tiles;
    };

    std::mutex lock;
    std::vector<Entry> entries;  // oldest first
};

struct Scene;

// An object being dragged with the layer it was made with.
struct MovedEntry {
    AnnotationObject object;
    SceneLayer layer;
    std::size_t index = 0;
};

// The rendered form of a document over a source: one layer per object, immutable once built.
struct Scene {
    std::optional<std::size_t> stroke_in_progress;
    // None for a fresh empty scene: that base state matches no source.
    std::optional<SceneSource> source;
    std::vector<SceneLayer> layers;
    std::vector<AnnotationObject> objects;
    std::vector<std::string> failure_messages;
    std::vector<std::pair<std::size_t, std::string>> failures;
    std::vector<std::shared_ptr<const MovedEntry>> moved;
    std::shared_ptr<RegionCache> region_cache = std::make_shared<RegionCache>();
    std::shared_ptr<const IncrementalStrokeMesh> stroke_cache;

    // The message painting refuses with, when the scene has failures.
    std::optional<std::string> first_failure() const;
};

using SharedScene = std::shared_ptr<const Scene>;
inline SharedScene new_empty_scene() { return std::make_shared<const Scene>(); }

}  // namespace brivanta::render
