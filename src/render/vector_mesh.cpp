/*
 * Turns vector paths and polygons into triangle meshes ready for anti-aliased painting.
 * tessellate_vector_path walks the segments once: near-zero lines become discs at once, while
 * dashes and connected segments collect in a StrokeRuns. stroke_runs then widens the collected
 * runs with Clipper and adds them to the same triangle buffer, and the path's fill polygons
 * follow. If asked, merge_triangles replaces that buffer by its union. finish_vector_mesh comes
 * last, because it derives the boundary and the offsets from the final triangles.
 */
#include "render/vector_mesh.hpp"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "render/raster.hpp"

namespace brivanta::render {

namespace {

using vector::FillRule;
using vector::Triangulation;
using vector::SegmentKind;
using vector::VectorSegment;

// Clipper works on integers: document pixels are scaled by this factor, which keeps the thinnest
// stroke (0.01 px) a few dozen units wide and the largest canvas far inside Clipper's range.
constexpr double kClipperScale = 4096.0;
// Clipper refuses coordinates beyond ±(2^62 − 1) only after its offsetter has converted them, so
// an outline that could leave the range is refused before offsetting.
constexpr double kClipperRange = 4.0e18;
// These tolerances are in document pixels. The stroke value serves twice: scaled to 0.03 × 4096 =
// 122.88 Clipper units for the round joins and caps, and unscaled when the resulting outline is
// filled.
constexpr double kStrokeTolerance = 0.03;
constexpr double kDotTolerance = 0.1;
constexpr double kFillTolerance = 0.01;

core::Error mesh_error(const std::string& zh) {
    return render_error(core::ErrorKind::internal, zh);
}

// Rounds to the nearest Clipper unit, so 1.5 becomes 6144 and 0.01 becomes 41. The rounding moves
// a point by at most 1/8192 of a pixel on each axis.
ClipperLib::IntPoint to_clipper(PointF p) {
    return {static_cast<ClipperLib::cInt>(std::llround(static_cast<double>(p.x) * kClipperScale)),
            static_cast<ClipperLib::cInt>(std::llround(static_cast<double>(p.y) * kClipperScale))};
}

PointF from_clipper(const ClipperLib::IntPoint& p) {
    return {static_cast<float>(static_cast<double>(p.X) / kClipperScale),
            static_cast<float>(static_cast<double>(p.Y) / kClipperScale)};
}

std::vector<std::vector<PointF>> from_clipper(const ClipperLib::Paths& paths) {
    std::vector<std::vector<PointF>> out;
    out.reserve(paths.size());
    for (const auto& path : paths) {
        std::vector<PointF>& contour = out.emplace_back();
        contour.reserve(path.size());
        for (const auto& p : path) contour.push_back(from_clipper(p));
    }
    return out;
}

// The stroke path as flattened sub-paths; closed runs join their ends instead of capping them.
struct StrokeRuns {
    std::vector<std::vector<PointF>> open;
    // Loops are stored without repeating their first point at the end.
    std::vector<std::vector<PointF>> closed;
    // Points of the run in progress; empty means that no run has been started.
    std::vector<PointF> current;
    PointF run_start;

