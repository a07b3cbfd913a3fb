/*
 * Builds an immutable scene from a list of annotation objects, with one layer per object, reusing
 * as much of the previous scene as it can. The build first keeps an unchanged prefix, then goes
 * through the remaining objects in order, copying, translating or rebuilding each layer. Order
 * matters because sampling layers render the layers already built beneath them. A layer that can't
 * be made becomes an empty one with a recorded failure, so layer indexes keep matching object
 * indexes.
 */
#include "render/scene_build.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/object_geometry.hpp"
#include "annotation/style.hpp"
#include "annotation/outline.hpp"
#include "render/local_fill_scene.hpp"
#include "render/output_projection.hpp"
#include "render/scene_paint.hpp"
#include "render/scene_shapes.hpp"
#include "render/smart_effect_scene.hpp"
#include "render/text_raster.hpp"
#include "annotation/effect_shape.hpp"

namespace brivanta::render {

namespace {

using annotation::HighlighterBlend;
using annotation::Tool;

// These tools need pixels from below, so their layers can't be carried over on object equality
// alone, and they are skipped once the scene has a failure.
bool is_sampling_tool(Tool tool) {
    return tool == Tool::Mosaic || tool == Tool::Blur || tool == Tool::MosaicBrush || tool == Tool::BlurBrush ||
           tool == Tool::LocalFill || tool == Tool::PixelEraser;
}

bool is_multiply(const AnnotationObject& o) {
    return o.tool == Tool::Highlighter && o.style.highlighter_blend == HighlighterBlend::Multiply;
}

// Whether the layer depends only on the object, not on what lies below it.
bool is_self_contained(const AnnotationObject& o) {
    // Spotlights are excluded because one layer merges all of them, so it can change while a given
    // spotlight object stays equal.
    return !is_sampling_tool(o.tool) && o.tool != Tool::Spotlight && !o.effect_regions && !is_multiply(o);
}

// Tools listed here are drawn from a mesh by `vector_layer`; the others are dispatched by the
// switch in `layer_by_tool`.
bool is_vector_tool(Tool tool) {
    switch (tool) {
        case Tool::Rectangle: case Tool::Ellipse: case Tool::Triangle: case Tool::Diamond: case Tool::Star:
        case Tool::Arrow: case Tool::Pen: case Tool::Highlighter: case Tool::HighlighterRect: case Tool::Polyline:
            return true;
        default:
            return false;
    }
}

StrokeStyle stroke_style(const AnnotationStyle& style) { return {style.width, style.dashed}; }

std::shared_ptr<const BgraImage> share(BgraImage image) { return std::make_shared<const BgraImage>(std::move(image)); }

// A one-pixel image at the canvas origin takes the place of an object with nothing to show on the
// canvas, so the object still has its layer.
SceneLayer transparent_image_layer() {
    return ImageLayer{{{0, 0, 1, 1}, share(new_bgra_image({0, 0, 1, 1}))}};
}

// Everything one build carries from object to object.
class SceneBuilder {
public:
    // The builder keeps references to its arguments, so they must outlive `build`; the finished
    // scene takes its own copies of the objects and source.
    SceneBuilder(const Scene& previous, std::span<const AnnotationObject> objects, const SceneSource& source,
                 const BuildOptions& options)
        : previous_(previous), objects_(objects), source_(source), options_(options) {}

