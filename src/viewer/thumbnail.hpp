#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The small picture the viewer keeps of an image: at most 256 × 256, its pixels averaged with
// premultiplied alpha so transparent pixels lend no colour, made inside a fixed workspace so a
// huge source costs no more than a small one.
namespace brivanta::viewer {

inline constexpr std::uint32_t kThumbnailSide = 256;
// What the averages and the output together may take.
inline constexpr std::uint64_t kThumbnailWorkspaceBytes = 2'097'152;

// One pixel premultiplied in 16-bit range: B, G, R scaled by the alpha, then the alpha × 257.
std::array<std::uint32_t, 4> read_premultiplied_pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y);

// The thumbnail of a BGRA image: its size kept when both sides are 256 or less, else fitted into
// 256 × 256 with its aspect ratio, each pixel the area average of the source under it.
core::Result<std::shared_ptr<const image::BgraImage>> build_thumbnail(const image::BgraImage& image);

}  // namespace brivanta::viewer
