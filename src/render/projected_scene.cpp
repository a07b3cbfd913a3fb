/*
 * Redraws a scene's layers onto an image at output resolution. Control enters at project_scene,
 * which checks sizes and the pairing of layers with objects, then sends the layers in scene order
 * through project_layer to the routine for their kind. Raster pieces and mosaic cells walk output
 * pixels and look back into the canvas through sample_point, while meshes become projected
 * outlines that are painted into the image. The routines share one target, which must already hold
 * the projected source, so layer order decides what lies on top.
 */
#include "render/projected_scene.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/outline.hpp"
#include "render/mesh_coverage.hpp"
#include "render/scene_paint.hpp"
#include "render/projected_text.hpp"

namespace brivanta::render {

namespace {

core::Error projection_error(const std::string& zh) { return render_error(core::ErrorKind::internal, zh); }

bool is_identity(const OutputProjection& p) {
    return p.output_width == p.source.width && p.output_height == p.source.height && p.scale_x == 1.0f &&
           p.scale_y == 1.0f && p.offset_x == 0.0f && p.offset_y == 0.0f;
}


core::PointF sample_point(const OutputProjection& p, std::uint32_t i, std::uint32_t j) {
    return {(static_cast<float>(i) + 0.5f + p.offset_x) / p.scale_x + static_cast<float>(p.source.x),
            (static_cast<float>(j) + 0.5f + p.offset_y) / p.scale_y + static_cast<float>(p.source.y)};
}

// Half-open on the right and bottom, so a point on the edge shared by two adjacent rectangles
// belongs to just one of them.
bool inside(const PixelRect& r, core::PointF p) {
    return p.x >= static_cast<float>(r.x) && p.x < static_cast<float>(r.x) + static_cast<float>(r.width) &&
           p.y >= static_cast<float>(r.y) && p.y < static_cast<float>(r.y) + static_cast<float>(r.height);
}

core::RectF to_rect_f(const PixelRect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height)};
}

// Works backwards from output to canvas, so enlarging leaves no holes: at scale 2, with source and
// offset at 0, canvas column 10 is sampled by output columns 20 and 21, at 10.25 and 10.75. The
// piece's image must be exactly piece.rect.width pixels wide, since that width serves as the row
// stride.
void project_image_piece(const ImagePiece& piece, BgraImage& target, const OutputProjection& p) {
    const auto out = project_rect_to_output(p, to_rect_f(piece.rect), 0.0f);
    if (!out) return;
    for (std::uint32_t j = out->y; j < out->y + out->height; ++j)
        for (std::uint32_t i = out->x; i < out->x + out->width; ++i) {
            const auto s = sample_point(p, i, j);
            // The output rectangle holds the pixels the piece touches, so the centre of a border
            // pixel can fall outside the piece. Without this test the unsigned subtractions below
            // could wrap and index outside the image.
            if (!inside(piece.rect, s)) continue;
            const auto lx = static_cast<std::uint32_t>(std::floor(s.x)) - piece.rect.x;
            const auto ly = static_cast<std::uint32_t>(std::floor(s.y)) - piece.rect.y;
            const std::uint8_t* src = piece.image->pixels.data() + (static_cast<std::size_t>(ly) * piece.rect.width + lx) * 4;
            if (src[3] == 0) continue;
            blend_bgra_pixel(target.pixels.data() + (static_cast<std::size_t>(j) * target.width + i) * 4, src[0],
                                     src[1], src[2], static_cast<float>(src[3]) / 255.0f);
        }
}

