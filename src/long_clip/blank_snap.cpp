/*
 * Finds the one-colour gaps of a long image and snaps a cut position to the nearest gap middle.
 * The scan is done once per image; its ascending list then serves any number of lookups, whose
 * binary search depends on that order.
 */
#include "long_clip/blank_snap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brivanta::long_clip {
namespace {

core::Error refusal(const char* zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

constexpr std::uint32_t kLeastGapLines = 6;

}  // namespace

core::Result<std::vector<std::uint32_t>> validate_blank_snap_image(const image::BgraImage& image, bool horizontal) {
    if (image.width == 0 || image.height == 0) return refusal("空白吸附图片尺寸不能为空");
    // Two 32-bit sides never overflow 64 bits; the byte length does past 2^62 pixels.
    const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * image.height;
    // Keeps the multiplication by four bytes on the next line from overflowing.
    if (pixels > (std::uint64_t{1} << 62) - 1) return refusal("空白吸附图片尺寸溢出");
    if (static_cast<std::uint64_t>(image.pixels.size()) != pixels * 4) return refusal("空白吸附图片像素长度与尺寸不符");
    const std::uint32_t lines = horizontal ? image.width : image.height;
    const std::uint32_t length = horizontal ? image.height : image.width;
    const auto pixel = [&](std::uint32_t line, std::uint32_t i) {
        const std::size_t x = horizontal ? line : i;
        const std::size_t y = horizontal ? i : line;
        std::uint32_t v;
        // Reads the four bytes as one number, so lines must match in alpha as well as in colour;
        // memcpy avoids any alignment demand on the buffer.
        std::memcpy(&v, image.pixels.data() + (y * image.width + x) * 4, 4);
        return v;
    };
    std::vector<std::uint32_t> positions;
    std::optional<std::uint32_t> run_start;
    std::uint32_t run_colour = 0;
    const auto close = [&](std::uint32_t end) {
        if (run_start && end - *run_start >= kLeastGapLines) positions.push_back(*run_start + (end - *run_start) / 2);
        run_start.reset();
    };
    for (std::uint32_t line = 0; line < lines; ++line) {
        const std::uint32_t first = pixel(line, 0);
        bool uniform = true;
        for (std::uint32_t i = 1; i < length && uniform; ++i) uniform = pixel(line, i) == first;
        // A uniform line of another colour falls through, closing the run and starting its own, so
        // touching gaps of different colours get separate middles.
        if (uniform && run_start && first == run_colour) continue;
        close(line);
        if (uniform) {
            run_start = line;
            run_colour = first;
        }
    }
    // Without this a gap reaching the last line would be lost.
    close(lines);
    return positions;
}

std::optional<std::uint32_t> snap_to_blank_position(const std::vector<std::uint32_t>& positions, double value,
                                                    double tolerance) {
    if (!std::isfinite(value) || !std::isfinite(tolerance) || tolerance < 0) return std::nullopt;
    // In a sorted list just the neighbours on either side of the value can be nearest.
    const auto above = std::lower_bound(positions.begin(), positions.end(), value,
                                        [](std::uint32_t p, double v) { return static_cast<double>(p) < v; });
    std::optional<std::uint32_t> best;
    double best_distance = 0;
    const auto consider = [&](std::uint32_t p) {
        const double distance = std::abs(static_cast<double>(p) - value);
        if (distance > tolerance) return;
        // For positions 10 and 20, value 15 and tolerance 5, both are in reach and 10 wins.
        if (!best || distance < best_distance || (distance == best_distance && p < *best)) {
            best = p;
            best_distance = distance;
        }
    };
    if (above != positions.begin()) consider(*std::prev(above));
    if (above != positions.end()) consider(*above);
    return best;
}

}  // namespace brivanta::long_clip
