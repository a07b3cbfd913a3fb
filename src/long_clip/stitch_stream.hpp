#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "long_clip/long_frame.hpp"
#include "long_clip/long_stitcher.hpp"

namespace brivanta::long_clip {

// Stitches one frame of a stream whose caller only wants to know how far it moved: the lines the
// frame added (0 when it changed nothing or only moved the viewport). A frame the stitcher
// refused or that hit the size limit is an error carrying the stitcher's own note.
core::Result<std::uint32_t> push_stitch_frame(LongStitcher& stitcher, const LongFrame& frame);

}  // namespace brivanta::long_clip