    // Files the run in progress under open or closed. With no run in progress it does nothing, so
    // callers may call it at any point.
    void end_run(bool close) {
        if (current.empty()) return;
        if (close) {
            current.pop_back();  // the closing point repeats the start
            closed.push_back(std::move(current));
        } else {
            open.push_back(std::move(current));
        }
        // A moved-from vector has unspecified contents, and the emptiness test above relies on
        // this one being empty.
        current.clear();
    }
    void begin_run(PointF from) {
        end_run(false);
        current.push_back(from);
        run_start = from;
    }
    // Appends only end points, because the segment's start is already the last point of the run. A
    // segment may therefore be added only after begin_run or after a segment that ended where this
    // one starts.
    void add(const VectorSegment& s) {
        if (s.kind == SegmentKind::Line) {
            current.push_back(s.to);
            return;
        }
        std::vector<LineSegment> pieces;
        vector::flatten_cubic(s.from, s.control1, s.control2, s.to, pieces);
        for (const LineSegment& piece : pieces) current.push_back({piece.x1, piece.y1});
    }
};

// Round-capped, round-joined outline of the runs as Clipper polygons (their union).
core::Result<void> stroke_runs(const StrokeRuns& runs, float width, Triangulation& out) {
    if (runs.open.empty() && runs.closed.empty()) return core::ok();
    // fmax: a width that is not a number counts as below the narrowest stroke.
    const double delta = std::fmax(width, 0.01f) / 2.0 * kClipperScale;
    // A NaN or infinite coordinate fails the comparison as well, so it is refused before
    // to_clipper would round it.
    const auto fits = [delta](PointF p) {
        return std::abs(p.x * kClipperScale) + delta < kClipperRange &&
               std::abs(p.y * kClipperScale) + delta < kClipperRange;
    };
    for (const auto* list : {&runs.open, &runs.closed})
        for (const auto& run : *list)
            if (!std::all_of(run.begin(), run.end(), fits)) return mesh_error("描边细分失败：坐标或线宽超出范围");
    // Clipper reports its failures by throwing; they are turned into an error result here and do
    // not leave the function.
    try {
        ClipperLib::ClipperOffset offset(4.0, kStrokeTolerance * kClipperScale);
        const auto add_all = [&](const std::vector<std::vector<PointF>>& list, ClipperLib::EndType end) {
            for (const auto& run : list) {
                ClipperLib::Path path;
                path.reserve(run.size());
                for (const PointF& p : run) path.push_back(to_clipper(p));
                offset.AddPath(path, ClipperLib::jtRound, end);
            }
        };
        add_all(runs.open, ClipperLib::etOpenRound);
        // A closed line is widened on both sides, so a loop becomes a ring: an outer contour and a
        // hole wound the other way. The non-zero fill below depends on those directions to leave
        // the middle empty.
        add_all(runs.closed, ClipperLib::etClosedLine);
        ClipperLib::Paths solution;
        offset.Execute(solution, delta);
        const auto contours = from_clipper(solution);
        return vector::fill_tessellate(contours, FillRule::NonZero, kStrokeTolerance, out);
    } catch (const std::exception& e) {
        return mesh_error(std::string("描边细分失败：") + e.what());
    }
}

// A zero-length line drawn as a disc of radius width / 2.
core::Result<void> add_dot(PointF centre, float width, Triangulation& out) {
    const float r = width / 2.0f;
    VectorPath circle = vector::arc_vector_path(centre, r, r, 0.0f, 2.0f * std::numbers::pi_v<float>, 8);
    // In float arithmetic a full turn need not land exactly on its starting point, so the last end
    // is set to the first start to close the outline.
    circle.segments.back().to = circle.segments.front().from;
    std::vector<PointF> polygon;
    // Taking only the start of each piece lists every corner once, since each piece ends where the
    // next begins.
    for (const LineSegment& piece : vector::flatten_vector_path(circle)) polygon.push_back({piece.x0, piece.y0});
    const std::vector<PointF> contours[1] = {std::move(polygon)};
    return vector::fill_tessellate(contours, FillRule::EvenOdd, kDotTolerance, out);
}

// A cubic is never a dot, even when its ends coincide, because it may still loop away from them.
bool is_dot(const VectorSegment& s) {
    return s.kind == SegmentKind::Line && std::hypot(s.to.x - s.from.x, s.to.y - s.from.y) < 0.0001f;
}

// Replaces the triangles by the area they cover together (Clipper union, then a fresh fill).
core::Result<Triangulation> merge_triangles(const Triangulation& in) {
    try {
        ClipperLib::Clipper clipper;
        for (std::size_t i = 0; i + 2 < in.indices.size(); i += 3) {
            PointF p0 = in.vertices[in.indices[i]];
            PointF p1 = in.vertices[in.indices[i + 1]];
            PointF p2 = in.vertices[in.indices[i + 2]];
            // Twice the signed area of the triangle: (0,0), (1,0), (0,1) gives 1. Slivers close to
            // zero cover nothing worth merging and are skipped.
            const float h = (p2.y - p0.y) * (p1.x - p0.x) - (p2.x - p0.x) * (p1.y - p0.y);
            if (std::abs(h) < 0.000001f) continue;
            // All triangles must wind the same way for the non-zero union. Two overlapping
            // triangles of opposite direction would add up to 0 and leave a hole where both cover.
            if (h < 0.0f) std::swap(p1, p2);
            const ClipperLib::Path triangle{to_clipper(p0), to_clipper(p1), to_clipper(p2)};
            clipper.AddPath(triangle, ClipperLib::ptSubject, true);
        }
        ClipperLib::Paths merged;
        clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        auto out = Triangulation::with_default_capacity();
        const auto contours = from_clipper(merged);
        BRIVANTA_TRY_VOID(vector::fill_tessellate(contours, FillRule::NonZero, kFillTolerance, out));
        return out;
    } catch (const std::exception& e) {
        return mesh_error(std::string("网格合并失败：") + e.what());
    }
}

void add_dashes(const std::vector<std::vector<PointF>>& dashes, StrokeRuns& runs) {
    for (const auto& dash : dashes) {
        // Files any unfinished run first. Each dash is then a complete open run of its own, so it
        // gets round caps at both ends.
        runs.end_run(false);
        runs.open.push_back(dash);
    }
}

}  // namespace

std::vector<std::vector<PointF>> dash_polyline(std::span<const LineSegment> pieces, float width) {
    // For a width of 2 the dash is 8 and the period 14, leaving a gap of 6. A line of length 20
    // then gives dashes from 0 to 8 and from 14 to 20.
    const float period = 5.0f * width + 4.0f;
    const float dash_length = 3.0f * width + 2.0f;
    std::vector<std::vector<PointF>> dashes;
    std::vector<PointF> open;
    bool is_open = false;
    float travelled = 0.0f;
    for (const LineSegment& piece : pieces) {
        const float dx = piece.x1 - piece.x0, dy = piece.y1 - piece.y0;
        const float f = std::hypot(dx, dy);
        // Skipping tiny pieces avoids dividing by zero in the interpolation below.
        if (f < 0.000001f) continue;
        const auto at = [&](float g) { return PointF{piece.x0 + dx * g / f, piece.y0 + dy * g / f}; };
        float g = 0.0f;
        while (g < f) {
            float l = std::fmod(travelled + g, period);
            if (l < 0.0f) l += period;
            if (l < dash_length) {
                // A dash still open from the previous piece is continued, not restarted, so it
                // bends around the corner as one polyline.
                if (!is_open) {
                    open.assign(1, at(g));
                    is_open = true;
                }
                // Moves to the end of the dash or of the piece, whichever comes first. The step is
                // at least 0.0001 because rounding can leave a remainder of almost nothing.
                g = std::min(g + std::max(dash_length - l, 0.0001f), f);
                open.push_back(at(g));
            } else {
                g = std::min(g + std::max(period - l, 0.0001f), f);
                if (is_open) {
                    dashes.push_back(std::move(open));
                    open.clear();
                    is_open = false;
                }
            }
        }
        // Carries the phase into the next piece, so the pattern does not restart at a corner.
        travelled += f;
    }
    // The path may end inside a dash, which is then kept at its shorter length.
    if (is_open) dashes.push_back(std::move(open));
    return dashes;
}

// Edges are matched by vertex index, not by position: triangles that touch but do not share
// indices both keep that edge as boundary. Vertex order and count stay as given, so aa_offsets
// lines up with vertices.
VectorMesh finish_vector_mesh(Triangulation triangulation) {
    VectorMesh mesh;
    mesh.vertices = std::move(triangulation.vertices);
    mesh.indices = std::move(triangulation.indices);
    const auto& v = mesh.vertices;
    // Keyed by the index pair in ascending order, so both neighbours of an edge find the same
    // entry; the value keeps the direction from the first triangle seen.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>> edges;
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> interior;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto& i0 = mesh.indices[i];
        auto& i1 = mesh.indices[i + 1];
        auto& i2 = mesh.indices[i + 2];
        const PointF p0 = v[i0], p1 = v[i1], p2 = v[i2];
        // Swapping through the references rewrites the index list itself. It has to happen before
        // the edges are recorded, since their direction decides which side the normals point to.
        if ((p2.x - p0.x) * (p1.y - p0.y) > (p2.y - p0.y) * (p1.x - p0.x)) std::swap(i1, i2);
        for (const auto& [a, b] : {std::pair{i0, i1}, std::pair{i1, i2}, std::pair{i2, i0}}) {
            const auto key = std::minmax(a, b);
            const auto [slot, inserted] = edges.try_emplace(key, a, b);
            if (!inserted) interior[key] = true;
        }
    }
    for (const auto& [key, edge] : edges)
        if (!interior.contains(key)) mesh.boundary_edges.push_back(edge);
    // The map is ordered by ascending key, not by direction: the edge (5, 2) is stored under (2,
    // 5), so the list needs its own sort.
    std::sort(mesh.boundary_edges.begin(), mesh.boundary_edges.end());

