#include "gif_codec/palette.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace gif_codec {
namespace {

struct HistogramEntry {
    std::uint64_t key;
    std::uint64_t count;
    Rgb color;
};

struct ColorBox {
    std::size_t first;
    std::size_t end;
    std::uint64_t weight = 0;
    double sse[3] = {0, 0, 0};
};

std::uint8_t channel(const Rgb& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

void measure_color_box(const std::vector<HistogramEntry>& entries, ColorBox& box) {
    std::uint64_t weight = 0;
    std::uint64_t s1[3] = {0, 0, 0};
    std::uint64_t s2[3] = {0, 0, 0};
    for (std::size_t i = box.first; i < box.end; ++i) {
        const HistogramEntry& e = entries[i];
        weight += e.count;
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t v = channel(e.color, c);
            s1[c] += e.count * v;
            s2[c] += e.count * v * v;
        }
    }
    box.weight = weight;
    const double w = static_cast<double>(std::max<std::uint64_t>(weight, 1));
    for (int c = 0; c < 3; ++c) {
        const double a = static_cast<double>(s1[c]);
        box.sse[c] = std::max(static_cast<double>(s2[c]) - a * a / w, 0.0);
    }
}

// IEEE total order, so that -0.0 sorts below +0.0 as the order of scores requires.
std::int64_t total_order_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ 0x7FFFFFFFFFFFFFFF : bits;
}

double box_score(const ColorBox& box) { return std::max({box.sse[0], box.sse[1], box.sse[2]}); }

Rgb color_box_average(const std::vector<HistogramEntry>& entries, const ColorBox& box) {
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::size_t i = box.first; i < box.end; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += entries[i].count * channel(entries[i].color, c);
    const std::uint64_t w = box.weight;
    return {static_cast<std::uint8_t>((sum[0] + w / 2) / w), static_cast<std::uint8_t>((sum[1] + w / 2) / w),
            static_cast<std::uint8_t>((sum[2] + w / 2) / w)};
}

// Splits the box with the largest score at its weighted median; false when no box has two entries.
bool split_largest_box(std::vector<HistogramEntry>& entries, std::vector<ColorBox>& boxes) {
    std::size_t chosen = boxes.size();
    std::int64_t best = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].end - boxes[i].first < 2) continue;
        const std::int64_t score = total_order_key(box_score(boxes[i]));
        if (chosen == boxes.size() || score >= best) {  // equal scores: the later box wins
            chosen = i;
            best = score;
        }
    }
    if (chosen == boxes.size()) return false;
    ColorBox& box = boxes[chosen];
    const double* sse = box.sse;
    const int split = sse[2] >= std::max(sse[0], sse[1]) ? 2 : sse[1] >= sse[0] ? 1 : 0;
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.first),
              entries.begin() + static_cast<std::ptrdiff_t>(box.end),
              [split](const HistogramEntry& a, const HistogramEntry& b) {
                  const auto va = channel(a.color, split);
                  const auto vb = channel(b.color, split);
                  return va != vb ? va < vb : a.key < b.key;
              });
    const std::uint64_t target = box.weight / 2 + box.weight % 2;
    std::uint64_t running = 0;
    std::size_t at = box.first;
    for (; at < box.end; ++at) {
        running += entries[at].count;
        if (running >= target) break;
    }
    const std::size_t cut = std::min(at + 1, box.end - 1);
    ColorBox upper{cut, box.end};
    box.end = cut;
    measure_color_box(entries, box);
    measure_color_box(entries, upper);
    boxes.push_back(upper);
    return true;
}

