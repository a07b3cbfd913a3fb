#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "render/vector_mesh.hpp"

namespace brivanta::render {

using vector::VectorSegment;

// The recipe of a stroke mesh's merged outline: computed at most once, on first request;
// concurrent first requests wait for the one computation.
class LazyOutlineMesh {
public:
    LazyOutlineMesh(VectorPath path, StrokeStyle style, bool arrow)
        : path_(std::move(path)), style_(style), arrow_(arrow) {}

    const VectorPath& path() const { return path_; }
    const StrokeStyle& style() const { return style_; }
    bool arrow() const { return arrow_; }

    // The merged mesh, or a copy of the error the one computation returned.
    core::Result<const VectorMesh*> result();

private:
    VectorPath path_;
    StrokeStyle style_;
    bool arrow_;
    std::once_flag once_;
    std::optional<core::Result<VectorMesh>> result_;
};

// A pen stroke still being drawn, meshed in chunks of 32 segments so that a rebuild
// re-tessellates only from the first changed chunk on.
struct IncrementalStrokeMesh {
    VectorMesh mesh;
    std::vector<VectorSegment> segments;
    std::vector<std::pair<std::size_t, std::shared_ptr<const VectorMesh>>> chunks;
    // Absent when the stroke was meshed in one piece, which leaves nothing to reuse.
    std::optional<StrokeStyle> style;
};

inline constexpr std::size_t kStrokeChunkSegments = 32;

// A plain stroke mesh carrying the recipe of its merged outline (none for an empty mesh).
core::Result<VectorMesh> build_stroke_mesh(const VectorPath& path, const StrokeStyle& style, bool arrow);

// A mesh in which no point is covered twice.
core::Result<VectorMesh> build_merged_stroke_mesh(const VectorPath& path, const StrokeStyle& style,
                                                  bool arrow);

// The mesh whose boundary is the outline of the union: the recipe's result, or the mesh itself.
core::Result<const VectorMesh*> mesh_outline(const VectorMesh& mesh);

// The mesh moved by (dx, dy) without tessellating again; a recipe is rebuilt from `moved_path`
// so the merged outline is recomputed for the new position on demand.
VectorMesh translate_vector_mesh(const VectorMesh& mesh, float dx, float dy, const VectorPath& moved_path);

core::Result<IncrementalStrokeMesh> build_incremental_stroke_mesh(
    const VectorPath& path, const StrokeStyle& style, bool arrow,
    const IncrementalStrokeMesh* previous);

// The closed loops of the mesh's boundary edges (at least three points each).
core::Result<std::vector<std::vector<PointF>>> mesh_boundary_contours(const VectorMesh& mesh);

}  // namespace brivanta::render