    std::vector<PointF> sums(v.size());
    std::vector<std::vector<PointF>> normals(v.size());
    for (const auto& [a, b] : mesh.boundary_edges) {
        const float dx = v[b].x - v[a].x, dy = v[b].y - v[a].y;
        const float length = std::hypot(dx, dy);
        if (length < 0.000001f) continue;
        // With the orientation set above, this unit normal points into the triangle: for (0,0),
        // (1,0), (0,1) the first edge gives (0, 1).
        const PointF n{-dy / length, dx / length};
        for (const std::uint32_t end : {a, b}) {
            sums[end].x += n.x;
            sums[end].y += n.y;
            normals[end].push_back(n);
        }
    }
    mesh.aa_offsets.assign(v.size(), PointF{});
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float length = std::hypot(sums[i].x, sums[i].y);
        // Normals that cancel out give no usable direction, so such a vertex keeps the zero
        // offset.
        if (length < 0.000001f) continue;
        const PointF u{sums[i].x / length, sums[i].y / length};
        float t = 1.0f;
        // Here t is the smallest cosine between the averaged direction and the adjoining normals.
        // At a square corner with normals (1,0) and (0,1) it is about 0.707, the factor is 1.414
        // and the offset is (1, 1), one pixel in from both edges. The floor of 0.25 limits the
        // offset at sharp corners to a length of 4.
        for (const PointF& n : normals[i]) t = std::min(t, n.x * u.x + n.y * u.y);
        const float factor = 1.0f / std::max(t, 0.25f);
        mesh.aa_offsets[i] = {u.x * factor, u.y * factor};
    }
    return mesh;
}

