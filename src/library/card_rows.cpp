/*
 * Packs cards greedily into rows of index ranges, in one pass that keeps the open row's sum of
 * clamped aspects.
 */
#include "library/card_rows.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::library {

float clamp_card_aspect(float aspect) {
    // A NaN in the sum would make every later width test false, so no further row would close.
    if (!std::isfinite(aspect)) return 1.0f;
    return std::clamp(aspect, 0.6f, 2.4f);
}

std::vector<JustifiedRow> layout_justified_rows(std::span<const float> aspects, float width, float target_height, float gap) {
    std::vector<JustifiedRow> rows;
    std::size_t start = 0;
    float sum = 0;
    for (std::size_t j = 0; j < aspects.size(); ++j) {
        sum += clamp_card_aspect(aspects[j]);
        const float gaps = static_cast<float>(j - start) * gap;
        if (target_height * sum + gaps >= width) {
            // Three square cards, width 290, target 100, gap 10: the third gives 300 + 20 >= 290,
            // so the height is 270 / 3 = 90.
            rows.push_back({start, j + 1, std::max((width - gaps) / sum, 1.0f)});
            start = j + 1;
            sum = 0;
        }
    }
    if (start < aspects.size()) rows.push_back({start, aspects.size(), target_height});
    return rows;
}

}  // namespace brivanta::library
