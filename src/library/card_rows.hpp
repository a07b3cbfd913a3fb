#pragma once

#include <cstddef>
#include <span>
#include <vector>

// The History page's justified card grid: cards of one day group fill rows of the list's width,
// each row scaled to its height; the last row keeps the target height.
namespace brivanta::library {

struct JustifiedRow {
    std::size_t start = 0; // the row's first card
    std::size_t end = 0;   // after its last card
    float height = 0;
    friend bool operator==(const JustifiedRow&, const JustifiedRow&) = default;
};

// 1.0 for a value that is not finite, else within 0.6 to 2.4.
float clamp_card_aspect(float aspect);
// A row closes at the card that brings target × (sum of clamped aspects) + gaps to the width;
// its height is (width − gaps) / sum, at least 1.
std::vector<JustifiedRow> layout_justified_rows(std::span<const float> aspects, float width, float target_height, float gap);

}  // namespace brivanta::library