    SharedScene build();

private:
    std::size_t reusable_prefix() const;
    SceneLayer build_layer(std::size_t index);
    std::optional<SceneLayer> reuse_moved(std::size_t index);
    bool reuse_same_index(std::size_t index);
    core::Result<SceneLayer> layer_by_tool(std::size_t index);
    core::Result<SceneLayer> vector_layer(std::size_t index);
    core::Result<SceneLayer> spotlight_layer();
    core::Result<SceneLayer> smart_layer(const AnnotationObject& object) {
        BRIVANTA_TRY(auto pieces, compose_smart_effect(object, source_, *scene_));
        return SceneLayer{SmartEffectImagesLayer{std::move(pieces)}};
    }
    core::Result<BgraImage> render_below(const PixelRect& rect) const;
    core::Result<SceneLayer> effect_image_layer(const AnnotationObject& object);
    core::Result<SceneLayer> mosaic_cells_layer(const AnnotationObject& object);
    core::Result<SceneLayer> pixel_eraser_layer(const AnnotationObject& object);
    core::Result<std::vector<std::shared_ptr<const MultiplyTile>>> multiply_tiles(const AnnotationObject& object);
    void fail(std::size_t index, std::string message);
    // The live stroke is the one still being drawn. It skips both reuse paths and gets its mesh
    // from the incremental cache.
    bool is_live(std::size_t index) const { return options_.live_stroke && index == options_.live_index; }

    const Scene& previous_;
    std::span<const AnnotationObject> objects_;
    const SceneSource& source_;
    const BuildOptions& options_;
    // True when the previous scene has the same source. Cached results that depend on source
    // pixels are valid only then.
    bool compatible_ = false;
    // Set once the shared spotlight layer exists or has been attempted; later spotlights then get
    // empty layers.
    bool spotlight_built_ = false;
    // The scene under construction. While object i is being built its layers are those of objects
    // 0 to i - 1, which is what makes it usable as "everything below".
    std::shared_ptr<Scene> scene_ = std::make_shared<Scene>();
};

// Counts the leading objects whose layers can be copied without looking at them again. Equal
// objects set the upper limit, and each later check can only lower it.
std::size_t SceneBuilder::reusable_prefix() const {
    if (!compatible_) return 0;
    const auto& old = previous_.objects;
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < objects_.size() && annotation::annotation_equals(old[prefix], objects_[prefix]))
        ++prefix;
    // The stroke that was in progress is built again, so its incremental mesh isn't frozen into
    // the prefix.
    if (previous_.stroke_in_progress) prefix = std::min(prefix, *previous_.stroke_in_progress);
    // Moved objects must pass through `reuse_moved`, which hands their entries on to the new
    // scene; copying the layer alone would drop the entry.
    for (const auto& entry : previous_.moved) prefix = std::min(prefix, entry->index);
    // A change in the spotlight sequence changes the one spotlight layer, built at the first one.
    std::vector<const AnnotationObject*> old_lights, new_lights;
    std::optional<std::size_t> first_old, first_new;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (old[i].tool == Tool::Spotlight) {
            old_lights.push_back(&old[i]);
            if (!first_old) first_old = i;
        }
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].tool == Tool::Spotlight) {
            new_lights.push_back(&objects_[i]);
            if (!first_new) first_new = i;
        }
    const bool same_lights = old_lights.size() == new_lights.size() &&
                             std::equal(old_lights.begin(), old_lights.end(), new_lights.begin(),
                                        [](auto* a, auto* b) { return annotation::annotation_equals(*a, *b); });
    // With spotlights at 1 and 4, a change to the second would leave a prefix of 4 and keep the
    // old merged layer at 1. Cutting the prefix to 1 rebuilds that layer with both holes. The old
    // index counts too, for a first spotlight that was removed.
    if (!same_lights) {
        if (first_new) prefix = std::min(prefix, *first_new);
        if (first_old) prefix = std::min(prefix, *first_old);
    }
    return prefix;
}

void SceneBuilder::fail(std::size_t index, std::string message) { scene_->failures.emplace_back(index, std::move(message)); }

core::Result<BgraImage> SceneBuilder::render_below(const PixelRect& rect) const {
    // `scene_` holds just the layers before the current object at this point, so the object can't
    // sample itself or anything above it.
    return render_scene_region(*scene_, source_, rect);
}

