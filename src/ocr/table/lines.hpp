#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr {

// One detected rule: the row of a horizontal line (or column of a vertical one) and its extent.
struct RulingLine {
    std::uint32_t position = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0; // exclusive
    friend bool operator==(const RulingLine&, const RulingLine&) = default;
};

enum class RuleStatus : std::uint8_t { ClosedGrid = 0, HorizontalRules = 1, NoRules = 2 };

struct RulingLineSet {
    std::vector<RulingLine> horizontal;
    std::vector<RulingLine> vertical;
    std::optional<TableGrid> grid;
    RuleStatus status = RuleStatus::NoRules;
};

inline std::uint8_t luminance_of_bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return static_cast<std::uint8_t>((29u * b + 150u * g + 77u * r) >> 8);
}

// The horizontal rules of a luminance image at contrast c; nothing when a limit is passed. A run
// that lies wholly inside one of the text boxes (same coordinates as the image) is a stroke of
// the text, not a rule, and is left out.
std::optional<std::vector<RulingLine>> detect_table_lines(std::span<const std::uint8_t> luminance,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::int16_t contrast,
                                                          std::span<const OcrBox> text_boxes = {});
std::vector<RulingLine> merge_ruling_lines(std::vector<RulingLine> lines);
std::vector<std::uint32_t> ruling_line_positions(const std::vector<RulingLine>& lines);
void union_sets(std::vector<std::size_t>& parents, std::size_t a, std::size_t b);

// The rules of an image region and, when they close into one, the ruled grid (empty cell texts).
// The boxes of the region's recognised text keep the strokes of small text from passing as rules.
std::optional<RulingLineSet> build_ruling_line_set(const image::BgraImage& image,
                                                   std::span<const OcrBox> text_boxes = {});

} // namespace brivanta::ocr
