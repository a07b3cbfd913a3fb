#include "ocr/ppocr/detection.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "core/worker_pool.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr std::uint64_t kMaxOutputElements = 64'000'000;
constexpr std::uint32_t kMaxMapSide = 4096;
// Bands of rows the detection input is filled in; more bands than threads even out their loads.
constexpr std::uint32_t kInputBands = 32;
// The model input cells of a tile's own at most, and of context on each of its inner sides. A map
// pixel depends mostly on the input within a line height or two of it, but also on the model's
// coarsest features, one to a 32 × 32 block: 32 rows above and below keep a seam between rows
// as accurate as the whole input was on generated screens (64 read no better and cost a third
// more model time), while a seam between columns runs through the lines themselves and needs
// three blocks on each side ("0 : 1;" lost its "1;" just right of a seam with one). The
// detection model's working memory is about 160 bytes an input pixel, some 330 MB on a whole
// 1920 × 1088 screen, and the runtime's arena grows in powers of two. Bands of full rows
// (1920 × 224 input pixels, 160 own rows) held about 64 MiB; tiles of half their width hold
// about half of that.
struct TileSide {
    std::uint32_t own;
    std::uint32_t margin;
};
constexpr TileSide kTileRows{160, 32};
constexpr TileSide kTileColumns{960, 96};
constexpr std::uint64_t kTilePixelBudget = std::uint64_t{kTileRows.own + 2 * kTileRows.margin} *
                                           (kTileColumns.own + 2 * kTileColumns.margin);
constexpr int kDirections[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                   {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

std::uint32_t round_to_32(double value) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(value / 32))) * 32;
}

int direction_index(int dx, int dy) {
    for (int d = 0; d < 8; ++d) {
        if (kDirections[d][0] == dx && kDirections[d][1] == dy) return d;
    }
    return -1;
}

