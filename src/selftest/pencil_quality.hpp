#pragma once

#include <span>
#include <string>

#include "core/json/line.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "vector/vector_path.hpp"

// "--pencil-self-test": the production pencil smoothing on synthetic strokes, with reviewable
// files under "target/qa/pencil" (an SVG and a PNG of raw and smoothed strokes, a detail sheet)
// and two reports: the span counts and smoothing times, and how far smoothing removes the
// quantisation of strokes sampled at whole pixels.
namespace brivanta::selftest {

// The corner comparison with its timing, then the detail sheet and the quantisation check.
core::Result<void> run_pencil_quality_check(core::json::LineSink sink);

// Raw and smoothed rendering of four pixel-sampled or jittery strokes side by side.
core::Result<void> render_pencil_detail_sheet();

// Smooths 36 whole-pixel lines and fails when the smoothed paths stray too far from the true lines.
core::Result<void> check_pencil_quantization(core::json::LineSink sink);

// The squared errors of one quantised line y = slope · x + offset, sampled at x = index, against
// its smoothed and flattened path: over samples 8 … 311, the sample's and the path's distance
// from the true line (squared, normalised by slope² + 1). Fails with "铅笔路径出现缺口" when no
// segment spans a sample's x.
struct QuantizedLineError {
    double raw_sum = 0.0;
    double fitted_sum = 0.0;
};
core::Result<QuantizedLineError>
measure_quantized_line(std::span<const core::PointF> samples,
                       std::span<const vector::LineSegment> path, float slope, float offset);

// The spectrum's rms values in pixels.
struct QuantizationSpectrum {
    double raw_rms = 0.0;
    double fitted_rms = 0.0;
    double worst_rms = 0.0;
};
// The regression limits: a fitted rms under 0.105 px and a worst line under 0.18 px.
core::Result<void> judge_quantization(const QuantizationSpectrum& spectrum);

} // namespace brivanta::selftest