// Serves an object being dragged by shifting its finished mesh instead of building it anew. It
// works from an entry pairing an object with the layer made for it, and returns nothing when a
// full build is needed.
std::optional<SceneLayer> SceneBuilder::reuse_moved(std::size_t index) {
    const AnnotationObject& object = objects_[index];
    std::shared_ptr<const MovedEntry> entry;
    for (const auto& e : previous_.moved)
        if (e->index == index) entry = e;
    const bool moving = std::find(options_.moving.begin(), options_.moving.end(), index) != options_.moving.end();
    // On the first step of a drag there is no entry yet, so one is made from the previous scene.
    // Layers that aren't plain vector layers, that failed or that belong to a stroke in progress
    // don't qualify.
    if (!entry && moving && !is_live(index) && index < previous_.layers.size() &&
        layer_kind(previous_.layers[index]) == LayerKind::Vector && previous_.stroke_in_progress != index &&
        std::none_of(previous_.failures.begin(), previous_.failures.end(), [&](const auto& f) { return f.first == index; })) {
        entry = std::make_shared<const MovedEntry>(MovedEntry{previous_.objects[index], previous_.layers[index], index});
    }
    if (!entry) return std::nullopt;
    // An object that hasn't changed since its entry was made keeps its layer even when it is no
    // longer moving. The entry is passed on so that the next build finds it.
    if (annotation::annotation_equals(entry->object, object)) {
        scene_->moved.push_back(entry);
        return entry->layer;
    }
    if (!moving) return std::nullopt;
    const AnnotationObject& old = entry->object;
    // Everything but the position has to match, since a translated mesh can't express a new style,
    // rotation or number of points.
    const bool same_shape = old.tool == object.tool && annotation::annotation_style_equals(old.style, object.style) &&
                            old.text == object.text && old.rotation == object.rotation &&
                            old.fill_geometry.is_stroke() && object.fill_geometry.is_stroke() && !old.effect_regions &&
                            !object.effect_regions && old.points.size() == object.points.size() && !old.points.empty();
    if (!same_shape || layer_kind(entry->layer) != LayerKind::Vector) return std::nullopt;
    // The shift is read from the first point and then checked against the rest: (10, 10), (50, 20)
    // moved to (13, 14), (53, 24) gives dx = 3 and dy = 4 for both. Resizing moves the points by
    // different amounts and fails the check.
    const float dx = object.points[0].x - old.points[0].x, dy = object.points[0].y - old.points[0].y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
    const auto cached = object_points(old), moved = object_points(object);
    if (!core::points_are_translation(cached, moved, dx, dy)) return std::nullopt;
    const VectorLayer& layer = std::get<VectorLayer>(entry->layer);
    VectorLayer translated = layer;
    // The path and segments come from the new object; only the mesh is derived from the old layer.
    auto path = std::make_shared<vector::VectorPath>(annotation::annotation_rotated_path(object));
    translated.mesh = std::make_shared<const VectorMesh>(
        translate_vector_mesh(*layer.mesh, dx, dy, *path));
    translated.segments = std::make_shared<const std::vector<LineSegment>>(vector::flatten_vector_path(*path));
    translated.path = std::move(path);
    // The new entry stores the object at its new place, so the next step measures its shift from
    // here rather than from the start of the drag.
    scene_->moved.push_back(std::make_shared<const MovedEntry>(MovedEntry{object, translated, index}));
    return SceneLayer{translated};
}

// Copies the layer of an equal object behind the prefix, for example when only something beneath
// it changed. On success it has already appended the layer, so the caller must not append another.
bool SceneBuilder::reuse_same_index(std::size_t index) {
    if (is_live(index) || previous_.stroke_in_progress == index || index >= previous_.objects.size()) return false;
    // Objects with a moved entry are left to `reuse_moved`, which keeps the entry going.
    if (std::any_of(previous_.moved.begin(), previous_.moved.end(), [&](const auto& e) { return e->index == index; }))
        return false;
    const AnnotationObject& object = objects_[index];
    if (!is_self_contained(object) || !annotation::annotation_equals(previous_.objects[index], object)) return false;
    scene_->layers.push_back(previous_.layers[index]);
    // The failure travels with the layer; without it a failed object's empty layer would look like
    // a successful result.
    for (const auto& failure : previous_.failures)
        if (failure.first == index) scene_->failures.push_back(failure);
    return true;
}

