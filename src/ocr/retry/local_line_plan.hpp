#pragma once

#include <cstdint>
#include <expected>

#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"

// Re-recognising one line: from a result and a selected text range, the one line that holds the
// selection, the proof that it can be cut out on its own (its text, words, boxes and quads agree
// and no other line reaches into its crop), the padded crop rectangle, and the cut itself.
namespace brivanta::ocr {

// The numbers are the kinds the windows map to their texts; 0 and 1 belong to the registration.
enum class LocalRetryFailure : std::uint8_t {
    RectInvalid = 2,
    OverLimit = 3,
    SelectionInvalid = 4,
    LineNotFound = 5,
    LineMissing = 6,
    LineTextMismatch = 7,
    WordsInconsistent = 8,
    GeometryInvalid = 9,
    CropNotIsolated = 10,
    ImageSizeChanged = 11,
};

// The rectangle of the recognised image on its canvas.
struct RetryImageRect {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const RetryImageRect&, const RetryImageRect&) = default;
};

struct LocalLinePlan {
    RetryImageRect image;
    std::uint64_t start = 0, end = 0;
    // Relative to the image's top-left corner.
    OcrBox crop;
    std::uint64_t line = 0;
    friend bool operator==(const LocalLinePlan&, const LocalLinePlan&) = default;
};

inline constexpr std::uint32_t kMaxRetryPadding = 64;

std::expected<LocalLinePlan, LocalRetryFailure> plan_local_line_retry(const OcrResult& result, std::uint64_t start,
                                                                      std::uint64_t end, const RetryImageRect& image,
                                                                      std::uint32_t padding);

// The crop's pixels; `ImageSizeChanged` when the image no longer has the planned size.
std::expected<image::BgraImage, LocalRetryFailure> crop_line_for_retry(const LocalLinePlan& plan,
                                                                       const image::BgraImage& image);

}  // namespace brivanta::ocr
