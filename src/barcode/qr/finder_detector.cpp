#include "barcode/qr/finder_detector.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "barcode/qr/workers.hpp"

namespace brivanta::barcode {
namespace {

// Half the classification window: a pixel is compared with the 73 pixels centred on it.
constexpr std::uint32_t kWindowRadius = 36;

bool within(float value, float low, float high) { return value >= low && value <= high; }

std::uint8_t wanted_class(QrPolarity polarity) {
    return polarity == QrPolarity::Dark ? kClassDark : kClassLight;
}

// One column of a classified image, walked up or down from a row in runs of equal "setness".
class ColumnWalk {
public:
    ColumnWalk(std::span<const std::uint8_t> classes, std::uint32_t width, std::uint32_t height,
               std::uint32_t column, std::uint8_t wanted)
        : classes_(classes), width_(width), height_(height), column_(column), wanted_(wanted) {}

    // Counts pixels from `row` in direction `step` while their setness is `set`, stopping at the
    // image edge or once the count exceeds `limit`. `row` ends on the first pixel not counted.
    std::uint32_t count_run(std::int64_t& row, std::int64_t step, bool set,
                            std::uint32_t limit) const {
        std::uint32_t count = 0;
        while (row >= 0 && row < static_cast<std::int64_t>(height_) && is_set(row) == set) {
            ++count;
            row += step;
            if (count > limit) break;
        }
        return count;
    }

private:
    bool is_set(std::int64_t row) const {
        return classes_[static_cast<std::size_t>(row) * width_ + column_] == wanted_;
    }

