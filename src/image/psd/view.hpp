#pragma once

#include <cstdint>
#include <span>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// What the viewer tells the user beside a PSD: only the merged composite is shown, unmapped.
core::BilingualText psd_view_notice();

// A Photoshop document as the decode path shows it: the merged composite the document stores
// (never its layers), with the notice, an unmapped colour state and no orientation read.
// `capacity` is what the caller's buffer holds; `resident_bytes` what else it holds for the job.
core::Result<DecodedImage> decode_psd_view(std::span<const std::uint8_t> bytes,
                                           std::uint64_t capacity, std::uint64_t resident_bytes,
                                           std::uint64_t output_budget,
                                           const core::CancelToken& cancel);

} // namespace brivanta::image
