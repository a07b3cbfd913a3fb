#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/colour/color_record.hpp"
#include "image/colour/color_transform.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

// The colour state of one open animation. It converts (a converter exists) until a frame cannot
// be converted; then it gives up for good: the state says the conversion failed, the note says
// why, and the source profile is prepared for export, since the frames keep its colours.
struct AnimationColor {
    std::optional<core::BilingualText> note;             // repeated on every frame
    std::shared_ptr<const ColorRecord> record;           // replaced when conversion is given up
    std::optional<FrameColorConverter> converter;
    std::shared_ptr<const std::vector<std::uint8_t>> profile; // kept while a converter exists
    // What an export of the frames carries, once they keep the source profile's colours.
    std::shared_ptr<const ExportSourceFacts> export_facts;
};

struct ColorManagedFrame {
    BgraImage image;
    std::optional<core::BilingualText> note;
    std::shared_ptr<const ColorRecord> record;
};

// Inspects the animation's profile once and, when it is to be applied, opens the conversion
// every frame will use. A profile the colour system refuses is no failure: the animation then
// keeps its decoded colours. Fails on a cancellation and when the profile cannot be prepared
// for export.
core::Result<AnimationColor> prepare_animation_color(const ImageSourceFacts& facts,
                                                     std::optional<std::vector<std::uint8_t>> profile,
                                                     const core::CancelToken& cancel);

// What the colour state holds, for an animation's working-set sums: `held` is three times the
// profile bytes it keeps (the profile and the colour system's copies of it), the export copy and
// the per-frame buffers; `per_frame` those buffers alone: the two rows a conversion of a frame of
// `frame_width` pixels packs, 0 without a converter.
struct AnimationColorFigures {
    std::uint64_t held = 0;
    std::uint64_t per_frame = 0;
};
AnimationColorFigures animation_color_figures(const AnimationColor& color, std::uint32_t frame_width);

// One composited frame (straight BGRA, 4 × width × height bytes) into the frame that is
// delivered: converted while the animation converts, else copied. The first frame that cannot
// be converted gives conversion up for this and every later frame (`color` changes).
core::Result<ColorManagedFrame> color_manage_animation_frames(AnimationColor& color,
                                                              std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> frame,
                                                              const core::CancelToken& cancel);

} // namespace brivanta::image