    std::span<const std::uint8_t> classes_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t column_;
    std::uint8_t wanted_;
};

// A finder pattern's vertical profile through a row sighting: the runs above and below its centre.
struct VerticalCheck {
    float centre_y = 0;
    float module_size = 0; // w, the vertical module size
};

// The vertical 1:1:3:1:1 check along `column` through `row`, for a row sighting of total width
// `total` and module size `u`.
std::optional<VerticalCheck> check_vertical(const ColumnWalk& walk, std::int64_t row,
                                            std::uint32_t total, float u) {
    std::int64_t up = row;
    const std::uint32_t k = walk.count_run(up, -1, true, total);
    if (k < 1 || k > total) return std::nullopt;
    const std::uint32_t a = walk.count_run(up, -1, false, total);
    if (a < 1 || a > total) return std::nullopt;
    const std::uint32_t b = walk.count_run(up, -1, true, total);
    if (b < 1 || b > total) return std::nullopt;
    std::int64_t down = row + 1;
    const std::uint32_t o = walk.count_run(down, 1, true, total);
    if (o > total) return std::nullopt;
    const std::uint32_t c = walk.count_run(down, 1, false, total);
    if (c < 1 || c > total) return std::nullopt;
    const std::uint32_t d = walk.count_run(down, 1, true, total);
    if (d < 1 || d > total) return std::nullopt;

    const std::uint32_t centre = k + o;
    const std::uint32_t sum = b + a + centre + c + d;
    if (sum < 7) return std::nullopt;
    const float w = static_cast<float>(sum) / 7.0f;
    const float tolerance = std::max(0.6f * w, 0.75f);
    for (std::uint32_t run : {a, b, c, d}) {
        if (std::abs(static_cast<float>(run) - w) > tolerance) return std::nullopt;
    }
    if (std::abs(static_cast<float>(centre) - 3.0f * w) > 2.0f * tolerance) return std::nullopt;
    if (!within(w / u, 0.5f, 2.0f)) return std::nullopt;
    const float centre_y = static_cast<float>(row + 1 - static_cast<std::int64_t>(k)) +
                           static_cast<float>(centre) / 2.0f;
    return VerticalCheck{centre_y, w};
}

// Folds a sighting into the first live candidate it matches, or starts a new one.
void merge_sighting(std::vector<FinderCandidate>& live, float x, float y, float m, std::int64_t row,
                    QrPolarity polarity) {
    for (auto& candidate : live) {
        const float reach = 1.5f * std::max(m, candidate.module_size);
        if (std::abs(x - candidate.x) > reach || std::abs(y - candidate.y) > reach) continue;
        if (!within(m / candidate.module_size, 0.6f, 1.7f)) continue;
        const auto n = static_cast<float>(candidate.sightings);
        candidate.x = (x + candidate.x * n) / (n + 1);
        candidate.y = (y + candidate.y * n) / (n + 1);
        candidate.module_size = (m + candidate.module_size * n) / (n + 1);
        ++candidate.sightings;
        candidate.last_row = row;
        return;
    }
    live.push_back({row, x, y, m, 1, polarity});
}

// Moves candidates no longer seen for more than 4 module sizes + 2 rows to the output; the last
// live candidate takes a retired one's place.
void retire_stale(std::vector<FinderCandidate>& live, std::vector<FinderCandidate>& output,
                  std::int64_t row) {
    for (std::size_t i = 0; i < live.size();) {
        const auto gap = static_cast<float>(row - live[i].last_row);
        if (4.0f * live[i].module_size + 2.0f < gap) {
            output.push_back(live[i]);
            live[i] = live.back();
            live.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

void classify_rows(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t first_row,
                   std::uint32_t end_row, std::span<std::uint8_t> classes) {
    // Every product fits 32 bits: g × n × 100 ≤ 255 × 73 × 100 and S × 105 ≤ 255 × 73 × 105.
    const auto classify = [](std::uint32_t g, std::uint32_t n, std::uint32_t sum) {
        const std::uint32_t scaled = g * n * 100;
        // Both cannot hold, so this is kClassDark, kClassLight or kClassNeither.
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled < sum * 95) |
                                         static_cast<std::uint32_t>(scaled > sum * 105) << 1);
    };
    // Windows are clipped left of `interior_begin` and from `interior_end` on; in between every
    // window holds 73 pixels, a loop without branches that the compiler vectorises.
    const std::uint32_t interior_begin = std::min(width, kWindowRadius);
    const std::uint32_t interior_end =
        std::max(interior_begin, width > kWindowRadius ? width - kWindowRadius : 0);
    std::vector<std::uint32_t> prefix(static_cast<std::size_t>(width) + 1);
    for (std::uint32_t row = first_row; row < end_row; ++row) {
        const std::uint8_t* line = grey.data() + static_cast<std::size_t>(row) * width;
        std::uint8_t* out = classes.data() + static_cast<std::size_t>(row) * width;
        std::uint32_t* sums = prefix.data();
        for (std::uint32_t x = 0; x < width; ++x)
            sums[x + 1] = sums[x] + line[x];
        const auto clipped = [&](std::uint32_t x) {
            const std::uint32_t begin = x > kWindowRadius ? x - kWindowRadius : 0;
            const std::uint32_t end = std::min(width, x + kWindowRadius + 1);
            out[x] = classify(line[x], end - begin, sums[end] - sums[begin]);
        };
        for (std::uint32_t x = 0; x < interior_begin; ++x)
            clipped(x);
        for (std::uint32_t x = interior_begin; x < interior_end; ++x) {
            out[x] = classify(line[x], 2 * kWindowRadius + 1,
                              sums[x + kWindowRadius + 1] - sums[x - kWindowRadius]);
        }
        for (std::uint32_t x = interior_end; x < width; ++x)
            clipped(x);
    }
}

std::vector<FinderCandidate> scan_finder_rows(std::span<const std::uint8_t> classes,
                                              std::uint32_t width, std::uint32_t height,
                                              QrPolarity polarity) {
    const std::uint8_t wanted = wanted_class(polarity);
    std::vector<FinderCandidate> live;
    std::vector<FinderCandidate> output;
    // Where each run of the row starts, then the row's width as the end of the last run.
    std::vector<std::uint32_t> run_starts(static_cast<std::size_t>(width) + 1);
    for (std::uint32_t row = 0; row < height && width > 0; ++row) {
        const std::uint8_t* line = classes.data() + static_cast<std::size_t>(row) * width;
        // Written at every pixel and kept only where the setness changes: no branch to mispredict
        // on the many short runs of text.
        std::uint32_t* starts = run_starts.data();
        std::size_t count = 1;
        starts[0] = 0;
        bool previous = line[0] == wanted;
        for (std::uint32_t x = 1; x < width; ++x) {
            const bool set = line[x] == wanted;
            starts[count] = x;
            count += set != previous ? 1 : 0;
            previous = set;
        }
        starts[count] = width;
        const std::size_t runs = count;
        for (std::size_t first = 0; first + 5 <= runs; ++first) {
            if (line[run_starts[first + 2]] != wanted) continue;
            std::uint32_t lengths[5];
            std::uint32_t total = 0;
            for (std::size_t i = 0; i < 5; ++i) {
                lengths[i] = run_starts[first + i + 1] - run_starts[first + i];
                total += lengths[i];
            }
            if (total < 7) continue;
            const float u = static_cast<float>(total) / 7.0f;
            const float tolerance = std::max(0.6f * u, 0.75f);
            bool fits = std::abs(static_cast<float>(lengths[2]) - 3.0f * u) <= 2.0f * tolerance;
            for (std::size_t i : {0u, 1u, 3u, 4u}) {
                fits = fits && std::abs(static_cast<float>(lengths[i]) - u) <= tolerance;
            }
            if (!fits) continue;

            const float x =
                static_cast<float>(run_starts[first + 2]) + static_cast<float>(lengths[2]) / 2.0f;
            const auto column = static_cast<std::uint32_t>(std::floor(x));
            if (line[column] != wanted) continue;
            const ColumnWalk walk(classes, width, height, column, wanted);
            const auto vertical = check_vertical(walk, row, total, u);
            if (!vertical) continue;
            merge_sighting(live, x, vertical->centre_y, (u + vertical->module_size) / 2.0f, row,
                           polarity);
        }
        retire_stale(live, output, row);
    }
    output.insert(output.end(), live.begin(), live.end());
    return output;
}

std::vector<FinderCandidate> scan_finder_candidates(std::span<const std::uint8_t> grey,
                                                    std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t scale) {
    std::vector<std::uint8_t> classes(static_cast<std::size_t>(width) * height);
    const std::uint32_t bands = std::max<std::uint32_t>(
        1, std::min<std::uint32_t>(height / 64, static_cast<std::uint32_t>(worker_count())));
    const std::uint32_t band_rows = (height + bands - 1) / bands;
    run_scoped_workers(bands, [&](std::size_t band) {
        const auto first = static_cast<std::uint32_t>(band) * band_rows;
        classify_rows(grey, width, first, std::min(height, first + band_rows), classes);
    });

    std::vector<FinderCandidate> found[2];
    run_scoped_workers(2, [&](std::size_t index) {
        const auto polarity = index == 0 ? QrPolarity::Dark : QrPolarity::Light;
        found[index] = scan_finder_rows(classes, width, height, polarity);
    });

    std::vector<FinderCandidate> candidates = std::move(found[0]);
    candidates.insert(candidates.end(), found[1].begin(), found[1].end());
    const auto factor = static_cast<float>(scale);
    for (auto& candidate : candidates) {
        candidate.x *= factor;
        candidate.y *= factor;
        candidate.module_size *= factor;
    }
    return candidates;
}

bool check_timing_line(std::span<const std::uint8_t> grey, std::uint32_t width,
                       std::uint32_t height, const FinderCandidate& a, const FinderCandidate& b,
                       const FinderCandidate& c, std::uint8_t threshold, QrPolarity polarity) {
    const float m = (a.module_size + b.module_size + c.module_size) / 3.0f;
    // The sampling step is a third of a module: without a positive module size it never advances.
    if (!(m > 0.0f)) return false;
    const float distance = std::hypot(b.x - a.x, b.y - a.y);
    if (!(distance >= 8.0f * m)) return false;
    const float to_c = std::hypot(c.x - a.x, c.y - a.y);
    if (!(to_c > 0.0f)) return false;

    const float ux = (b.x - a.x) / distance;
    const float uy = (b.y - a.y) / distance;
    const float px = a.x + 3.0f * m * (c.x - a.x) / to_c;
    const float py = a.y + 3.0f * m * (c.y - a.y) / to_c;
    const float step = std::min(m / 3.0f, 1.0f);
    const bool inverted = polarity == QrPolarity::Light;

    std::uint32_t runs = 0;
    bool run_dark = false;
    float run_length = 0;
    for (std::uint64_t i = 0;; ++i) {
        const float t = 4.0f * m + static_cast<float>(i) * step;
        if (t > distance - 4.0f * m) break;
        const float x = px + t * ux;
        const float y = py + t * uy;
        if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) &&
              y < static_cast<float>(height)))
            return false;
        const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        const bool dark = (grey[at] < threshold) != inverted;
        if (runs == 0 || dark != run_dark) {
            if (runs > 0 && run_length < 0.3f * m) return false;
            run_dark = dark;
            run_length = step;
            ++runs;
        } else {
            run_length += step;
            if (run_length > 2.2f * m) return false;
        }
    }
    return static_cast<float>(runs) >= 0.7f * std::max(distance / m - 9.0f, 3.0f);
}

} // namespace brivanta::barcode
