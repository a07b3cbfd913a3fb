#include "ocr/reading_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace brivanta::ocr {

namespace {

using Region = std::vector<std::size_t>; // line indexes in the input order

// Lines whose centres lie within this share of the smaller height share a row.
constexpr double kRowTolerance = 0.25;

double left(const OcrBox& box) { return box.x; }
double right(const OcrBox& box) { return static_cast<double>(box.x) + box.width; }
double top(const OcrBox& box) { return box.y; }
double bottom(const OcrBox& box) { return static_cast<double>(box.y) + box.height; }
double centre_y(const OcrBox& box) { return box.y + box.height / 2.0; }

// Whether the lines on the two sides of a gap stand beside each other without sharing rows: of
// the pairs that overlap in height, more are apart than on one row, and at least one is.
bool sides_stand_apart(std::span<const OcrBox> lines, std::span<const std::size_t> left_side,
                       std::span<const std::size_t> right_side) {
    std::size_t apart = 0, aligned = 0;
    for (const std::size_t a : left_side) {
        for (const std::size_t b : right_side) {
            const OcrBox& p = lines[a];
            const OcrBox& q = lines[b];
            if (std::min(bottom(p), bottom(q)) <= std::max(top(p), top(q))) continue;
            const double least = std::min(p.height, q.height);
            if (std::abs(centre_y(p) - centre_y(q)) <= kRowTolerance * least) {
                ++aligned;
            } else {
                ++apart;
            }
        }
    }
    return apart > aligned;
}

// Where the region splits into columns: the first vertical gap from the left that is wider than
// the taller line beside it and whose sides stand apart. Lines whose right edge is at most the
// returned x go left. The first, not the widest: between a contact list and a chat whose bubbles
// keep to both sides, the widest gap runs between the bubbles, but the list is the block.
std::optional<double> column_split(std::span<const OcrBox> lines, const Region& region) {
    Region by_left = region;
    std::stable_sort(by_left.begin(), by_left.end(),
                     [&](std::size_t a, std::size_t b) { return left(lines[a]) < left(lines[b]); });
    std::size_t reaching = by_left.front(); // the line that reaches furthest right so far
    for (std::size_t k = 1; k < by_left.size(); ++k) {
        const OcrBox& next = lines[by_left[k]];
        const double gap = left(next) - right(lines[reaching]);
        const double taller = std::max<double>(lines[reaching].height, next.height);
        if (gap > taller &&
            sides_stand_apart(lines, std::span(by_left).first(k), std::span(by_left).subspan(k))) {
            return right(lines[reaching]);
        }
        if (right(next) > right(lines[reaching])) reaching = by_left[k];
    }
    return std::nullopt;
}

// The lines of the region's top band (down to the first height that no line covers), or nothing
// when the whole region is one band.
std::optional<std::size_t> top_band_size(std::span<const OcrBox> lines, Region& by_top) {
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](std::size_t a, std::size_t b) { return top(lines[a]) < top(lines[b]); });
    double reach = bottom(lines[by_top.front()]);
    for (std::size_t k = 1; k < by_top.size(); ++k) {
        if (top(lines[by_top[k]]) >= reach) return k;
        reach = std::max(reach, bottom(lines[by_top[k]]));
    }
    return std::nullopt;
}

// Keeps the input order within each part.
Region in_input_order(Region part) {
    std::sort(part.begin(), part.end());
    return part;
}

void append_in_reading_order(std::span<const OcrBox> lines, Region region, Region& out) {
    while (!region.empty()) {
        if (region.size() < 2) break;
        if (const auto split = column_split(lines, region)) {
            Region left_side, right_side;
            for (const std::size_t i : region)
                (right(lines[i]) <= *split ? left_side : right_side).push_back(i);
            append_in_reading_order(lines, std::move(left_side), out);
            region = std::move(right_side);
            continue;
        }
        Region by_top = region;
        const auto band = top_band_size(lines, by_top);
        if (!band) break;
        append_in_reading_order(
            lines,
            in_input_order(
                Region(by_top.begin(), by_top.begin() + static_cast<std::ptrdiff_t>(*band))),
            out);
        region = in_input_order(
            Region(by_top.begin() + static_cast<std::ptrdiff_t>(*band), by_top.end()));
    }
    out.insert(out.end(), region.begin(), region.end());
}

} // namespace

std::vector<std::size_t> block_reading_order(std::span<const OcrBox> lines) {
    Region all(lines.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    Region order;
    order.reserve(lines.size());
    append_in_reading_order(lines, std::move(all), order);
    return order;
}

} // namespace brivanta::ocr
