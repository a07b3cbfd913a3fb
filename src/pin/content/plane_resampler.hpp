#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "render/output_projection.hpp"

namespace brivanta::pin {

// Workers for an output of `output_bytes`: 1 below 1 MiB, else one per whole MiB, capped at half
// the logical processors (1 when unknown or below 2) and at 16.
int resample_worker_count(std::uint64_t output_bytes, unsigned logical_processors);

// Renders the projection's output from a layered source, bilinearly: output column i samples the
// source at f32(region x) + (i + 0.5 + offset_x) / scale_x (rows alike), clamped to the source's
// domain, from premultiplied taps; the last plane covering a pixel gives it, then the overlay,
// then the fill. Rows are split among workers that each keep the last three source rows they
// fetched; every pixel depends on its taps only, so any worker count gives the same bytes.
core::Result<image::BgraImage> resample_plane_source(const PlaneSource& source,
                                                     const render::OutputProjection& projection);
core::Result<image::BgraImage> resample_plane_source(const PlaneSource& source,
                                                     const render::OutputProjection& projection, int workers);

}  // namespace brivanta::pin