core::Result<SceneLayer> SceneBuilder::vector_layer(std::size_t index) {
    const AnnotationObject& object = objects_[index];
    auto path = std::make_shared<const vector::VectorPath>(annotation::annotation_rotated_path(object));
    auto segments = std::make_shared<const std::vector<LineSegment>>(vector::flatten_vector_path(*path));
    // These shapes are filled polygons, so the stored style is set to filled with no stroke width,
    // whatever the object's own style says.
    if ((object.tool == Tool::Rectangle && object.style.filled) || object.tool == Tool::HighlighterRect) {
        BRIVANTA_TRY(VectorMesh mesh, build_polygon_fill_path(path->fills));
        AnnotationStyle style = object.style;
        style.width = 0.0f;
        style.filled = true;
        return SceneLayer{VectorLayer{std::make_shared<const VectorMesh>(std::move(mesh)), path, segments,
                                      style, false}};
    }
    const bool arrow = object.tool == Tool::Arrow;
    std::shared_ptr<const VectorMesh> mesh;
    // Being live takes precedence over multiply blending when the mesh is chosen, but a live
    // multiply stroke still gets its tiles below.
    if (is_live(index)) {
        BRIVANTA_TRY(auto cache, build_incremental_stroke_mesh(*path, stroke_style(object.style), arrow,
                                                                          previous_.stroke_cache.get()));
        auto shared = std::make_shared<const IncrementalStrokeMesh>(std::move(cache));
        // The aliasing constructor makes `mesh` point into the cache while sharing ownership of
        // all of it, so the layer keeps the cache alive and no mesh is copied.
        mesh = std::shared_ptr<const VectorMesh>(shared, &shared->mesh);
        scene_->stroke_cache = shared;
    } else if (is_multiply(object)) {
        BRIVANTA_TRY(auto merged, build_merged_stroke_mesh(*path, stroke_style(object.style), false));
        mesh = std::make_shared<const VectorMesh>(std::move(merged));
    } else {
        BRIVANTA_TRY(auto stroke, build_stroke_mesh(*path, stroke_style(object.style), arrow));
        mesh = std::make_shared<const VectorMesh>(std::move(stroke));
    }
    VectorLayer layer{mesh, path, segments, object.style, arrow};
    if (!is_multiply(object)) return SceneLayer{layer};
    layer.arrow = false;
    BRIVANTA_TRY(auto tiles, multiply_tiles(object));
    // No tiles means the stroke has no pixel bounds on the canvas, so there is nothing to paint.
    if (tiles.empty()) return SceneLayer{EmptyLayer{}};
    return SceneLayer{MultiplyHighlightLayer{
        layer, std::make_shared<const std::vector<std::shared_ptr<const MultiplyTile>>>(std::move(tiles))}};
}

