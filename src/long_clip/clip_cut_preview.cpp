/*
 * Samples the ends of a cut from the source image and shrinks them with integer nearest-pixel
 * lookup into freshly allocated pictures.
 */
#include "long_clip/clip_cut_preview.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brivanta::long_clip {

std::vector<image::BgraImage> cut_preview_images(const image::BgraImage& source, const LongClip& clip, std::size_t cut) {
    std::vector<image::BgraImage> out;
    if (cut >= clip.cuts.size() || !source.has_consistent_size()) return out;
    const auto [s, e] = clip.cuts[cut];
    const std::uint32_t kept = clip.cross_end - clip.cross_start;
    // With 1000 pixels kept, 768 are taken, starting 116 past the cross start.
    const std::uint32_t across = std::min(kept, 768u);
    const std::uint32_t cross_from = clip.cross_start + (kept - across) / 2;
    const std::uint32_t band = std::min(e - s, 96u);
    std::vector<std::uint32_t> starts{s};
    // The two samples may overlap: a cut from 100 to 250 gives 100–196 and 154–250.
    if (e - s > 96) starts.push_back(e - band);
    const double box_w = clip.horizontal ? 112 : 256, box_h = clip.horizontal ? 168 : 88;
    for (const std::uint32_t v : starts) {
        const image::PixelRect r = clip.horizontal ? image::PixelRect{v, cross_from, band, across} : image::PixelRect{cross_from, v, across, band};
        // The sums are made in 64 bits so that a large start can't wrap around and pass the bounds
        // test.
        if (std::uint64_t{r.x} + r.width > source.width || std::uint64_t{r.y} + r.height > source.height || r.width == 0 || r.height == 0) continue;
        // The 1.0 keeps small samples from being enlarged; a 768 × 96 sample is limited by its
        // width and becomes 256 × 32.
        const double scale = std::min({box_w / r.width, box_h / r.height, 1.0});
        const auto tw = static_cast<std::uint32_t>(std::max(std::lround(r.width * scale), 1L));
        const auto th = static_cast<std::uint32_t>(std::max(std::lround(r.height * scale), 1L));
        image::BgraImage picture{std::vector<std::uint8_t>(std::size_t{tw} * th * 4), 0, tw, th};
        for (std::uint32_t y = 0; y < th; ++y)
            for (std::uint32_t x = 0; x < tw; ++x) {
                // Since x stays below tw, the integer division stays below the sample's width, so
                // the copy needs no bounds test of its own.
                const std::uint64_t sx = r.x + std::uint64_t{x} * r.width / tw, sy = r.y + std::uint64_t{y} * r.height / th;
                std::memcpy(picture.pixels.data() + (std::size_t{y} * tw + x) * 4, source.pixels.data() + (sy * source.width + sx) * 4, 4);
            }
        out.push_back(std::move(picture));
    }
    return out;
}

}  // namespace brivanta::long_clip
