/*
 * Turns closed contours into indexed triangles with the GLU tessellator. fill_tessellate registers
 * the callbacks, feeds in the contours and reads the result from a TessState, which GLU hands back
 * to the callbacks as their data pointer. Input points and crossing points both enter the output
 * through TessState::add, so the indices on_vertex records refer to one vertex list. The state
 * must outlive gluTessEndPolygon, because GLU may hold back its callbacks until then.
 */
#include "render/tessellator.hpp"

#include <GL/glu.h>

#include <deque>
#include <memory>
#include <utility>

namespace brivanta::tessellator {

namespace {

// One vertex handed to GLU: its coordinates and its index in the output. GLU keeps pointers to
// them until the polygon ends, so they live in a deque, which never moves its elements.
struct TessVertex {
    GLdouble coords[3];
    std::uint32_t index;
};

struct TessState {
    std::deque<TessVertex> storage;
    Triangulation out;
    bool failed = false;

    // Both containers grow together, so the size read before the push is the new point's position
    // in each. The returned pointer stays valid while later points are added.
    TessVertex* add(PointF p) {
        const auto index = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(p);
        storage.push_back({{p.x, p.y, 0.0}, index});
        return &storage.back();
    }
};

void GLAPIENTRY on_begin(GLenum, void*) {}
void GLAPIENTRY on_end(void*) {}
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}  // forces independent triangles

void GLAPIENTRY on_vertex(void* vertex, void* data) {
    auto& state = *static_cast<TessState*>(data);
    state.out.indices.push_back(static_cast<const TessVertex*>(vertex)->index);
}

// Supplies the vertex GLU needs where edges cross. The neighbours and weights go unused because a
// vertex carries nothing but its position. After four input points the first crossing gets index
// 4.
void GLAPIENTRY on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    auto& state = *static_cast<TessState*>(data);
    *out = state.add({static_cast<float>(coords[0]), static_cast<float>(coords[1])});
}

// An error can't be returned through GLU, so it is left as a flag for fill_tessellate to read once
// the polygon has ended.
void GLAPIENTRY on_error(GLenum, void* data) { static_cast<TessState*>(data)->failed = true; }

struct TessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

}  // namespace

std::optional<Triangulation> fill_tessellate(std::span<const std::vector<PointF>> contours,
                                             FillRule rule) {
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) return std::nullopt;
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&on_begin));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(&on_end));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&on_edge_flag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&on_vertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&on_combine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&on_error));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE,
                    rule == FillRule::NonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessProperty(tess.get(), GLU_TESS_TOLERANCE, 0.03);
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);

    TessState state;
    state.out.vertices.reserve(512);
    state.out.indices.reserve(1024);
    gluTessBeginPolygon(tess.get(), &state);
    for (const auto& contour : contours) {
        // Fewer than three points enclose no area.
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess.get());
        for (const PointF& p : contour) {
            TessVertex* vertex = state.add(p);
            gluTessVertex(tess.get(), vertex->coords, vertex);
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    if (state.failed) return std::nullopt;
    // Drops an incomplete last triple: 8 indices become 6.
    state.out.indices.resize(state.out.indices.size() / 3 * 3);
    return std::move(state.out);
}

}  // namespace brivanta::tessellator
