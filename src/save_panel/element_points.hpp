#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/box_model.hpp"
#include "ui/element.hpp"

// Where named elements were last painted, in window coordinates: each interactive element records
// its centre under its element id while it paints, and the built-in self-tests aim pointer input
// at those points.
namespace brivanta::save_panel {

using ElementPoints = std::map<std::string, ui::Point>;
using SharedElementPoints = std::shared_ptr<ElementPoints>;

// Wraps `element` so that each paint records the centre of its bounds under `id`.
ui::Element record_element_center(ui::Element element, const std::string& id, SharedElementPoints points);

}  // namespace brivanta::save_panel