bool less_xy(const OcrPoint& a, const OcrPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

double cross3(const OcrPoint& o, const OcrPoint& a, const OcrPoint& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double length(const OcrPoint& a, const OcrPoint& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Mean probability over the map pixels inside the polygon (edges included), scanned row by row
// over the polygon's integer bounds.
float region_score(const ProbabilityMap& map, const std::vector<OcrPoint>& polygon) {
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const auto& p : polygon) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
    }
    const auto bounds =
        quad_pixel_bounds({OcrPoint{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}},
                          map.width, map.height);
    if (!bounds) return 0;
    const std::uint32_t bw = bounds->width, bh = bounds->height;
    std::vector<std::uint8_t> inside(std::size_t{bw} * bh, 0);
    const std::size_t n = polygon.size();
    std::vector<double> crossings;
    for (std::uint32_t row = 0; row < bh; ++row) {
        const double y = bounds->y + row;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const auto& a = polygon[i];
            const auto& b = polygon[(i + 1) % n];
            if ((a.y > y) == (b.y > y)) continue;
            crossings.push_back(a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) /
                                          (static_cast<double>(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // A pixel is inside when an odd number of crossings lie strictly to its right.
        std::size_t right_of = crossings.size();
        std::size_t next = 0;
        for (std::uint32_t column = 0; column < bw; ++column) {
            const double x = bounds->x + column;
            while (next < crossings.size() && crossings[next] <= x) {
                ++next;
                --right_of;
            }
            if (right_of % 2 == 1) inside[std::size_t{row} * bw + column] = 1;
        }
    }
    // Pixels on an edge count as inside: walk the lattice points of each integer edge.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % n];
        const long dx = std::lround(b.x - a.x), dy = std::lround(b.y - a.y);
        const long steps = std::max(1L, std::gcd(std::labs(dx), std::labs(dy)));
        for (long k = 0; k <= steps; ++k) {
            const long x = std::lround(a.x) + dx / steps * k - static_cast<long>(bounds->x);
            const long y = std::lround(a.y) + dy / steps * k - static_cast<long>(bounds->y);
            if (x >= 0 && y >= 0 && x < static_cast<long>(bw) && y < static_cast<long>(bh)) {
                inside[static_cast<std::size_t>(y) * bw + static_cast<std::size_t>(x)] = 1;
            }
        }
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::uint32_t row = 0; row < bh; ++row) {
        const float* values = &map.values[std::size_t{bounds->y + row} * map.width + bounds->x];
        const std::uint8_t* flags = &inside[std::size_t{row} * bw];
        for (std::uint32_t column = 0; column < bw; ++column) {
            if (flags[column]) {
                sum += values[column];
                ++count;
            }
        }
    }
    return count == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
}

std::vector<OcrPoint> trace_outer_boundary(const std::vector<std::uint8_t>& bitmap,
                                           std::uint32_t width, std::uint32_t height, int sx,
                                           int sy, std::size_t region_size) {
    const auto is_set = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < static_cast<int>(width) && y < static_cast<int>(height) &&
               bitmap[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] != 0;
    };
    std::vector<OcrPoint> points;
    int cx = sx, cy = sy, bx = sx - 1, by = sy;
    bool have_first_next = false;
    int first_nx = 0, first_ny = 0;
    const std::size_t limit = 8 * region_size;
    while (points.size() < limit) {
        const int v = direction_index(bx - cx, by - cy);
        if (v < 0) return {};
        int nx = 0, ny = 0;
        bool found = false;
        for (int k = 1; k <= 8; ++k) {
            const int d = (v + k) % 8;
            const int tx = cx + kDirections[d][0], ty = cy + kDirections[d][1];
            if (is_set(tx, ty)) {
                const int previous = (v + k - 1) % 8;
                bx = cx + kDirections[previous][0];
                by = cy + kDirections[previous][1];
                nx = tx;
                ny = ty;
                found = true;
                break;
            }
        }
        if (!found) return {};
        if (have_first_next && cx == sx && cy == sy && nx == first_nx && ny == first_ny)
            return points;
        points.push_back({static_cast<float>(cx), static_cast<float>(cy)});
        if (!have_first_next) {
            have_first_next = true;
            first_nx = nx;
            first_ny = ny;
        }
        cx = nx;
        cy = ny;
    }
    return {};
}

// The map of a model output whose shape is right, its values not yet checked.
core::Result<ProbabilityMap> unchecked_probability_map(OcrTensor output) {
    BRIVANTA_TRY_VOID(check_model_output(output));
    const auto& shape = output.shape;
    const bool three = shape.size() == 3 && shape[0] == 1;
    const bool four = shape.size() == 4 && shape[0] == 1 && shape[1] == 1;
    if (!three && !four) {
        std::string dims = "[";
        for (std::size_t i = 0; i < shape.size(); ++i)
            dims += (i ? ", " : "") + std::to_string(shape[i]);
        return ocr_error(ErrorKind::bad_input, "OCR 检测输出应为 [1,1,H,W]，实际 " + dims + "]");
    }
    const std::uint64_t h = shape[shape.size() - 2], w = shape[shape.size() - 1];
    if (h > kMaxMapSide || w > kMaxMapSide)
        return ocr_error(ErrorKind::bad_input, "OCR 检测概率图无效");
    return ProbabilityMap{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                          std::move(output.data)};
}

// How far past [0, 1] a probability may lie and still count as one. The model's last operator is
// a sigmoid, which the runtime's fused and vectorised kernels compute to a few units in the last
// place; on a page of serif prose that gave 1.0000001 inside a band, and refusing the map then
// failed the whole recognition over one rounding step. Values that far out are rounding and are
// clamped; anything further out is no probability map.
constexpr float kRoundingSlack = 1e-3f;

core::Result<void> clamp_probabilities(std::span<float> values) {
    for (float& value : values) {
        if (value < -kRoundingSlack || value > 1 + kRoundingSlack)
            return ocr_error(ErrorKind::bad_input, "OCR 检测概率图无效");
        value = std::clamp(value, 0.0f, 1.0f);
    }
    return core::ok();
}

// The model input of one image: where each input cell samples the working image (built, or read
// from its BGRA bytes).
template <class Image> struct DetectionInput {
    const Image& image;
    const DetectionParams& params;
    const DetectionNormalisation& normalisation;
    DetectionInputSize size;
};

// One tile of the model input, as a tensor of its own: every cell is computed exactly as in the
// whole input.
template <class Image>
core::Result<OcrTensor> fill_input_tile(const DetectionInput<Image>& grid, const DetectionTile& tile,
                                        const core::CancelToken& token, int threads) {
    const auto& [image, params, normalisation, size] = grid;
    const std::uint32_t rows = tile.rows.end - tile.rows.first;
    const std::uint32_t columns = tile.columns.end - tile.columns.first;
    const std::size_t plane = std::size_t{columns} * rows;
    OcrTensor input{{1, 3, rows, columns}, std::vector<float>(plane * 3)};
    float scale[3], offset[3], blank[3];
    for (std::size_t k = 0; k < 3; ++k) {
        scale[k] = 1.0f / (255.0f * normalisation.std[k]);
        offset[k] = -normalisation.mean[k] / normalisation.std[k];
        blank[k] = 255.0f * scale[k] + offset[k];
    }
    const double m = static_cast<double>(image.width) + 2.0 * params.padding;
    const double n = static_cast<double>(image.height) + 2.0 * params.padding;
    // Every row samples the same source columns; a column outside the image keeps the padding.
    std::vector<std::optional<float>> source_x(columns);
    for (std::uint32_t c = 0; c < columns; ++c) {
        const double x = (tile.columns.first + c + 0.5) * m / size.width - 0.5 - params.padding;
        if (x >= 0 && x < image.width) source_x[c] = static_cast<float>(x);
    }
    // Rows are independent, so bands of them are filled side by side.
    const std::uint32_t bands = std::min<std::uint32_t>(rows, kInputBands);
    const auto fill_band = [&](std::size_t band) -> core::Result<void> {
        const auto band_first = static_cast<std::uint32_t>(band * rows / bands);
        const auto band_end = static_cast<std::uint32_t>((band + 1) * rows / bands);
        for (std::size_t k = 0; k < 3; ++k) {
            std::fill(input.data.begin() + static_cast<std::ptrdiff_t>(
                                               plane * k + std::size_t{band_first} * columns),
                      input.data.begin() + static_cast<std::ptrdiff_t>(
                                               plane * k + std::size_t{band_end} * columns),
                      blank[k]);
        }
        for (std::uint32_t r = band_first; r < band_end; ++r) {
            BRIVANTA_TRY_VOID(token.check());
            const double y = (tile.rows.first + r + 0.5) * n / size.height - 0.5 - params.padding;
            if (y < 0 || y >= image.height) continue;
            for (std::uint32_t c = 0; c < columns; ++c) {
                if (!source_x[c]) continue;
                const Rgb rgb = sample_bilinear(image, *source_x[c], static_cast<float>(y));
                const std::size_t at = std::size_t{r} * columns + c;
                input.data[at] = rgb.b * scale[0] + offset[0];
                input.data[plane + at] = rgb.g * scale[1] + offset[1];
                input.data[2 * plane + at] = rgb.r * scale[2] + offset[2];
            }
        }
        return core::ok();
    };
    BRIVANTA_TRY_VOID(
        core::run_tasks_in_order<void>("brivanta-ocr-detect", bands, threads, fill_band));
    return input;
}

// The probability map of the whole input, put together from the runs of detection_tiles. A map
// pixel depends mostly on the input around it, so a tile's own cells come out close to what the
// whole input gives; not exactly, since the model also pools over its whole input. On generated
// screenshots the recognised text was as good as from the whole input, a few word spaces and
// boxes moving by a pixel.
template <class Image>
core::Result<ProbabilityMap>
detect_in_tiles(const OcrSession& session, const OcrRunOptions& options,
                const DetectionInput<Image>& grid, const core::CancelToken& token, int threads) {
    const auto [width, height] = grid.size;
    const DetectionTile whole_input{{0, 0, height, height}, {0, 0, width, width}};
    const auto tiles = detection_tiles(grid.size);
    // The arena of the last run gives back its memory: recognition, which comes next, does not
    // need the detection model's working memory.
    if (tiles.size() == 1) {
        BRIVANTA_TRY(OcrTensor input, fill_input_tile(grid, whole_input, token, threads));
        BRIVANTA_TRY(OcrTensor output,
                     run_ocr_model(options, session, std::move(input), ArenaAfterRun::Release));
        return probability_map_from_output(std::move(output));
    }
    ProbabilityMap map{width, height, std::vector<float>(std::size_t{width} * height)};
    for (const DetectionTile& tile : tiles) {
        BRIVANTA_TRY(OcrTensor input, fill_input_tile(grid, tile, token, threads));
        const ArenaAfterRun after =
            &tile == &tiles.back() ? ArenaAfterRun::Release : ArenaAfterRun::Keep;
        BRIVANTA_TRY(OcrTensor output, run_ocr_model(options, session, std::move(input), after));
        BRIVANTA_TRY(ProbabilityMap part, unchecked_probability_map(std::move(output)));
        const DetectionBand& rows = tile.rows;
        const DetectionBand& columns = tile.columns;
        // A model whose map has another scale than its input cannot be put together in tiles;
        // its map of the whole input is as valid as any (a map need not match its input's size).
        if (part.width != columns.end - columns.first || part.height != rows.end - rows.first) {
            map = {};
            part = {};
            BRIVANTA_TRY(OcrTensor whole, fill_input_tile(grid, whole_input, token, threads));
            BRIVANTA_TRY(OcrTensor output_whole,
                         run_ocr_model(options, session, std::move(whole), ArenaAfterRun::Release));
            return probability_map_from_output(std::move(output_whole));
        }
        // Only the cells the map keeps are held to the probability rule; the margins are context.
        for (std::uint32_t row = rows.core_first; row < rows.core_end; ++row) {
            const std::span<float> kept(part.values.data() +
                                            std::size_t{row - rows.first} * part.width +
                                            (columns.core_first - columns.first),
                                        columns.core_end - columns.core_first);
            BRIVANTA_TRY_VOID(clamp_probabilities(kept));
            std::copy(kept.begin(), kept.end(),
                      map.values.begin() +
                          static_cast<std::ptrdiff_t>(std::size_t{row} * width + columns.core_first));
        }
    }
    return map;
}

// One side of an input shared evenly among as few tiles as hold at most `side.own` own cells
// each, every tile's own cells rounded up to a multiple of 32 so that every tile starts on the
// model's 32-cell grid, with `side.margin` cells of context on each inner side.
std::vector<DetectionBand> tile_side(std::uint32_t length, TileSide side) {
    const std::uint32_t count = (length + side.own - 1) / side.own;
    const std::uint32_t own = ((length + count - 1) / count + 31) / 32 * 32;
    std::vector<DetectionBand> sides;
    for (std::uint32_t core_first = 0; core_first < length; core_first += own) {
        const std::uint32_t core_end = std::min(length, core_first + own);
        sides.push_back({core_first > side.margin ? core_first - side.margin : 0, core_first,
                         core_end, std::min(length, core_end + side.margin)});
    }
    return sides;
}

} // namespace