core::Result<VectorMesh> tessellate_vector_path(const VectorPath& path, const StrokeStyle& style,
                                                bool arrow, bool merge) {
    auto buffers = Triangulation::with_default_capacity();
    StrokeRuns runs;
    bool have_run = false;
    PointF previous_end{};
    for (std::size_t i = 0; i < path.segments.size(); ++i) {
        const VectorSegment& s = path.segments[i];
        // With an arrow only segment 0 is dashed and the rest are stroked solid. Without one the
        // whole path is dashed in a single call at i = 0, so the phase runs on across segments,
        // and later segments are skipped.
        if (style.dashed && !(arrow && i > 0)) {
            runs.end_run(false);
            have_run = false;
            if (arrow) {
                VectorPath alone;
                alone.segments.push_back(s);
                add_dashes(dash_polyline(vector::flatten_vector_path(alone), style.width), runs);
            } else if (i == 0) {
                add_dashes(dash_polyline(vector::flatten_vector_path(path), style.width), runs);
            }
            continue;
        }
        if (is_dot(s)) {
            BRIVANTA_TRY_VOID(add_dot(s.from, style.width, buffers));
            continue;
        }
        // The join test is exact: a segment that starts even slightly away from the previous end
        // begins a new run with its own caps.
        if (!have_run || !(s.from == previous_end)) {
            runs.begin_run(s.from);
            have_run = true;
        }
        runs.add(s);
        previous_end = s.to;
        // Returning exactly to the start closes the loop, and whatever follows has to begin a new
        // run.
        if (s.to == runs.run_start) {
            runs.end_run(true);
            have_run = false;
        }
    }
    // stroke_runs reads only the two finished lists, so a run still in progress has to be filed
    // first or it would be lost.
    runs.end_run(false);
    BRIVANTA_TRY_VOID(stroke_runs(runs, style.width, buffers));
    for (const auto& polygon : path.fills) {
        const std::vector<PointF> contours[1] = {polygon};
        BRIVANTA_TRY_VOID(vector::fill_tessellate(contours, FillRule::EvenOdd, kFillTolerance, buffers));
    }
    if (buffers.indices.empty()) return VectorMesh{};
    // Strokes, dots and fills were tessellated separately and may overlap. Merging gives
    // finish_vector_mesh a single area, so edges lying under another part do not count as
    // boundary.
    if (merge) {
        BRIVANTA_TRY(buffers, merge_triangles(buffers));
    }
    return finish_vector_mesh(std::move(buffers));
}

// The polygons are filled in one call, so their directions matter together: a polygon inside
// another leaves a hole if wound the opposite way and disappears into it if wound the same way.
core::Result<VectorMesh> build_polygon_fill_path(std::span<const std::vector<PointF>> polygons) {
    auto buffers = Triangulation::with_default_capacity();
    BRIVANTA_TRY_VOID(vector::fill_tessellate(polygons, FillRule::NonZero, kFillTolerance, buffers));
    if (buffers.indices.empty()) return VectorMesh{};
    return finish_vector_mesh(std::move(buffers));
}

}  // namespace brivanta::render
