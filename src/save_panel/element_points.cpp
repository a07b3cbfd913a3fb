/*
 * Adds a paint callback holding its own copy of the id and a share of the map; repaints overwrite
 * the point.
 */
#include "save_panel/element_points.hpp"

#include <utility>

namespace brivanta::save_panel {

ui::Element record_element_center(ui::Element element, const std::string& id, SharedElementPoints points) {
    return std::move(element).on_paint([id, points = std::move(points)](const ui::Bounds& bounds, ui::Window&) {
        (*points)[id] = bounds.center();
    });
}

}  // namespace brivanta::save_panel
