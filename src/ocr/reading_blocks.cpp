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

// A line in smaller type closer than this share of its height under the line above stacks with
// it into one group (a label and the description under it). Lines of one size stay apart: the
// wrapped lines of a paragraph beside a sidebar would otherwise share the sidebar's rows.
constexpr double kStackedGap = 0.5;
constexpr double kSmallerType = 0.85;
// Lines on the two sides of a gap stand beside each other when they overlap in height by at least
// this share of the smaller height. The detector's boxes reach past the ink, so chat bubbles
// that keep to alternate sides can overlap a little in height while one stands above the other;
// panes of text have lines well beside each other somewhere.
constexpr double kBesideOverlap = 0.25;

// The side's lines stacked into groups: lines sorted by top, a line in smaller type than the
// line above it that starts within kStackedGap of its height below the group's bottom joins it.
std::vector<OcrBox> stacked_groups(std::span<const OcrBox> lines,
                                   std::span<const std::size_t> side) {
    std::vector<std::size_t> by_top(side.begin(), side.end());
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](std::size_t a, std::size_t b) { return top(lines[a]) < top(lines[b]); });
    std::vector<OcrBox> groups;
    std::uint32_t last_height = 0;
    for (const std::size_t i : by_top) {
        const OcrBox& line = lines[i];
        if (!groups.empty() && line.height < kSmallerType * last_height &&
            top(line) - bottom(groups.back()) <= kStackedGap * line.height) {
            OcrBox& group = groups.back();
            const auto x0 = std::min(group.x, line.x);
            const auto x1 = static_cast<std::uint32_t>(std::max(right(group), right(line)));
            const auto y1 = static_cast<std::uint32_t>(std::max(bottom(group), bottom(line)));
            group = {x0, group.y, x1 - x0, y1 - group.y};
        } else {
            groups.push_back(line);
        }
        last_height = line.height;
    }
    return groups;
}

// Whether the groups of lines on the two sides of a gap stand beside each other without sharing
// rows: of the pairs that overlap in height, more are apart than on one row, and at least one
// apart pair stands beside each other (overlaps by kBesideOverlap). Groups, not lines: a settings
// value centred beside a label and its description shares the row of the pair, though not of either
// line.
bool sides_stand_apart(std::span<const OcrBox> left_side, std::span<const OcrBox> right_side) {
    std::size_t apart = 0, aligned = 0;
    bool beside = false;
    for (const OcrBox& p : left_side) {
        for (const OcrBox& q : right_side) {
            const double least = std::min(p.height, q.height);
            const double overlap = std::min(bottom(p), bottom(q)) - std::max(top(p), top(q));
            if (overlap <= 0) continue;
            if (std::abs(centre_y(p) - centre_y(q)) <= kRowTolerance * least) {
                ++aligned;
            } else {
                ++apart;
                beside = beside || overlap >= kBesideOverlap * least;
            }
        }
    }
    return beside && apart > aligned;
}

// Whether the lines on the two sides of a gap are two blocks of text beside each other, rather
// than one text whose lines alternate sides or share rows across the gap.
bool separate_blocks(std::span<const OcrBox> lines, std::span<const std::size_t> left_side,
                     std::span<const std::size_t> right_side) {
    return sides_stand_apart(stacked_groups(lines, left_side), stacked_groups(lines, right_side));
}

// Where the region splits into columns: the first vertical gap from the left that is wider than
// the taller line beside it and whose sides are separate blocks. Lines whose right edge is at
// most the returned x go left. The first, not the widest: between a contact list and a chat whose
// bubbles keep to both sides, the widest gap runs between the bubbles, but the list is the block.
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
            separate_blocks(lines, std::span(by_left).first(k), std::span(by_left).subspan(k))) {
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