std::vector<DetectionTile> detection_tiles(DetectionInputSize size) {
    const auto [width, height] = size;
    if (std::uint64_t{width} * height <= kTilePixelBudget) {
        return {{{0, 0, height, height}, {0, 0, width, width}}};
    }
    std::vector<DetectionTile> tiles;
    const auto columns = tile_side(width, kTileColumns);
    for (const DetectionBand& rows : tile_side(height, kTileRows)) {
        for (const DetectionBand& side : columns)
            tiles.push_back({rows, side});
    }
    return tiles;
}

DetectionParams first_pass_params(std::uint32_t width, std::uint32_t height) {
    DetectionParams params;
    params.limit_side = std::max(width, height) < 1280 ? 736 : 3072;
    params.padding = std::min(width, height) < 120 ? 24 : 0;
    return params;
}

DetectionParams detection_only_params(std::uint32_t width, std::uint32_t height) {
    DetectionParams params = first_pass_params(width, height);
    params.unclip_ratio = 1.0f;
    return params;
}

DetectionInputSize detection_input_size(std::uint32_t width, std::uint32_t height,
                                        const DetectionParams& params) {
    const double m = static_cast<double>(width) + 2.0 * params.padding;
    const double n = static_cast<double>(height) + 2.0 * params.padding;
    const double s = std::min(params.limit_side / std::max(m, n), 1.0);
    return {round_to_32(s * m), round_to_32(s * n)};
}

