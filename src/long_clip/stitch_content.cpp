/*
 * Finds the borders of a scrolling capture that stay still between two frames and derives the
 * content window inside them. AxisView maps line and cross positions to pixels so that one
 * algorithm serves both scroll directions. detect_static_chrome measures bands from the edges
 * inward, rechecks the larger ones more strictly, and narrows the bands kept in the caller's
 * state. A frame pair that fails a check leaves that state untouched and returns the previous
 * window.
 */
#include "long_clip/stitch_content.hpp"

#include <algorithm>
#include <cstdlib>

namespace brivanta::long_clip {
namespace {

constexpr std::uint32_t kMinBand = 8;
constexpr std::uint32_t kMinContent = 50;

// Reads pixels of a frame by (along, across) position, whichever axis scrolls.
struct AxisView {
    const image::BgraImage& a;
    const image::BgraImage& b;
    bool horizontal;
    std::uint32_t along() const { return horizontal ? a.width : a.height; }
    std::uint32_t across() const { return horizontal ? a.height : a.width; }
    // Sums the absolute differences of the first three bytes of the four-byte pixel; the fourth is
    // ignored.
    std::uint32_t difference(std::uint32_t line, std::uint32_t cross) const {
        const std::uint32_t x = horizontal ? line : cross;
        const std::uint32_t y = horizontal ? cross : line;
        const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
        return static_cast<std::uint32_t>(std::abs(a.pixels[at] - b.pixels[at]) +
                                          std::abs(a.pixels[at + 1] - b.pixels[at + 1]) +
                                          std::abs(a.pixels[at + 2] - b.pixels[at + 2]));
    }
    // The line's summed difference over cross positions [first, end) stays within `limit`;
    // stops as soon as it does not.
    bool line_static(std::uint32_t line, std::uint32_t first, std::uint32_t end, std::uint64_t limit) const {
        std::uint64_t sum = 0;
        for (std::uint32_t c = first; c < end; ++c)
            if ((sum += difference(line, c)) > limit) return false;
        return true;
    }
    bool column_static(std::uint32_t cross, std::uint32_t first, std::uint32_t end, std::uint64_t limit) const {
        std::uint64_t sum = 0;
        for (std::uint32_t l = first; l < end; ++l)
            if ((sum += difference(l, cross)) > limit) return false;
        return true;
    }
};

std::optional<ContentWindow> window_of(const FixedBands& bands, std::uint32_t along, std::uint32_t across) {
    // Each band gives up two lines to the window, and a band of one or two lines vanishes.
    const auto reduce = [](std::uint32_t band) { return band > 2 ? band - 2 : 0; };
    const std::uint32_t s1 = reduce(bands.start_side);
    const std::uint32_t s2 = reduce(bands.end_side);
    const std::uint32_t t = reduce(bands.leading);
    const std::uint32_t b = reduce(bands.trailing);
    // Must precede the unsigned subtractions below, which would wrap if the bands exceeded the
    // frame.
    if (static_cast<std::uint64_t>(s1) + s2 > across || static_cast<std::uint64_t>(t) + b > along) return std::nullopt;
    const ContentWindow w{s1, t, across - s1 - s2, along - t - b};
    // The window must also keep 70 percent of the scroll axis. With 1000 lines, a leading band of
    // 352 reduces to 350 and leaves 0.65, which is refused.
    if (w.cross_length < kMinContent || w.axis_length < kMinContent ||
        static_cast<double>(w.axis_length) / along < 0.7)
        return std::nullopt;
    return w;
}

}  // namespace

std::optional<ContentWindow> detect_static_chrome(const image::BgraImage& previous, const image::BgraImage& next,
                                                  bool horizontal, StaticChromeState& state) {
    if (previous.width != next.width || previous.height != next.height || previous.width == 0 ||
        previous.height == 0 || !previous.has_consistent_size() || !next.has_consistent_size())
        return state.window;
    const AxisView view{previous, next, horizontal};
    const std::uint32_t L = view.along();
    const std::uint32_t C = view.across();
    // Allows an average difference of 12 per pixel, summed over the three bytes.
    const std::uint64_t line_limit = 12ull * C;
    std::uint32_t T = 0;
    while (T < L && view.line_static(T, 0, C, line_limit)) ++T;
    // Every line is static, so nothing scrolled and the pair cannot tell chrome from content.
    if (T == L) return state.window;
    std::uint32_t B = 0;
    while (B < L - T && view.line_static(L - 1 - B, 0, C, line_limit)) ++B;
    // Side bands alone never count: without a leading or trailing band of at least 8 lines the
    // state stays as it is.
    if (T < kMinBand && B < kMinBand) return state.window;
    const std::uint32_t M = L - T - B;
    // Columns are judged only between the leading and trailing bands, whose still pixels would
    // otherwise hide movement. M is at least 1, because line T has just failed the static test.
    const std::uint64_t column_limit = 12ull * M;
    std::uint32_t S1 = 0;
    while (S1 < C && view.column_static(S1, T, T + M, column_limit)) ++S1;
    if (S1 == C) return state.window;
    std::uint32_t S2 = 0;
    while (S2 < C - S1 && view.column_static(C - 1 - S2, T, T + M, column_limit)) ++S2;
    const FixedBands candidate{T, B, S1, S2};
    if (M < kMinContent || C - S1 - S2 < kMinContent || !window_of(candidate, L, C)) return state.window;
    // The first pass tolerates some noise; here each line of a band of 8 or more must average at
    // most 3 per pixel, or the whole pair is discarded.
    const std::uint64_t strict = 3ull * C;
    if (T >= kMinBand)
        for (std::uint32_t l = 0; l < T; ++l)
            if (!view.line_static(l, 0, C, strict)) return state.window;
    if (B >= kMinBand)
        for (std::uint32_t l = L - B; l < L; ++l)
            if (!view.line_static(l, 0, C, strict)) return state.window;
    if (state.bands) {
        // Each side keeps its smallest measurement: a leading band of 60 followed by 48 becomes
        // 48, and a side once measured as 0 stays 0.
        FixedBands& kept = *state.bands;
        kept = {std::min(kept.leading, T), std::min(kept.trailing, B), std::min(kept.start_side, S1),
                std::min(kept.end_side, S2)};
    } else {
        state.bands = candidate;
    }
    state.window = window_of(*state.bands, L, C);
    return state.window;
}

}  // namespace brivanta::long_clip
