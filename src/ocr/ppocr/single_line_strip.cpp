/*
 * Finds a lone text line from pixel differences alone, narrowing it in stages and giving up at the
 * first sign of something else. Differences between horizontal neighbours, averaged per row, must
 * form exactly one band of active rows. The same measure per column then has to show enough ink,
 * spread widely enough, for text. A last scan over all pixels demands a plain background outside
 * the band and yields the horizontal limits of the box.
 */
#include "ocr/ppocr/single_line_strip.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivanta::ocr::ppocr {

namespace {

// Fixed because these checks receive no model to read the height from; it has to agree with the
// recognition model in use.
constexpr std::uint32_t kRecognitionHeight = 48;

bool fits_one_recognition(std::uint64_t width, std::uint64_t height) {
    return recognition_input_width(width, height, kRecognitionHeight).has_value();
}

float colour_distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

} // namespace

// A height of 40 needs a width of at least 100. The lower bounds also protect the search, which
// divides by w - 1 and looks at rows above and below.
bool may_hold_single_line_strip(std::uint32_t w, std::uint32_t h) {
    return h >= 12 && h <= 60 && w >= 32 && w >= 2.5 * h && fits_one_recognition(w, h);
}

std::optional<DetectedBox> find_single_line_strip(const OcrRgbImage& image) {
    const std::uint32_t w = image.width, h = image.height;
    if (!may_hold_single_line_strip(w, h)) return std::nullopt;
    const auto luma = [&](std::uint32_t x, std::uint32_t y) {
        const Rgb p = image.at(x, y);
        return (30 * p.r + 59 * p.g + 11 * p.b) / 100;
    };
    std::vector<double> profile(h), smooth(h);
    for (std::uint32_t y = 0; y < h; ++y) {
        double sum = 0;
        for (std::uint32_t x = 1; x < w; ++x)
            sum += std::abs(luma(x, y) - luma(x - 1, y));
        profile[y] = sum / (w - 1);
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        // Weights of 1, 2, 1 over 4 damp single-row noise: rows of 0, 8 and 4 give 5 in the
        // middle. The first and last rows lack a neighbour and keep their own value.
        smooth[y] = y == 0 || y == h - 1
                        ? profile[y]
                        : (profile[y - 1] + 2 * profile[y] + profile[y + 1]) * 0.25;
    }
    const double peak = *std::max_element(smooth.begin(), smooth.end());
    if (peak < 4) return std::nullopt;
    std::vector<double> sorted = smooth;
    std::sort(sorted.begin(), sorted.end());
    const double middle = 1.35 * sorted[h / 2];
    // With text rows at 20, blank rows at 0 and a blank median, the threshold is 5.6. The first
    // blank row beside the text smooths to 5 and stays outside the band.
    const double threshold = std::isnan(middle) ? 0.28 * peak : std::max(0.28 * peak, middle);
    const std::uint32_t min_run = std::max<std::uint32_t>(2, h / 24);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> band;
    std::optional<std::uint32_t> run_start;
    // The extra turn at y == h counts as inactive, so a run reaching the bottom edge is closed
    // too. A second run of sufficient length means more than one line.
    for (std::uint32_t y = 0; y <= h; ++y) {
        const bool active = y < h && smooth[y] >= threshold;
        if (active && !run_start) run_start = y;
        if (!active && run_start) {
            if (y - *run_start >= min_run) {
                if (band) return std::nullopt;
                band = {*run_start, y};
            }
            run_start.reset();
        }
    }
    if (!band) return std::nullopt;
    const auto [a, e] = *band;
    const std::uint32_t b = e - a;
    if (b < std::max<std::uint32_t>(4, h / 8) || b > 0.82 * h) return std::nullopt;
    // Checked on the unsmoothed rows: each row in the band must average at least 1 and each row
    // outside less, so faint marks elsewhere or a blank row within the band end the search.
    for (std::uint32_t y = 0; y < h; ++y) {
        const bool inside = y >= a && y < e;
        if (inside != (profile[y] >= 1)) return std::nullopt;
    }
    const double ink_threshold = std::max(4.0, 0.18 * peak);
    std::uint32_t ink = 0, first_ink = w, last_ink = 0;
    bool eighths[8] = {};
    for (std::uint32_t x = 1; x < w; ++x) {
        double sum = 0;
        for (std::uint32_t y = a; y < e; ++y)
            sum += std::abs(luma(x, y) - luma(x - 1, y));
        if (sum / b < ink_threshold) continue;
        ++ink;
        first_ink = std::min(first_ink, x);
        last_ink = std::max(last_ink, x);
        eighths[std::min<std::uint32_t>(7, 8 * x / w)] = true;
    }
    const auto filled = std::count(std::begin(eighths), std::end(eighths), true);
    // The ink count must be tested first: with no ink, first_ink is still w and last_ink 0, and
    // their unsigned difference would wrap.
    if (ink < 6 || ink < 0.08 * (w - 1) || filled < 3 || last_ink - first_ink < 0.35 * w)
        return std::nullopt;
    const std::uint32_t y0 = a >= 2 ? a - 2 : 0, y1 = std::min(h, e + 2);
    const Rgb reference = image.at(0, 0);
    std::optional<std::uint32_t> fx0, fx1, ex0, ex1;
    for (std::uint32_t y = 0; y < h; ++y) {
        const bool inside = y >= y0 && y < y1;
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgb p = image.at(x, y);
            const bool foreground = colour_distance(p, reference) >= 1;
            const bool edge = x >= 1 && colour_distance(p, image.at(x - 1, y)) >= 1;
            // Beyond the band and its margin of up to two rows, every pixel must match the
            // top-left one to within less than 1 per channel.
            if (!inside && (foreground || edge)) return std::nullopt;
            if (!inside) continue;
            if (foreground) {
                fx0 = std::min(fx0.value_or(x), x);
                fx1 = std::max(fx1.value_or(x), x);
            }
            if (edge) {
                // An edge lies between x - 1 and x, so both columns count towards its extent.
                ex0 = std::min(ex0.value_or(x - 1), x - 1);
                ex1 = std::max(ex1.value_or(x), x);
            }
        }
    }
    if (!fx0 || (*fx0 == 0 && *fx1 == w - 1)) return std::nullopt;
    // fx1 is the last foreground column while x1 is exclusive, so adding 3 leaves two spare
    // columns. Foreground from 10 to 90 gives x0 = 8 and x1 = 93, a width of 85.
    const std::uint32_t x0 = *fx0 >= 2 ? *fx0 - 2 : 0, x1 = std::min(w, *fx1 + 3);
    if (!ex0 || *ex0 < x0 || *ex1 >= x1 || !fits_one_recognition(x1 - x0, y1 - y0))
        return std::nullopt;
    const auto fx = [](std::uint32_t v) { return static_cast<float>(v); };
    DetectedBox strip;
    strip.quad = {OcrPoint{fx(x0), fx(y0)}, {fx(x1), fx(y0)}, {fx(x1), fx(y1)}, {fx(x0), fx(y1)}};
    strip.box = {x0, y0, x1 - x0, y1 - y0};
    strip.score = 1.0f;
    return strip;
}

} // namespace brivanta::ocr::ppocr