core::Result<void> check_model_output(const std::vector<std::uint64_t>& shape,
                                      std::span<const float> data) {
    std::uint64_t count = 1;
    for (const auto dim : shape) {
        if (__builtin_mul_overflow(count, dim, &count))
            return ocr_error(ErrorKind::bad_input, "OCR 模型输出尺寸溢出");
    }
    if (count == 0 || count > kMaxOutputElements || count != data.size()) {
        return ocr_error(ErrorKind::bad_input, "OCR 模型输出形状或数值无效");
    }
    for (const float value : data) {
        if (!std::isfinite(value))
            return ocr_error(ErrorKind::bad_input, "OCR 模型输出形状或数值无效");
    }
    return core::ok();
}

core::Result<void> check_model_output(const OcrTensor& output) {
    return check_model_output(output.shape, output.data);
}

core::Result<ProbabilityMap> probability_map_from_output(OcrTensor output) {
    BRIVANTA_TRY(ProbabilityMap map, unchecked_probability_map(std::move(output)));
    BRIVANTA_TRY_VOID(clamp_probabilities(map.values));
    return map;
}

std::vector<std::vector<OcrPoint>> trace_region_contours(const std::vector<std::uint8_t>& bitmap,
                                                         std::uint32_t width, std::uint32_t height,
                                                         std::uint32_t max_contours) {
    std::vector<std::vector<OcrPoint>> contours;
    std::vector<std::uint8_t> visited(bitmap.size(), 0);
    std::vector<std::pair<int, int>> stack;
    for (std::uint32_t y = 0; y < height && contours.size() < max_contours; ++y) {
        for (std::uint32_t x = 0; x < width && contours.size() < max_contours; ++x) {
            const std::size_t index = std::size_t{y} * width + x;
            if (!bitmap[index] || visited[index]) continue;
            std::size_t region_size = 0;
            visited[index] = 1;
            stack.assign(1, {static_cast<int>(x), static_cast<int>(y)});
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++region_size;
                for (const auto& d : kDirections) {
                    const int qx = px + d[0], qy = py + d[1];
                    if (qx < 0 || qy < 0 || qx >= static_cast<int>(width) ||
                        qy >= static_cast<int>(height))
                        continue;
                    const std::size_t q =
                        static_cast<std::size_t>(qy) * width + static_cast<std::size_t>(qx);
                    if (bitmap[q] && !visited[q]) {
                        visited[q] = 1;
                        stack.emplace_back(qx, qy);
                    }
                }
            }
            auto contour = trace_outer_boundary(bitmap, width, height, static_cast<int>(x),
                                                static_cast<int>(y), region_size);
            if (contour.size() < 3) continue;
            auto simplified = simplify_contour(contour);
            if (simplified.size() >= 3) contours.push_back(std::move(simplified));
        }
    }
    return contours;
}

