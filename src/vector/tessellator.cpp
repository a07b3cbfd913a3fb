/*
 * Cuts filled contours into triangles with the GLU tessellator and appends them to a caller's
 * triangulation. Points are numbered as they are handed over; GLU then calls back with the
 * vertices of finished triangles, with new points where edges cross, and with errors. The
 * callbacks reach the output through one state object passed as polygon data, which therefore has
 * to stay alive until the polygon has ended.
 */
#include "vector/tessellator.hpp"

#include <GL/glu.h>

#include <bit>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>


namespace brivanta::vector {

namespace {

// One vertex handed to GLU: its coordinates and its index in the output. GLU keeps pointers to
// them until the polygon ends, so they live in a deque, which never moves its elements.
struct TessVertex {
    GLdouble coords[3];
    std::uint32_t index;
};

struct TessState {
    Triangulation& out;
    std::deque<TessVertex> storage;
    // Keyed by the bit patterns of both floats, so only identical bits share an index: 0.0 and
    // -0.0 get separate vertices. It starts empty in each call, so vertices of earlier
    // tessellations in the same output are not reused.
    std::unordered_map<std::uint64_t, std::uint32_t> index_of_position;
    GLenum error = 0;

    TessVertex* add(PointF p) {
        const std::uint64_t key = (std::uint64_t{std::bit_cast<std::uint32_t>(p.x)} << 32) |
                                  std::bit_cast<std::uint32_t>(p.y);
        const auto [slot, inserted] =
            index_of_position.try_emplace(key, static_cast<std::uint32_t>(out.vertices.size()));
        if (inserted) out.vertices.push_back(p);
        // A repeated position still gets its own entry, because GLU is given a pointer for each
        // vertex; only the index is shared.
        storage.push_back({{p.x, p.y, 0.0}, slot->second});
        return &storage.back();
    }
};

void GLAPIENTRY on_begin(GLenum, void*) {}
void GLAPIENTRY on_end(void*) {}
// Registering an edge-flag callback makes GLU emit independent triangles only (no fans or strips).
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}

void GLAPIENTRY on_vertex(void* vertex, void* data) {
    static_cast<TessState*>(data)->out.indices.push_back(static_cast<const TessVertex*>(vertex)->index);
}

// GLU asks for a vertex where edges cross or points merge. Narrowing to float can land on a known
// position, which then reuses its index.
void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    *out = static_cast<TessState*>(data)->add(
        {static_cast<float>(coords[0]), static_cast<float>(coords[1])});
}

void GLAPIENTRY on_error(GLenum error, void* data) { static_cast<TessState*>(data)->error = error; }

struct TessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

using Callback = void(GLAPIENTRY*)();

template <class F>
Callback as_callback(F* function) {
    return reinterpret_cast<Callback>(function);
}

}  // namespace

core::Result<void> fill_tessellate(std::span<const std::vector<PointF>> contours, FillRule rule,
                                   double tolerance, Triangulation& out) {
    // GLU's sweep dereferences null edges on a NaN or infinite vertex instead of reporting it.
    for (const auto& contour : contours) {
        if (contour.size() < 3) continue;
        for (const PointF& p : contour)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return core::Error::internal("多边形细分失败：坐标不是有限数值");
    }
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) return core::Error::internal("无法创建多边形细分器");
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, as_callback(&on_begin));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, as_callback(&on_end));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, as_callback(&on_edge_flag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, as_callback(&on_vertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, as_callback(&on_combine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, as_callback(&on_error));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE,
                    rule == FillRule::NonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessProperty(tess.get(), GLU_TESS_TOLERANCE, tolerance);
    // Fixes the plane as xy; without a normal GLU would work one out from the vertices.
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);

    const std::size_t first_index = out.indices.size();
    TessState state{out, {}, {}, 0};
    gluTessBeginPolygon(tess.get(), &state);
    for (const auto& contour : contours) {
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess.get());
        for (const PointF& p : contour) {
            TessVertex* vertex = state.add(p);
            gluTessVertex(tess.get(), vertex->coords, vertex);
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    if (state.error != 0) {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(state.error));
        return core::Error::internal(std::string("多边形细分失败：") + (text ? text : "?"));
    }
    // Drops an incomplete last triple of this call without disturbing earlier indices: 6 old and 8
    // new ones give 6 + 8 / 3 * 3 = 12.
    out.indices.resize(first_index + (out.indices.size() - first_index) / 3 * 3);
    return core::ok();
}

}  // namespace brivanta::vector
