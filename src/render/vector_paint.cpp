/*
 * Paints vector meshes into the device pixels of a window. A placement becomes an output
 * projection, a mesh is prepared under it, and the prepared path is painted in one colour at a
 * given opacity. cached_vector_path can keep prepared paths between calls, while
 * paint_scene_vector_layers prepares each one afresh.
 */
#include "render/vector_paint.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::render {
namespace {

bool positive_finite(float v) { return std::isfinite(v) && v > 0; }

// The window's device pixels as an output projection of the document.
std::optional<OutputProjection> window_projection(const VectorPlacement& p) {
    if (!positive_finite(p.z) || !positive_finite(p.c) || !std::isfinite(p.origin_x) || !std::isfinite(p.origin_y))
        return std::nullopt;
    // With c = 2 and z = 0.5 a document pixel covers 4 device pixels. The quotient is tested again
    // because two finite values can still overflow to infinity or vanish to 0.
    const float scale = p.c / p.z;
    if (!positive_finite(scale)) return std::nullopt;
    OutputProjection projection;
    projection.offset_x = -p.origin_x * p.c;
    projection.offset_y = -p.origin_y * p.c;
    projection.output_width = p.device_width;
    projection.output_height = p.device_height;
    projection.scale_x = scale;
    projection.scale_y = scale;
    return projection;
}

}  // namespace

PreparedVectorPath mesh_to_vector_path(const VectorMesh& mesh, const VectorPlacement& placement) {
    const auto projection = window_projection(placement);
    if (!projection) return nullptr;
    // A mesh that cannot be prepared (a coordinate that is not finite, a broken edge list) draws
    // nothing, as a path without finite points would.
    auto prepared = prepare_projected_mesh(mesh, *projection);
    if (!prepared || !*prepared) return nullptr;
    return std::make_shared<const PreparedMesh>(std::move(**prepared));
}

PreparedVectorPath cached_vector_path(VectorPathCache& cache, std::size_t layer, std::size_t variant,
                                      const VectorMesh& mesh, bool use_cache) {
    if (use_cache && cache.slots.empty()) cache.slots.resize(cache.entries);
    if (!use_cache || layer >= cache.slots.size() || variant > 1) return mesh_to_vector_path(mesh, cache.placement);
    // An empty optional means not built yet; a stored null means built with nothing to draw, and
    // is not tried again. The slot does not notice a changed mesh or placement, so the caller has
    // to clear the slots in that case.
    auto& slot = cache.slots[layer][variant];
    if (!slot) slot = mesh_to_vector_path(mesh, cache.placement);
    return *slot;
}

void paint_vector_path_colour(const PreparedVectorPath& path, std::uint32_t colour, float opacity,
                              BgraImage& window) {
    if (!path || !window.has_consistent_size()) return;
    const float clamped = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    // Alpha is taken to steps of 1/255: an opacity of 0.5 becomes 128/255, about 0.502.
    const float alpha = std::round(clamped * 255.0f) / 255.0f;
    // The path may have been prepared for a window of another size, so its box is cut to this
    // image before painting.
    const auto box = core::intersect(path->box, PixelRect{0, 0, window.width, window.height});
    if (!box || alpha == 0.0f) return;
    paint_projected_mesh_colour(path->outline, *box, window, colour & 0xFFFFFF, alpha);
}

void paint_scene_vector_layers(const Scene& scene, std::uint32_t x, std::uint32_t y, float z, float scale_factor,
                               BgraImage& window) {
    if (!positive_finite(z)) return;
    // The origin is in logical pixels: x = 100 at z = 0.5 puts the document's origin 200 to the
    // left of the window.
    const VectorPlacement placement{-static_cast<float>(x) / z, -static_cast<float>(y) / z, z, scale_factor,
                                    window.width, window.height};
    for (const SceneLayer& layer : scene.layers) {
        if (layer_kind(layer) != LayerKind::Vector) continue;
        const auto& vector = std::get<VectorLayer>(layer);
        if (!vector.mesh) continue;
        paint_vector_path_colour(mesh_to_vector_path(*vector.mesh, placement), vector.style.color, vector.style.opacity,
                                 window);
    }
}

}  // namespace brivanta::render
