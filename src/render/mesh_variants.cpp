/*
 * Builds stroke meshes with one tessellator, whose last argument selects the merged form. A plain
 * mesh carries a shared recipe that produces its merged outline on first demand, so mesh_outline
 * is the way to the union's boundary, and a moved mesh gets a fresh recipe. A stroke still being
 * drawn is instead joined from chunks shared between successive results. Boundary edges can also
 * be chained into closed loops.
 */
#include "render/mesh_variants.hpp"

#include <algorithm>
#include <unordered_map>

#include "render/raster.hpp"

namespace brivanta::render {

namespace {

core::Error contour_error(const char* zh) { return render_error(core::ErrorKind::internal, zh); }

// Appends `chunk` to `into`, shifting its indices by the vertices already there.
void append_mesh(VectorMesh& into, const VectorMesh& chunk) {
    // Taken before the insert, so it is where the chunk's first vertex lands: with 10 vertices
    // already there, the chunk's index 2 becomes 12.
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    into.vertices.insert(into.vertices.end(), chunk.vertices.begin(), chunk.vertices.end());
    into.aa_offsets.insert(into.aa_offsets.end(), chunk.aa_offsets.begin(), chunk.aa_offsets.end());
    for (const std::uint32_t index : chunk.indices) into.indices.push_back(index + base);
    for (const auto& [from, to] : chunk.boundary_edges) into.boundary_edges.emplace_back(from + base, to + base);
}

std::size_t equal_prefix(const std::vector<VectorSegment>& a, const std::vector<VectorSegment>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

core::Result<const VectorMesh*> LazyOutlineMesh::result() {
    // A returned error is stored too and handed out again on later calls, not retried. The pointer
    // returned below points into `result_`, so it is valid only while this object lives.
    std::call_once(once_, [this] { result_.emplace(build_merged_stroke_mesh(path_, style_, arrow_)); });
    if (!result_->has_value()) return result_->error();
    return &result_->value();
}

core::Result<VectorMesh> build_stroke_mesh(const VectorPath& path, const StrokeStyle& style, bool arrow) {
    BRIVANTA_TRY(VectorMesh mesh, tessellate_vector_path(path, style, arrow, false));
    if (!mesh.empty()) mesh.outline = std::make_shared<LazyOutlineMesh>(path, style, arrow);
    return mesh;
}

core::Result<VectorMesh> build_merged_stroke_mesh(const VectorPath& path, const StrokeStyle& style,
                                                  bool arrow) {
    return tessellate_vector_path(path, style, arrow, true);
}

core::Result<const VectorMesh*> mesh_outline(const VectorMesh& mesh) {
    // This pointer is to the argument itself, so the caller must keep `mesh` alive while using it.
    if (!mesh.outline) return &mesh;
    return mesh.outline->result();
}

VectorMesh translate_vector_mesh(const VectorMesh& mesh, float dx, float dy, const VectorPath& moved_path) {
    VectorMesh moved;
    moved.vertices.reserve(mesh.vertices.size());
    for (const PointF& p : mesh.vertices) moved.vertices.push_back({p.x + dx, p.y + dy});
    // Indices and edges name vertices by position, and the loop above keeps their order, so they
    // hold unchanged.
    moved.indices = mesh.indices;
    moved.boundary_edges = mesh.boundary_edges;
    moved.aa_offsets = mesh.aa_offsets;
    if (mesh.outline)
        moved.outline = std::make_shared<LazyOutlineMesh>(moved_path, mesh.outline->style(), mesh.outline->arrow());
    return moved;
}

core::Result<IncrementalStrokeMesh> build_incremental_stroke_mesh(
    const VectorPath& path, const StrokeStyle& style, bool arrow,
    const IncrementalStrokeMesh* previous) {
    IncrementalStrokeMesh result;
    // Chunks carry only segments and are built without an arrow, so these strokes are meshed
    // whole; `style` stays absent and the next call reuses nothing.
    if (arrow || style.dashed || !path.fills.empty()) {
        BRIVANTA_TRY(result.mesh, tessellate_vector_path(path, style, arrow, false));
        return result;
    }
    if (previous && previous->style && *previous->style == style) {
        const std::size_t equal = equal_prefix(previous->segments, path.segments);
        for (const auto& chunk : previous->chunks) {
            // `first` is the segment index at which the chunk ends, exclusive. With ends 32, 64
            // and 70 and 66 equal segments, the chunks ending at 32 and 64 are kept and work
            // restarts at 64.
            if (chunk.first > equal) break;
            result.chunks.push_back(chunk);
        }
    }
    std::size_t start = result.chunks.empty() ? 0 : result.chunks.back().first;
    while (start < path.segments.size()) {
        const std::size_t end = std::min(start + kStrokeChunkSegments, path.segments.size());
        VectorPath piece;
        piece.segments.assign(path.segments.begin() + static_cast<std::ptrdiff_t>(start),
                              path.segments.begin() + static_cast<std::ptrdiff_t>(end));
        BRIVANTA_TRY(VectorMesh chunk, tessellate_vector_path(piece, style, false, false));
        result.chunks.emplace_back(end, std::make_shared<const VectorMesh>(std::move(chunk)));
        start = end;
    }
    // Kept chunks are copied in again beside the new ones, which costs no tessellation.
    for (const auto& chunk : result.chunks) append_mesh(result.mesh, *chunk.second);
    result.segments = path.segments;
    result.style = style;
    return result;
}

core::Result<std::vector<std::vector<PointF>>> mesh_boundary_contours(const VectorMesh& mesh) {
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> successors;
    for (const auto& [from, to] : mesh.boundary_edges) successors[from].push_back(to);
    std::vector<std::vector<PointF>> loops;
    for (const auto& edge : mesh.boundary_edges) {
        const std::uint32_t start = edge.first;
        // Repeats from the same vertex because more than one loop can leave it.
        while (true) {
            const auto first = successors.find(start);
            if (first == successors.end() || first->second.empty()) break;
            std::vector<PointF> loop;
            std::uint32_t vertex = start;
            // Each step uses up the edge it follows, so no edge lands in two loops. Edges 0→1, 1→2
            // and 2→0 give the loop 0, 1, 2.
            do {
                const auto entry = successors.find(vertex);
                if (entry == successors.end() || entry->second.empty())
                    return contour_error("矢量边界未闭合");
                loop.push_back(mesh.vertices[vertex]);
                if (loop.size() > mesh.boundary_edges.size()) return contour_error("矢量边界连接异常");
                vertex = entry->second.back();
                entry->second.pop_back();
            } while (vertex != start);
            // Edges 0→1 and 1→0 close after two points and are dropped here.
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }
    }
    return loops;
}

}  // namespace brivanta::render
