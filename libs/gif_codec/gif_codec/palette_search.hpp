#pragma once
// Exact nearest-colour search over a palette of up to 256 colours. Palette building asks this
// question once per histogram entry per refinement round and once per 15-bit key, so a small k-d
// tree with per-subtree bounds replaces the exhaustive scan; ties go to the smallest palette index,
// exactly as the exhaustive scan would settle them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gif_codec {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr std::size_t kPaletteColors = 256;
inline constexpr std::uint16_t kNoNode = 0xFFFF;

struct PaletteSearchNode {
    Rgb point;
    std::uint8_t index = 0;
    std::uint16_t left = kNoNode;
    std::uint16_t right = kNoNode;
    Rgb min;
    Rgb max;
    std::uint8_t min_index = 0;
};

struct PaletteSearchTree {
    std::vector<PaletteSearchNode> nodes;  // pre-order: the root of a non-empty tree is node 0
    std::uint16_t root = kNoNode;
};

// `colors` holds 1 to 256 colours; the palette index of a colour is its position.
PaletteSearchTree build_palette_search_tree(std::span<const Rgb> colors);

// The index minimising (squared distance, index) over all palette colours.
std::uint8_t nearest_palette_index(const PaletteSearchTree& tree, Rgb color);

}  // namespace gif_codec