// The colour is packed as 0xRRGGBB, so 0x112233 becomes {0x33, 0x22, 0x11}, the byte order of the
// target.
std::array<std::uint8_t, 3> bgr_of(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

core::Result<void> project_vector_mesh(const VectorMesh& mesh, const annotation::AnnotationStyle& style,
                                       BgraImage& target, const OutputProjection& p) {
    BRIVANTA_TRY(auto prepared, prepare_projected_mesh(mesh, p));
    if (prepared)
        paint_projected_mesh_colour(prepared->outline, prepared->box, target, style.color,
                                    std::clamp(style.opacity, 0.0f, 1.0f));
    return core::ok();
}

core::Result<void> project_multiply(const MultiplyHighlightLayer& layer, BgraImage& target,
                                    const OutputProjection& p) {
    BRIVANTA_TRY(auto prepared, prepare_projected_mesh(*layer.stroke.mesh, p));
    if (!prepared) return core::ok();
    const auto& [outline, box] = *prepared;
    RowScratch scratch;
    for (const auto& tile : *layer.tiles) {
        // The stroke outline is prepared once and serves all tiles. Clipping each tile's core to
        // the stroke's box means rows are walked only where the two can meet.
        const auto core_out = project_rect_to_output(p, to_rect_f(tile->core), 0.0f);
        const auto meet = core_out ? core::intersect(*core_out, box) : std::nullopt;
        if (!meet) continue;
        for (std::uint32_t row = meet->y; row < meet->y + meet->height; ++row)
            coverage_span_image_over({outline, row, meet->x, meet->x + meet->width, scratch}, target, p,
                                                    *tile->image, tile->core, tile->expanded, layer.stroke.style.opacity);
    }
    return core::ok();
}

core::Result<void> project_pixel_eraser(const annotation::AnnotationObject& object, BgraImage& target,
                                        const SceneSource& source, const OutputProjection& p) {
    const auto path = annotation::annotation_rotated_path(object);
    BRIVANTA_TRY(const auto mesh, build_merged_stroke_mesh(path, {object.style.width, object.style.dashed}, false));
    BRIVANTA_TRY(auto prepared, prepare_projected_mesh(mesh, p));
    if (!prepared) return core::ok();
    const auto& [outline, box] = *prepared;
    // The replacement pixels come from the scene source, not from the target, which by now may
    // carry earlier layers.
    const TileSet tiles = source.tile_set();
    RowScratch scratch;
    for (std::uint32_t row = box.y; row < box.y + box.height; ++row)
        coverage_span_image_replace({outline, row, box.x, box.x + box.width, scratch}, target, p, tiles,
                                                   object.style.opacity);
    return core::ok();
}

core::Result<void> project_spotlight(const SpotlightLayer& layer, BgraImage& target, const OutputProjection& p) {
    const auto out = project_rect_to_output(p, to_rect_f(layer.canvas), 0.0f);
    if (!out) return core::ok();
    BRIVANTA_TRY(const ProjectedOutline holes, index_projected_edges(layer.hole_index.segments, p, *out));
    BRIVANTA_TRY(const ProjectedOutline ring, project_mesh_outline(layer.ring_mesh, p, *out));
    const core::RectF canvas = to_rect_f(layer.canvas);
    const auto colour = bgr_of(layer.style.color);
    const std::uint8_t bgr[3] = {colour[0], colour[1], colour[2]};
    RowScratch scratch;
    for (std::uint32_t row = out->y; row < out->y + out->height; ++row) {
        // On each row the dimming comes first and the ring second, so the ring's colour lies over
        // the dimmed area and is not darkened by it.
        coverage_span_dim_outside({holes, row, out->x, out->x + out->width, scratch}, target, p, canvas,
                                                 layer.style.opacity);
        coverage_span_colour_in_rect({ring, row, out->x, out->x + out->width, scratch}, target, p,
                                                    canvas, bgr);
    }
    return core::ok();
}

// Cells overwrite the target with full alpha instead of blending. Adjacent cells may both touch an
// output column, and the centre test gives it to one: at scale 1.25 the edge between cells 0–10
// and 10–20 lands at 12.5, column 12 samples 12.5 / 1.25 = 10, and only the second cell writes it.
void project_cells(const std::vector<MosaicCell>& cells, BgraImage& target, const OutputProjection& p) {
    for (const auto& cell : cells) {
        const auto out = project_rect_to_output(p, to_rect_f(cell.rect), 0.0f);
        if (!out) continue;
        const auto colour = bgr_of(cell.colour);
        for (std::uint32_t j = out->y; j < out->y + out->height; ++j)
            for (std::uint32_t i = out->x; i < out->x + out->width; ++i) {
                if (!inside(cell.rect, sample_point(p, i, j))) continue;
                std::uint8_t* d = target.pixels.data() + (static_cast<std::size_t>(j) * target.width + i) * 4;
                d[0] = colour[0], d[1] = colour[1], d[2] = colour[2], d[3] = 255;
            }
    }
}

bool is_text_object(const annotation::AnnotationObject& object) {
    using annotation::Tool;
    return object.tool == Tool::Text || object.tool == Tool::Watermark || object.tool == Tool::Serial;
}

core::Result<void> project_layer(const SceneLayer& layer, const annotation::AnnotationObject& object,
                                 BgraImage& target, const SceneSource& source, const OutputProjection& p) {
    switch (layer_kind(layer)) {
        case LayerKind::Empty: return core::ok();
        case LayerKind::ReplaceImage: return project_pixel_eraser(object, target, source, p);
        case LayerKind::Image:
            // Text is drawn again at the output size rather than resampled from its canvas-size layer.
            if (is_text_object(object)) return render_projected_text(object, target, p);
            project_image_piece(std::get<ImageLayer>(layer).piece, target, p);
            return core::ok();
        case LayerKind::WatermarkText:
            // The object comes from the layer itself here, not from the scene's list.
            return render_projected_text(*std::get<WatermarkTextLayer>(layer).object, target, p);
        case LayerKind::LocalFillImages:
            for (const auto& piece : *std::get<LocalFillImagesLayer>(layer).pieces) project_image_piece(piece, target, p);
            return core::ok();
        case LayerKind::SmartEffectImages:
            for (const auto& piece : *std::get<SmartEffectImagesLayer>(layer).pieces) project_image_piece(piece, target, p);
            return core::ok();
        case LayerKind::SpotlightLayer: return project_spotlight(*std::get<SpotlightSceneLayer>(layer).layer, target, p);
        case LayerKind::Vector: {
            const auto& vector = std::get<VectorLayer>(layer);
            return project_vector_mesh(*vector.mesh, vector.style, target, p);
        }
        case LayerKind::MultiplyHighlight: return project_multiply(std::get<MultiplyHighlightLayer>(layer), target, p);
        case LayerKind::Segments: {
            const auto& segments = std::get<SegmentsLayer>(layer);
            vector::VectorPath path;
            // Segments arrive without a mesh, so they are gathered into one path and stroked here,
            // after which they take the same route as vector layers.
            for (const auto& s : *segments.segments) path.segments.push_back(vector::VectorSegment::line({s.x0, s.y0}, {s.x1, s.y1}));
            BRIVANTA_TRY(const auto mesh, build_merged_stroke_mesh(path, {segments.style.width, segments.style.dashed}, false));
            return project_vector_mesh(mesh, segments.style, target, p);
        }
        case LayerKind::MosaicCells:
            project_cells(*std::get<MosaicCellsLayer>(layer).cells, target, p);
            return core::ok();
    }
    return core::ok();
}

}  // namespace

