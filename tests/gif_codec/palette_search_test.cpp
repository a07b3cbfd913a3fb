/*
 * Compares the nearest-colour tree with a plain scan over the palette, on random colours and on
 * hand-made ties. Both must return the smallest index among equally near colours, so results do
 * not depend on the tree's shape. The last test fixes which channel a node splits on.
 */
#include "gif_codec/palette_search.hpp"

#include <gtest/gtest.h>

#include <random>

namespace gif_codec {
namespace {

// The exhaustive answer the tree must reproduce: smallest (distance, index).
std::uint8_t brute_force(const std::vector<Rgb>& colors, Rgb c) {
    std::uint32_t best = 0xFFFFFFFF;
    std::uint8_t at = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int dr = c.r - colors[i].r, dg = c.g - colors[i].g, db = c.b - colors[i].b;
        const auto d = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        // Strictly less keeps the earlier index when distances are equal.
        if (d < best) {
            best = d;
            at = static_cast<std::uint8_t>(i);
        }
    }
    return at;
}

TEST(PaletteSearch, MatchesTheExhaustiveSearchIncludingTies) {
    std::mt19937 random(7);
    for (const std::size_t count : {1u, 2u, 3u, 17u, 256u}) {
        std::vector<Rgb> colors;
        for (std::size_t i = 0; i < count; ++i) {
            // Coarse channels make duplicates and equal distances common.
            colors.push_back({static_cast<std::uint8_t>(random() % 8 * 32), static_cast<std::uint8_t>(random() % 4 * 64),
                              static_cast<std::uint8_t>(random() % 8 * 32)});
        }
        const PaletteSearchTree tree = build_palette_search_tree(colors);
        EXPECT_EQ(tree.root, 0);
        for (int q = 0; q < 3000; ++q) {
            const Rgb c{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random() % 4 * 16)};
            ASSERT_EQ(nearest_palette_index(tree, c), brute_force(colors, c)) << count << " colours, query " << q;
        }
    }
}

TEST(PaletteSearch, DuplicatesAndHalfwayQueriesGoToTheSmallerIndex) {
    std::vector<Rgb> colors(10, Rgb{200, 200, 200});
    colors[3] = {10, 20, 30};
    colors[7] = {10, 20, 30};
    colors[5] = {100, 0, 0};
    colors[9] = {110, 0, 0};
    const PaletteSearchTree tree = build_palette_search_tree(colors);
    EXPECT_EQ(nearest_palette_index(tree, {10, 20, 30}), 3);
    // Entries 3 and 7 are both at distance 4 + 1 + 0 = 5, so the smaller index wins.
    EXPECT_EQ(nearest_palette_index(tree, {12, 21, 30}), 3);
    // 105 lies 5 away from both 100 and 110; index 5 comes before 9.
    EXPECT_EQ(nearest_palette_index(tree, {105, 0, 0}), 5);
    EXPECT_EQ(nearest_palette_index(build_palette_search_tree(std::vector<Rgb>{{9, 9, 9}}), {250, 0, 3}), 0);
}

TEST(PaletteSearch, SplitsOnRedWhenRangesTie) {
    // R and G span 100, B 10: the root splits on R, so its point is the median by R.
    const std::vector<Rgb> colors{{0, 100, 0}, {100, 0, 10}, {50, 50, 5}};
    const PaletteSearchTree tree = build_palette_search_tree(colors);
    EXPECT_EQ(tree.nodes[tree.root].index, 2);
    // The children reveal the axis: a split on G would also put index 2 at the root, but index 1
    // on the left.
    EXPECT_EQ(tree.nodes[tree.nodes[tree.root].left].index, 0);
    EXPECT_EQ(tree.nodes[tree.nodes[tree.root].right].index, 1);
}

}  // namespace
}  // namespace gif_codec
