/*
 * Builds a full-size layer that stores its centre in the shared map at paint time, or a plain
 * layer without a map.
 */
#include "canvas/probes.hpp"

#include "canvas/canvas_elements.hpp"

namespace brivanta::canvas {

ui::Element qa_bounds_probe(std::string id, const SharedProbeMap& probes) {
    ui::Element probe = full_size_layer();
    if (!probes) return probe;
    return std::move(probe).on_paint([id = std::move(id), probes](const ui::Bounds& bounds, ui::Window&) {
        (*probes)[id] = bounds.center();
    });
}

}  // namespace brivanta::canvas