core::Result<void> project_scene(const Scene& scene, BgraImage& target, const SceneSource& source,
                                 const OutputProjection& projection, bool identity_shortcut) {
    // The product of two 32-bit sides fits 64 bits. The limit is 2^62 − 1 pixels because at four
    // bytes each they come to 2^64 − 4, which 64 bits can still count.
    if (static_cast<std::uint64_t>(projection.output_width) * projection.output_height > (std::uint64_t{1} << 62) - 1)
        return projection_error("投影输出大小溢出");
    if (target.width != projection.output_width || target.height != projection.output_height ||
        !target.has_consistent_size())
        return projection_error("场景投影与输出像素尺寸不一致");
    // The direct route is taken before the pairing and failure checks below, so those guard only
    // the projected drawing.
    if (identity_shortcut && is_identity(projection))
        return paint_scene_into_image(scene, target, projection.source);
    // The loop reads layers[i] together with objects[i], so lists of different lengths could pair
    // a layer with the wrong object or run past the end.
    if (scene.layers.size() != scene.objects.size())
        return projection_error("场景层与原标注索引不一致，不能放大重绘");
    if (const auto failure = scene.first_failure()) return projection_error(*failure);
    // Layers are composited in order, and the first error ends the loop with the earlier layers
    // already in the target.
    for (std::size_t i = 0; i < scene.layers.size(); ++i)
        BRIVANTA_TRY_VOID(project_layer(scene.layers[i], scene.objects[i], target, source, projection));
    return core::ok();
}

core::Result<void> render_projected_scene(const Scene& scene, BgraImage& target, const SceneSource& source,
                                          const OutputProjection& projection) {
    return project_scene(scene, target, source, projection, false);
}

}  // namespace brivanta::render
