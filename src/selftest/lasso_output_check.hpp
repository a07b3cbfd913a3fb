#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "core/geometry.hpp"

// A self-test step of the selection finish scenario, run inside the capture window: a lasso, first
// as the editor's draft and then applied to the document, bypasses the selection finish and every
// margin of the output, and its edge is anti-aliased.
namespace brivanta::selftest {

// `origin` is the capture area's top-left in canvas pixels; the output must land at the output
// rectangle's origin moved by `screen_offset`. None on success, else the failure (a Chinese
// self-test text, or the output's own error). The view is left with neither draft nor mask.
std::optional<std::string> check_lasso_output_bypass(capture_view::CaptureView& view, core::PointF origin,
                                                     core::Point<std::int32_t> screen_offset);

}  // namespace brivanta::selftest
