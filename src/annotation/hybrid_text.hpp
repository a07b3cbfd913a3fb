#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"

// The text of an area merged from two sources: the texts the applications report for their
// controls and what recognition read from the frozen pixels. Recognition is the base in reading
// order; a control text that confirms a recognised line takes its place (the application's own
// spelling), and one that no recognised line covers is added where it stands. When the two cannot
// be matched safely the recognised text is used unchanged.
namespace brivanta::annotation {

// Frozen-image pixels (the area and control boxes) or area-relative pixels (recognised boxes).
using HybridBox = core::Rect<std::uint32_t>;

struct ControlText {
    std::string text;
    HybridBox box;
};

// What recognition read in the area, as the recogniser reports it.
struct RecognisedWord {
    std::string text;
    HybridBox box;
    std::uint64_t line_index = 0;
};
struct RecognisedLine {
    std::string text;
    std::optional<HybridBox> box;
};
struct RecognisedText {
    std::string text;
    std::vector<RecognisedLine> lines;
    std::vector<RecognisedWord> words;
};

struct HybridLine {
    std::string text;
    HybridBox box;
    std::uint64_t order = 0;
    bool from_control = false;
};

struct HybridText {
    std::string text;
    std::uint64_t control_lines = 0;
    std::uint64_t image_lines = 0;
    friend bool operator==(const HybridText&, const HybridText&) = default;
};

HybridText build_hybrid_text(const HybridBox& area, const std::vector<ControlText>& controls,
                             const RecognisedText& recognised);
// The recognised text unchanged, with its non-blank lines counted as frozen-image lines.
HybridText hybrid_text_from_ocr(const RecognisedText& recognised);

// One line of text with its white space runs made single spaces; none for a text holding a line
// or paragraph break (or NUL, VT, FF, NEL) and for a blank one.
std::optional<std::string> single_line_text(std::string_view text);
// Whether `inner` lies in `outer` with `outer` larger by at most a tolerance that grows with the
// inner height (2, 4 or 6 pixels).
bool rect_fits_with_tolerance(const HybridBox& outer, const HybridBox& inner);
bool rects_nearly_equal(const HybridBox& a, const HybridBox& b);
// Reading order: rows of vertically overlapping lines top to bottom, each row left to right.
std::vector<HybridLine> sort_hybrid_lines(std::vector<HybridLine> lines);

}  // namespace brivanta::annotation
