#include "gif_codec/palette_search.hpp"

#include <algorithm>
#include <cassert>

namespace gif_codec {
namespace {

struct Point {
    Rgb color;
    std::uint8_t index;
};

std::uint8_t channel(const Rgb& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

std::uint16_t build(std::vector<PaletteSearchNode>& nodes, std::span<Point> points) {
    if (points.empty()) return kNoNode;
    PaletteSearchNode node;
    node.min = {255, 255, 255};
    node.max = {0, 0, 0};
    node.min_index = 255;
    for (const Point& p : points) {
        node.min = {std::min(node.min.r, p.color.r), std::min(node.min.g, p.color.g), std::min(node.min.b, p.color.b)};
        node.max = {std::max(node.max.r, p.color.r), std::max(node.max.g, p.color.g), std::max(node.max.b, p.color.b)};
        node.min_index = std::min(node.min_index, p.index);
    }
    const int range_r = node.max.r - node.min.r;
    const int range_g = node.max.g - node.min.g;
    const int range_b = node.max.b - node.min.b;
    // Ties go to R before G before B.
    const int split = range_b > range_r && range_b > range_g ? 2 : range_g > range_r ? 1 : 0;
    if (points.size() > 1) {
        std::sort(points.begin(), points.end(), [split](const Point& a, const Point& b) {
            const auto va = channel(a.color, split);
            const auto vb = channel(b.color, split);
            return va != vb ? va < vb : a.index < b.index;
        });
    }
    const std::size_t median = points.size() / 2;
    node.point = points[median].color;
    node.index = points[median].index;
    const auto at = static_cast<std::uint16_t>(nodes.size());
    nodes.push_back(node);
    const std::uint16_t left = build(nodes, points.first(median));
    const std::uint16_t right = build(nodes, points.subspan(median + 1));
    nodes[at].left = left;
    nodes[at].right = right;
    return at;
}

// (squared distance, palette index), compared lexicographically.
struct Bound {
    std::uint32_t distance;
    std::uint32_t index;
    bool operator<(const Bound& o) const { return distance != o.distance ? distance < o.distance : index < o.index; }
};

constexpr Bound kNoBound{0xFFFFFFFFu, 255};

std::uint32_t square(int v) { return static_cast<std::uint32_t>(v * v); }

Bound lower_bound_of(const PaletteSearchTree& tree, std::uint16_t at, const Rgb& c) {
    if (at == kNoNode) return kNoBound;
    const PaletteSearchNode& n = tree.nodes[at];
    const auto off = [](int v, int lo, int hi) { return v - std::clamp(v, lo, hi); };
    const std::uint32_t d = square(off(c.r, n.min.r, n.max.r)) + square(off(c.g, n.min.g, n.max.g)) +
                            square(off(c.b, n.min.b, n.max.b));
    return {d, n.min_index};
}

void visit(const PaletteSearchTree& tree, std::uint16_t at, Bound bound, const Rgb& c, Bound& best) {
    if (!(bound < best)) return;
    const PaletteSearchNode& n = tree.nodes[at];
    const Bound here{square(c.r - n.point.r) + square(c.g - n.point.g) + square(c.b - n.point.b), n.index};
    if (here < best) best = here;
    const Bound left = lower_bound_of(tree, n.left, c);
    const Bound right = lower_bound_of(tree, n.right, c);
    if (right < left) {
        if (n.right != kNoNode) visit(tree, n.right, right, c, best);
        if (n.left != kNoNode) visit(tree, n.left, left, c, best);
    } else {
        if (n.left != kNoNode) visit(tree, n.left, left, c, best);
        if (n.right != kNoNode) visit(tree, n.right, right, c, best);
    }
}

}  // namespace

PaletteSearchTree build_palette_search_tree(std::span<const Rgb> colors) {
    assert(!colors.empty() && colors.size() <= kPaletteColors);
    std::vector<Point> points;
    points.reserve(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) points.push_back({colors[i], static_cast<std::uint8_t>(i)});
    PaletteSearchTree tree;
    tree.nodes.reserve(colors.size());
    tree.root = build(tree.nodes, points);
    return tree;
}

std::uint8_t nearest_palette_index(const PaletteSearchTree& tree, Rgb color) {
    Bound best = kNoBound;
    if (tree.root != kNoNode) visit(tree, tree.root, lower_bound_of(tree, tree.root, color), color, best);
    return static_cast<std::uint8_t>(best.index);
}

}  // namespace gif_codec
