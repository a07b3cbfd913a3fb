#pragma once

#include "core/json/line.hpp"
#include "core/error.hpp"

// "--vector-self-test": arrows and polylines have one shared geometry. Each sheet writes the
// outlines the editor and renderer use as SVG path data next to a raster rendering of the same
// objects, for review: four characteristic shapes under "target/qa/vector", then the six arrow
// presets straight and curved under "target/qa/arrow". Nothing is compared; a sheet fails only
// when a file cannot be written or the scene cannot build an object.
namespace brivanta::selftest {

// Sheet 1, then `run_arrow_style_check`.
core::Result<void> run_vector_quality_check(core::json::LineSink sink);

// Sheet 2: the arrow presets.
core::Result<void> run_arrow_style_check(core::json::LineSink sink);

} // namespace brivanta::selftest
