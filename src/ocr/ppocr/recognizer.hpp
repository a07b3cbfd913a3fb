#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/line_crop.hpp"
#include "ocr/ppocr/runtime.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr::ppocr {

// Input sizes of the orientation and recognition models (from the manifest's model contract), and
// the profile they belong to, which a recognition output of the wrong shape is reported against.
struct LineModelShape {
    std::uint32_t classification_height = 48;
    std::uint32_t classification_width = 192;
    std::uint32_t recognition_height = 48;
    std::uint64_t recognition_classes = 0;
    OcrProfile profile = OcrProfile::Tiny;
};

// One orientation decision from the mean probabilities of the pieces.
bool orientation_is_flipped(float mean_upright, float mean_turned);

struct OrientationPieces {
    std::uint32_t count;
    double fraction;     // of the line covered by each piece
    double step;         // between piece starts
    std::uint32_t width; // columns each piece fills
};
OrientationPieces orientation_pieces(std::uint64_t crop_width, std::uint64_t crop_height,
                                     const LineModelShape& shape);

core::Result<bool> classify_line_orientation(const OcrSession& session,
                                             const OcrRunOptions& options, const OcrRgbImage& image,
                                             const LineCrop& crop, const LineModelShape& shape,
                                             const core::CancelToken& token);

struct CtcChar {
    std::string text;
    std::uint64_t first_step = 0;
    std::uint64_t end_step = 0; // exclusive
    float probability = 0;
    bool restored = false; // a word space put back from the ink, not chosen by the model
};

struct LineReading {
    std::string text;
    std::vector<CtcChar> chars; // boundaries moved to cover the line
    std::optional<std::vector<CtcCharSpan>> spans;
    std::uint64_t steps = 0;        // T
    std::uint64_t width = 0;        // R
    std::uint64_t padded_width = 0; // P
    float score = 0;
};

// Which of the R columns of a line's recognition input hold no ink, on the model's scale (its
// height in rows, its padded width P).
struct InkColumns {
    std::vector<bool> blank;
    std::uint64_t padded_width = 0;
    std::uint32_t height = 0;
};
InkColumns ink_columns_of_input(const std::vector<float>& input, std::uint32_t height,
                                std::uint64_t width, std::uint64_t padded_width);

// Greedy CTC decoding of [T, C] class scores; class 0 is the blank, class k is dictionary entry
// k − 1 and class N + 1 is a space. With the input's ink columns, a space the model gave between
// a letter or digit and its neighbour but lost to the blank is kept where the ink shows a word gap.
LineReading decode_ctc(const float* values, std::uint64_t steps, std::uint64_t classes,
                       const std::vector<std::string>& dictionary, const InkColumns* ink = nullptr);

core::Result<LineReading> recognize_line(const OcrSession& session, const OcrRunOptions& options,
                                         const OcrRgbImage& image, const LineCrop& crop,
                                         const std::vector<std::string>& dictionary,
                                         const LineModelShape& shape,
                                         const core::CancelToken& token);

// Whether the reading of a crop turned by 180° beats the upright one: it must have text and a
// strictly higher line score, so a tie keeps the upright reading.
bool turned_reading_wins(const LineReading& upright, const LineReading& turned);

struct WordPiece {
    std::string text;
    std::uint64_t first_step = 0;
    std::uint64_t end_step = 0;
};

// Cuts a line into words: runs of Latin letters, digits and word punctuation stay together, every
// other character is a piece of its own, white space separates.
std::vector<WordPiece> split_line_words(const std::vector<CtcChar>& chars);

} // namespace brivanta::ocr::ppocr