core::Result<std::vector<std::shared_ptr<const MultiplyTile>>> SceneBuilder::multiply_tiles(const AnnotationObject& object) {
    std::vector<std::shared_ptr<const MultiplyTile>> tiles;
    const auto r = annotation_pixel_bounds(object, source_.canvas);
    if (!r) return tiles;
    // A tile is fully determined by the source, the marker colour and its two rectangles. With the
    // source known to be equal, matching the other three is enough to share it.
    const auto find_shared = [&](const Scene& scene, const MultiplyTileRects& rects)
        -> std::shared_ptr<const MultiplyTile> {
        for (const SceneLayer& layer : scene.layers) {
            if (layer_kind(layer) != LayerKind::MultiplyHighlight) continue;
            for (const auto& tile : *std::get<MultiplyHighlightLayer>(layer).tiles)
                if (tile->colour == object.style.color && tile->core == rects.core && tile->expanded == rects.expanded)
                    return tile;
        }
        return nullptr;
    };
    // Tiles are made from the source alone, without the annotations below the stroke.
    const TileSet bare = source_.tile_set();
    for (const auto& rects : multiply_tile_rects(*r, source_.canvas)) {
        auto tile = find_shared(*scene_, rects);
        // The scene being built is searched first, so strokes of one colour share tiles within it.
        // The previous scene's tiles hold source pixels and are considered only when its source is
        // the same.
        if (!tile && compatible_) tile = find_shared(previous_, rects);
        if (!tile) {
            tile = std::make_shared<const MultiplyTile>(MultiplyTile{
                share(multiply_tile_image(compose_tile_canvas(bare, rects.expanded),
                                                            object.style.color)),
                rects.core, rects.expanded, object.style.color});
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

core::Result<SceneLayer> SceneBuilder::effect_image_layer(const AnnotationObject& object) {
    const auto r = annotation_pixel_bounds(object, source_.canvas);
    if (!r) return transparent_image_layer();
    const std::uint32_t block = effect_block_size(object.style.block_size);
    // The margin gives edge pixels real neighbours. For block 16 it is 32 pixels, while three blur
    // passes of radius 5 reach 15 and a mosaic cell extends at most 15 past R.
    const PixelRect sample_rect = grow_clamped(*r, 2 * block, source_.canvas);
    BRIVANTA_TRY(BgraImage sample, render_below(sample_rect));
    // Brushes paint where their stroke has coverage, shapes where they hold the pixel's centre.
    const bool brush = object.tool == Tool::MosaicBrush || object.tool == Tool::BlurBrush;
    // One byte per pixel of R. Any nonzero coverage counts as inside, so a brush's soft edge turns
    // into a hard one here.
    std::vector<std::uint8_t> inside;
    if (brush) {
        inside = rasterize_stroke_coverage(object, *r).bytes;
    } else if (const auto shape = annotation::annotation_effect_shape(object)) {
        inside = annotation::effect_shape_pixel_mask(*shape, *r);
    } else {
        // An object without an effect shape gets an all-zero mask, and so an image with nothing
        // painted in it.
        inside.assign(static_cast<std::size_t>(r->area()), 0);
    }
    const auto kind = (object.tool == Tool::Blur || object.tool == Tool::BlurBrush) ? EffectKind::Blur
                                                                                   : EffectKind::Mosaic;
    BRIVANTA_TRY(BgraImage image, build_effect_image(kind, std::move(sample), sample_rect, *r, block, inside));
    return SceneLayer{ImageLayer{{*r, share(std::move(image))}}};
}

core::Result<SceneLayer> SceneBuilder::mosaic_cells_layer(const AnnotationObject& object) {
    const annotation::Rect b = annotation::annotation_rotated_bounds(object);
    const auto r = image::pixel_rect_in_canvas({b.x, b.y, b.width, b.height}, source_.canvas);
    using Cells = std::vector<MosaicCell>;
    if (!r) return SceneLayer{MosaicCellsLayer{std::make_shared<const Cells>()}};
    const std::uint32_t block = effect_block_size(object.style.block_size);
    const PixelRect grid = mosaic_grid_rect(*r, block, source_.canvas);
    // The whole grid is rendered rather than R alone, so that cells cut by R's edge are still
    // averaged over their full area.
    BRIVANTA_TRY(BgraImage image, render_below(grid));
    return SceneLayer{MosaicCellsLayer{std::make_shared<const Cells>(mosaic_cells(image, grid, *r, block))}};
}

core::Result<SceneLayer> SceneBuilder::pixel_eraser_layer(const AnnotationObject& object) {
    const auto r = annotation_pixel_bounds(object, source_.canvas);
    if (!r) return SceneLayer{EmptyLayer{}};
    // Two versions of the same region are needed: the bare source to bring back, and the picture
    // as it stands. The copy is taken before painting so that `bare` stays free of annotations.
    BgraImage bare = compose_tile_canvas(source_.tile_set(), *r);
    BgraImage current = bare;
    BRIVANTA_TRY_VOID(paint_scene_into_image(*scene_, current, *r));
    const CoverageMask mask = rasterize_stroke_coverage(object, *r);
    BgraImage image = pixel_eraser_image(bare, std::move(current), mask, object.style.opacity);
    return SceneLayer{ReplaceImageLayer{{*r, share(std::move(image))}}};
}

core::Result<SceneLayer> SceneBuilder::spotlight_layer() {
    if (spotlight_built_) return SceneLayer{EmptyLayer{}};
    // Set before rendering, so a failure is recorded once, at the first spotlight, and not
    // repeated for the others.
    spotlight_built_ = true;
    const AnnotationObject* last = nullptr;
    std::vector<SpotlightHole> holes;
    // All spotlights are collected, including those after the current object. Each hole keeps its
    // own radius and rotation, while colour, width and opacity come from the last one.
    for (const AnnotationObject& o : objects_) {
        if (o.tool != Tool::Spotlight) continue;
        last = &o;
        const annotation::Rect b = annotation::annotation_bounds(o);
        holes.push_back({{b.x, b.y, b.width, b.height}, o.style.radius, o.rotation});
    }
    if (!last) return render_error(core::ErrorKind::internal, "聚光灯集合为空");
    BRIVANTA_TRY(auto layer, render_spotlight_holes(
                                 holes, {last->style.color, last->style.width, last->style.opacity}, source_.canvas));
    return SceneLayer{SpotlightSceneLayer{std::make_shared<const SpotlightLayer>(std::move(layer))}};
}

core::Result<SceneLayer> SceneBuilder::layer_by_tool(std::size_t index) {
    const AnnotationObject& object = objects_[index];
    if (is_vector_tool(object.tool)) return vector_layer(index);
    switch (object.tool) {
        case Tool::Mosaic:
            // Upright, square-cornered mosaics can be described by coloured cells. A rotation or
            // corner radius cuts through cells and needs the per-pixel image.
            if (object.rotation == 0.0f && !(object.style.effect_radius > 0.0f)) return mosaic_cells_layer(object);
            return effect_image_layer(object);
        case Tool::Blur: case Tool::MosaicBrush: case Tool::BlurBrush:
            return effect_image_layer(object);
        case Tool::Text: case Tool::Serial: {
            BRIVANTA_TRY(auto drawn, rasterize_rotated_text(object, source_.canvas));
            if (!drawn) return transparent_image_layer();
            return SceneLayer{ImageLayer{{drawn->first, share(std::move(drawn->second))}}};
        }
        case Tool::LocalFill: {
            BRIVANTA_TRY(auto pass, local_fill_scene_pass(object, source_, *scene_));
            if (std::holds_alternative<NothingToAdd>(pass)) return SceneLayer{EmptyLayer{}};
            return SceneLayer{LocalFillImagesLayer{std::get<LocalFillFilled>(pass).tiles}};
        }
        case Tool::Spotlight:
            return spotlight_layer();
        case Tool::PixelEraser:
            return pixel_eraser_layer(object);
        default: {
            // Dashed or translucent shapes are rasterised into an image; solid opaque ones stay as
            // line segments.
            if (object.style.dashed || object.style.opacity < 1.0f) {
                auto shape = rasterize_shape_layer(object, source_.canvas);
                if (!shape) return transparent_image_layer();
                return SceneLayer{ImageLayer{{shape->first, share(std::move(shape->second))}}};
            }
            return SceneLayer{SegmentsLayer{std::make_shared<const std::vector<LineSegment>>(annotation_rotated_outline_segments(object)),
                                            object.style}};
        }
    }
}

// Tries the moved entry first, then builds from scratch. Errors end here: they are recorded under
// the object's index and the object gets an empty layer, so the build carries on.
SceneLayer SceneBuilder::build_layer(std::size_t index) {
    const AnnotationObject& object = objects_[index];
    if (compatible_) {
        if (auto moved = reuse_moved(index)) return *moved;
    }
    if (object.tool == Tool::Watermark) {
        // The cast matters because std::isspace is undefined for negative values, which bytes of
        // non-ASCII text can be when char is signed.
        const bool blank = std::all_of(object.text.begin(), object.text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        if (blank) return EmptyLayer{};
        if (auto checked = validate_target_text(object, OutputProjection::identity(source_.canvas));
            !checked) {
            fail(index, checked.error().message().zh);
            return EmptyLayer{};
        }
        // The text isn't drawn at this stage; the layer keeps a copy of the object.
        return WatermarkTextLayer{std::make_shared<const AnnotationObject>(object)};
    }
    // Painting refuses a scene with failures, so the pixels below can't be relied on. The layer
    // stays empty without a failure of its own, leaving the original message as the first.
    if ((is_sampling_tool(object.tool) || is_multiply(object)) && !scene_->failures.empty()) return EmptyLayer{};
    // Effect regions take precedence over the object's tool.
    auto layer = object.effect_regions ? smart_layer(object) : layer_by_tool(index);
    if (!layer) {
        fail(index, layer.error().message().zh);
        return EmptyLayer{};
    }
    return std::move(*layer);
}

SharedScene SceneBuilder::build() {
    // This must come first, since `reusable_prefix` returns 0 unless the sources match.
    compatible_ = previous_.source && scene_sources_equal(*previous_.source, source_);
    const std::size_t prefix = reusable_prefix();
    scene_->source = source_;
    scene_->objects.assign(objects_.begin(), objects_.end());
    // Relies on the previous scene having one layer per object, so the prefix counts both.
    scene_->layers.assign(previous_.layers.begin(), previous_.layers.begin() + static_cast<std::ptrdiff_t>(prefix));
    for (const auto& failure : previous_.failures)
        if (failure.first < prefix) scene_->failures.push_back(failure);
    // Rendered regions contain source pixels, so the cache is shared only between scenes with
    // equal sources; otherwise the new scene keeps its own empty one.
    if (compatible_) scene_->region_cache = previous_.region_cache;
    // A spotlight in the prefix means the merged layer was copied with it, so later spotlights
    // must not build a second one.
    for (std::size_t i = 0; i < prefix; ++i)
        if (objects_[i].tool == Tool::Spotlight) spotlight_built_ = true;
    for (std::size_t i = prefix; i < objects_.size(); ++i) {
        if (compatible_ && reuse_same_index(i)) {
            if (objects_[i].tool == Tool::Spotlight) spotlight_built_ = true;
            continue;
        }
        scene_->layers.push_back(build_layer(i));
    }
    if (options_.live_stroke && options_.live_index < objects_.size()) scene_->stroke_in_progress = options_.live_index;
    // Done last, when the list holds both the inherited failures and the new ones.
    for (const auto& failure : scene_->failures) scene_->failure_messages.push_back(failure.second);
    return scene_;
}

}  // namespace

// Without a previous scene an empty one stands in. It has no source, so nothing is compatible and
// every layer is built. `base` also keeps the previous scene alive while the builder refers to it.
SharedScene build_scene(const SharedScene& previous, std::span<const AnnotationObject> objects,
                        const SceneSource& source, const BuildOptions& options) {
    const SharedScene base = previous ? previous : new_empty_scene();
    return SceneBuilder(*base, objects, source, options).build();
}

}  // namespace brivanta::render
