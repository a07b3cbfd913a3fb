#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "render/mesh_coverage.hpp"
#include "render/scene.hpp"

// Vector layers painted straight into a window's device pixels, at any zoom: each mesh becomes a
// path prepared once for a placement (its outline projected to device pixels and indexed), which
// paints with the one-device-pixel ramp centred on the mesh's true boundary. There is no GPU here;
// the prepared path stands where a framework path would, and this CPU painter where the
// framework's path anti-aliasing would.
namespace brivanta::render {

// Where the document lands in the window: document point p is drawn at p / z + origin (logical
// pixels), and c device pixels make one logical pixel. The window is device_width × device_height
// device pixels.
struct VectorPlacement {
    float origin_x = 0;
    float origin_y = 0;
    float z = 1;  // document pixels per logical pixel (below 1 when enlarged)
    float c = 1;  // the window's scale factor
    std::uint32_t device_width = 0;
    std::uint32_t device_height = 0;
    friend bool operator==(const VectorPlacement&, const VectorPlacement&) = default;
};

// A prepared path, or null when the mesh yields nothing finite in the window.
using PreparedVectorPath = std::shared_ptr<const PreparedMesh>;

PreparedVectorPath mesh_to_vector_path(const VectorMesh& mesh, const VectorPlacement& placement);

// Prepared paths of a scene's layers for one placement, owned by the caller: two slots a layer
// (0: the layer's mesh, 1: a second mesh of the same layer, the spotlight's outline ring). The
// table is sized to `entries` on first use; a slot is built once and then handed out again, a
// slot whose build gave none stays none.
struct VectorPathCache {
    VectorPlacement placement;
    std::size_t entries = 0;
    std::vector<std::array<std::optional<PreparedVectorPath>, 2>> slots{};
};

// Without `use_cache` the path is built directly with the cache's placement. A layer index past
// the table or a variant above 1 is built directly too.
PreparedVectorPath cached_vector_path(VectorPathCache& cache, std::size_t layer, std::size_t variant,
                                      const VectorMesh& mesh, bool use_cache);

// Paints the path in 0xRRGGBB at alpha round(clamp(opacity, 0, 1) × 255) into `window`, the
// window's device pixels (as large as the placement's window); nothing for a null path.
void paint_vector_path_colour(const PreparedVectorPath& path, std::uint32_t colour, float opacity,
                              BgraImage& window);

// A canvas paint step: every Vector layer of the scene, for a placement whose document origin is
// canvas pixel (x, y) at the window's top-left and `z` document pixels per logical pixel.
void paint_scene_vector_layers(const Scene& scene, std::uint32_t x, std::uint32_t y, float z, float scale_factor,
                               BgraImage& window);

}  // namespace brivanta::render
