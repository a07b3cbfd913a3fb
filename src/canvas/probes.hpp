#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/element.hpp"

namespace brivanta::canvas {

// Centre points of addressed controls, by element id, written each time the controls are painted;
// the self-tests read them to aim the pointer.
using ProbeMap = std::map<std::string, ui::Point, std::less<>>;
using SharedProbeMap = std::shared_ptr<ProbeMap>;

// An invisible element filling its parent that records its centre under `id`; nothing without a
// map.
ui::Element qa_bounds_probe(std::string id, const SharedProbeMap& probes);

}  // namespace brivanta::canvas