std::vector<OcrPoint> simplify_contour(const std::vector<OcrPoint>& contour) {
    std::vector<OcrPoint> kept;
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& previous = contour[(i + n - 1) % n];
        const auto& point = contour[i];
        const auto& next = contour[(i + 1) % n];
        const double turn = cross3(previous, point, next);
        const double along =
            (static_cast<double>(point.x) - previous.x) * (static_cast<double>(next.x) - point.x) +
            (static_cast<double>(point.y) - previous.y) * (static_cast<double>(next.y) - point.y);
        if (turn != 0 || along <= 0) kept.push_back(point);
    }
    return kept;
}

std::optional<Quad> min_area_rect(std::vector<OcrPoint> points) {
    std::sort(points.begin(), points.end(), less_xy);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return std::nullopt;
    std::vector<OcrPoint> hull;
    const auto add = [&hull](const OcrPoint& p, std::size_t floor_size) {
        while (hull.size() >= floor_size + 2 && cross3(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    };
    for (const auto& p : points)
        add(p, 0);
    const std::size_t lower = hull.size() - 1;
    for (std::size_t i = points.size() - 1; i-- > 0;)
        add(points[i], lower);
    hull.pop_back(); // the first point closes the chain
    if (hull.size() < 3) return std::nullopt;

    double best_area = INFINITY;
    Quad best{};
    bool found = false;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double edge = length(a, b);
        if (edge < std::ldexp(1.0, -23)) continue;
        const double ux = (static_cast<double>(b.x) - a.x) / edge,
                     uy = (static_cast<double>(b.y) - a.y) / edge;
        double min_along = INFINITY, max_along = -INFINITY, min_across = INFINITY,
               max_across = -INFINITY;
        for (const auto& p : hull) {
            const double along = ux * p.x + uy * p.y;
            const double across = ux * p.y - uy * p.x;
            min_along = std::min(min_along, along);
            max_along = std::max(max_along, along);
            min_across = std::min(min_across, across);
            max_across = std::max(max_across, across);
        }
        const double area = (max_across - min_across) * (max_along - min_along);
        if (area < best_area) {
            best_area = area;
            const auto corner = [&](double along, double across) {
                return OcrPoint{static_cast<float>(ux * along - uy * across),
                                static_cast<float>(ux * across + uy * along)};
            };
            best = {corner(min_along, min_across), corner(max_along, min_across),
                    corner(max_along, max_across), corner(min_along, max_across)};
            found = true;
        }
    }
    if (!found) return std::nullopt;
    return best;
}

Quad order_rect_corners(const Quad& corners) {
    Quad sorted = corners;
    std::sort(sorted.begin(), sorted.end(), less_xy);
    const bool first_top = sorted[0].y <= sorted[1].y;
    const bool second_top = sorted[2].y <= sorted[3].y;
    const OcrPoint top_left = first_top ? sorted[0] : sorted[1];
    const OcrPoint bottom_left = first_top ? sorted[1] : sorted[0];
    const OcrPoint top_right = second_top ? sorted[2] : sorted[3];
    const OcrPoint bottom_right = second_top ? sorted[3] : sorted[2];
    return {top_left, top_right, bottom_right, bottom_left};
}

Quad unclip_rect(const Quad& rect, float ratio) {
    const double a = length(rect[0], rect[1]);
    const double b = length(rect[1], rect[2]);
    const double distance = a * b * ratio / (2 * (a + b));
    const double ex = (static_cast<double>(rect[1].x) - rect[0].x) / a,
                 ey = (static_cast<double>(rect[1].y) - rect[0].y) / a;
    const double side = length(rect[0], rect[3]);
    const double fx = (static_cast<double>(rect[3].x) - rect[0].x) / side,
                 fy = (static_cast<double>(rect[3].y) - rect[0].y) / side;
    const auto moved = [distance](const OcrPoint& p, double dx, double dy) {
        return OcrPoint{static_cast<float>(p.x + dx * distance),
                        static_cast<float>(p.y + dy * distance)};
    };
    return {moved(rect[0], -(ex + fx), -(ey + fy)), moved(rect[1], ex - fx, ey - fy),
            moved(rect[2], ex + fx, ey + fy), moved(rect[3], fx - ex, fy - ey)};
}

void sort_reading_order(std::vector<DetectedBox>& boxes) {
    std::stable_sort(boxes.begin(), boxes.end(), [](const DetectedBox& a, const DetectedBox& b) {
        return a.quad[0].y < b.quad[0].y;
    });
    std::size_t row_start = 0;
    for (std::size_t i = 1; i <= boxes.size(); ++i) {
        if (i == boxes.size() || !(boxes[i].quad[0].y - boxes[i - 1].quad[0].y < 10)) {
            std::stable_sort(boxes.begin() + static_cast<std::ptrdiff_t>(row_start),
                             boxes.begin() + static_cast<std::ptrdiff_t>(i),
                             [](const DetectedBox& a, const DetectedBox& b) {
                                 return a.quad[0].x < b.quad[0].x;
                             });
            row_start = i;
        }
    }
}

core::Result<std::vector<DetectedBox>> boxes_from_probability_map(const ProbabilityMap& map,
                                                                  std::uint32_t image_width,
                                                                  std::uint32_t image_height,
                                                                  const DetectionParams& params,
                                                                  const core::CancelToken& token) {
    const std::uint32_t w = map.width, h = map.height;
    std::vector<std::uint8_t> bitmap(std::size_t{w} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        BRIVANTA_TRY_VOID(token.check());
        for (std::uint32_t x = 0; x < w; ++x) {
            if (!(map.values[std::size_t{y} * w + x] > params.threshold)) continue;
            for (std::uint32_t yy = y > 0 ? y - 1 : 0; yy <= std::min(y + 1, h - 1); ++yy) {
                for (std::uint32_t xx = x > 0 ? x - 1 : 0; xx <= std::min(x + 1, w - 1); ++xx) {
                    bitmap[std::size_t{yy} * w + xx] = 1;
                }
            }
        }
    }
    const auto contours = trace_region_contours(bitmap, w, h, params.max_candidates);
    const double m = static_cast<double>(image_width) + 2.0 * params.padding;
    const double n = static_cast<double>(image_height) + 2.0 * params.padding;
    std::vector<DetectedBox> boxes;
    for (const auto& contour : contours) {
        BRIVANTA_TRY_VOID(token.check());
        auto rect = min_area_rect(contour);
        if (!rect) continue;
        Quad ordered = order_rect_corners(*rect);
        if (std::min(length(ordered[0], ordered[1]), length(ordered[1], ordered[2])) < 3) continue;
        const float score = region_score(map, contour);
        if (score < params.box_threshold) continue;
        Quad grown = unclip_rect(ordered, params.unclip_ratio);
        if (std::min(length(grown[0], grown[1]), length(grown[1], grown[2])) < 5) continue;
        for (auto& corner : grown) {
            corner.x = static_cast<float>(std::clamp(corner.x * m / w - params.padding, 0.0,
                                                     static_cast<double>(image_width)));
            corner.y = static_cast<float>(std::clamp(corner.y * n / h - params.padding, 0.0,
                                                     static_cast<double>(image_height)));
        }
        if (!quad_is_convex(grown)) continue;
        auto box = quad_pixel_bounds(grown, image_width, image_height);
        if (!box) continue;
        boxes.push_back({grown, *box, score});
    }
    BRIVANTA_TRY_VOID(token.check());
    sort_reading_order(boxes);
    return boxes;
}

namespace {

template <class Image>
core::Result<std::vector<DetectedBox>>
detect_boxes_in(const OcrSession& session, const OcrRunOptions& options, const Image& image,
                const DetectionParams& params, const DetectionNormalisation& normalisation,
                const core::CancelToken& token, int threads) {
    const bool valid = params.limit_side >= 32 && params.limit_side <= 4096 &&
                       params.padding <= 256 && params.max_candidates >= 1 &&
                       params.max_candidates <= 10'000 && std::isfinite(params.threshold) &&
                       params.threshold >= 0 && params.threshold <= 1 &&
                       std::isfinite(params.box_threshold) && params.box_threshold >= 0 &&
                       params.box_threshold <= 1 && std::isfinite(params.unclip_ratio) &&
                       params.unclip_ratio >= 0 && params.unclip_ratio <= 10;
    if (!valid) return ocr_error(ErrorKind::bad_input, "OCR 检测参数无效");
    const auto size = detection_input_size(image.width, image.height, params);
    const DetectionInput<Image> grid{image, params, normalisation, size};
    BRIVANTA_TRY(ProbabilityMap map, detect_in_tiles(session, options, grid, token, threads));
    return boxes_from_probability_map(map, image.width, image.height, params, token);
}

} // namespace

core::Result<std::vector<DetectedBox>>
detect_text_boxes(const OcrSession& session, const OcrRunOptions& options, const OcrRgbImage& image,
                  const DetectionParams& params, const DetectionNormalisation& normalisation,
                  const core::CancelToken& token, int threads) {
    return detect_boxes_in(session, options, image, params, normalisation, token, threads);
}

core::Result<std::vector<DetectedBox>>
detect_text_boxes(const OcrSession& session, const OcrRunOptions& options, const BgraPixels& image,
                  const DetectionParams& params, const DetectionNormalisation& normalisation,
                  const core::CancelToken& token, int threads) {
    return detect_boxes_in(session, options, image, params, normalisation, token, threads);
}

} // namespace brivanta::ocr::ppocr