// One reassignment round; false when no colour moved.
std::expected<bool, std::string> refine_once(const std::vector<HistogramEntry>& entries, std::vector<Rgb>& colors,
                                             int round, const GifProgress& progress) {
    const PaletteSearchTree tree = build_palette_search_tree(colors);
    std::vector<std::uint64_t> count(colors.size(), 0);
    std::vector<std::array<std::uint64_t, 3>> sum(colors.size(), {0, 0, 0});
    const auto n = static_cast<float>(entries.size());
    for (std::size_t h = 0; h < entries.size(); ++h) {
        const HistogramEntry& e = entries[h];
        const std::uint8_t i = nearest_palette_index(tree, e.color);
        count[i] += e.count;
        for (std::size_t c = 0; c < 3; ++c) sum[i][c] += e.count * channel(e.color, static_cast<int>(c));
        if (h % 256 == 0 &&
            !progress(0.2f + 0.55f * (static_cast<float>(round) + static_cast<float>(h) / n) / 6.0f))
            return std::unexpected(std::string(kCancelledText));
    }
    bool changed = false;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (count[i] == 0) continue;
        const std::uint64_t w = count[i];
        const Rgb next{static_cast<std::uint8_t>((sum[i][0] + w / 2) / w),
                       static_cast<std::uint8_t>((sum[i][1] + w / 2) / w),
                       static_cast<std::uint8_t>((sum[i][2] + w / 2) / w)};
        changed = changed || next != colors[i];
        colors[i] = next;
    }
    return changed;
}

Rgb widened_key_color(std::uint32_t key) {
    const auto widen = [](std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
    return {widen((key >> 10) & 31), widen((key >> 5) & 31), widen(key & 31)};
}

}  // namespace

Rgb bin_average_color(const HistogramBin& bin) {
    const std::uint64_t n = std::max<std::uint64_t>(bin.count, 1);
    return {static_cast<std::uint8_t>((bin.sum_r + n / 2) / n), static_cast<std::uint8_t>((bin.sum_g + n / 2) / n),
            static_cast<std::uint8_t>((bin.sum_b + n / 2) / n)};
}

std::expected<GifPalette, std::string> build_gif_palette(ColorHistogram&& histogram, std::uint64_t n,
                                                         const GifProgress& progress) {
    const ColorHistogram bins = std::move(histogram);
    if (n == 0 || n > kPaletteColors) return std::unexpected(std::string("GIF 调色颜色数必须在 1 到 256 之间"));
    std::vector<HistogramEntry> entries;
    for (std::size_t key = 0; key < kColorKeys; ++key)
        if (bins.bins[key].count != 0) entries.push_back({key, bins.bins[key].count, bin_average_color(bins.bins[key])});
    if (entries.empty()) return std::unexpected(std::string("录屏没有可生成调色板的画面"));

    std::vector<ColorBox> boxes{ColorBox{0, entries.size()}};
    measure_color_box(entries, boxes.front());
    if (n >= 2) {
        while (boxes.size() < n && split_largest_box(entries, boxes)) {
            if (!progress(0.2f * static_cast<float>(boxes.size()) / static_cast<float>(n)))
                return std::unexpected(std::string(kCancelledText));
        }
    }
    std::vector<Rgb> colors;
    colors.reserve(boxes.size());
    for (const ColorBox& box : boxes) colors.push_back(color_box_average(entries, box));

    for (int round = 0; round < 6; ++round) {
        auto changed = refine_once(entries, colors, round, progress);
        if (!changed) return std::unexpected(std::move(changed.error()));
        if (!*changed) break;
    }

    GifPalette palette;
    palette.color_count = colors.size();
    const PaletteSearchTree tree = build_palette_search_tree(colors);
    for (std::uint32_t key = 0; key < kColorKeys; ++key) {
        const HistogramBin& bin = bins.bins[key];
        palette.lookup[key] = nearest_palette_index(tree, bin.count != 0 ? bin_average_color(bin) : widened_key_color(key));
        if (key % 256 == 0 && !progress(0.75f + 0.25f * static_cast<float>(key) / 32768.0f))
            return std::unexpected(std::string(kCancelledText));
    }
    for (std::size_t i = 0; i < colors.size(); ++i) {
        palette.color_table[3 * i] = colors[i].r;
        palette.color_table[3 * i + 1] = colors[i].g;
        palette.color_table[3 * i + 2] = colors[i].b;
    }
    if (!progress(1.0f)) return std::unexpected(std::string(kCancelledText));
    return palette;
}

std::expected<GifPalette, std::string> build_full_gif_palette(ColorHistogram&& histogram,
                                                              const GifProgress& progress) {
    return build_gif_palette(std::move(histogram), kPaletteColors, progress);
}

std::vector<std::uint8_t> map_keys_to_indices(const GifPalette& palette, std::span<const std::uint16_t> keys) {
    std::vector<std::uint8_t> indices(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) indices[i] = palette.lookup[keys[i] & 0x7FFF];
    return indices;
}

}  // namespace gif_codec
