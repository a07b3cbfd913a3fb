#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ppocr/line_crop.hpp"
#include "ocr/ppocr/runtime.hpp"

namespace brivanta::ocr::ppocr {

struct DetectionParams {
    std::uint32_t limit_side = 736;
    std::uint32_t max_candidates = 1000;
    std::uint32_t padding = 0;
    float threshold = 0.3f;
    float box_threshold = 0.5f;
    float unclip_ratio = 1.6f;
};

// The first-pass and detection-only parameter sets for an image of the given size.
DetectionParams first_pass_params(std::uint32_t width, std::uint32_t height);
DetectionParams detection_only_params(std::uint32_t width, std::uint32_t height);

// How the detection model wants its planes normalised: (v / 255 − mean) / std per plane B, G, R.
struct DetectionNormalisation {
    std::array<float, 3> mean{0.5f, 0.5f, 0.5f};
    std::array<float, 3> std{0.5f, 0.5f, 0.5f};
};

struct DetectedBox {
    Quad quad; // top-left, top-right, bottom-right, bottom-left in image pixels
    OcrBox box;
    float score = 0;
};

struct DetectionInputSize {
    std::uint32_t width;
    std::uint32_t height;
};
DetectionInputSize detection_input_size(std::uint32_t width, std::uint32_t height,
                                        const DetectionParams& params);

// One side of a run of the detection model: cells [first, end) of its input along that side,
// of which cells [core_first, core_end) go into the probability map and the rest are context.
struct DetectionBand {
    std::uint32_t first;
    std::uint32_t core_first;
    std::uint32_t core_end;
    std::uint32_t end;
};
// One run of the detection model: its rows and its columns.
struct DetectionTile {
    DetectionBand rows;
    DetectionBand columns;
};
// The runs that make up the map of an input of this size. The model's working memory grows with
// its input, so an input past the tile budget is run in tiles that overlap by a margin, their own
// cells tiling the input row by row; a smaller input is one run.
std::vector<DetectionTile> detection_tiles(DetectionInputSize size);

// A probability map as the model returned it.
struct ProbabilityMap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> values;
};

// The checks every model output passes: a sane size that matches the data, finite values only.
core::Result<void> check_model_output(const std::vector<std::uint64_t>& shape,
                                      std::span<const float> data);
core::Result<void> check_model_output(const OcrTensor& output);
// Takes the output so that the map keeps its buffer rather than a copy.
core::Result<ProbabilityMap> probability_map_from_output(OcrTensor output);

// Map post-processing: binarise and dilate, trace, fit rectangles, score, unclip, map to image
// pixels and sort into reading order.
core::Result<std::vector<DetectedBox>> boxes_from_probability_map(const ProbabilityMap& map,
                                                                  std::uint32_t image_width,
                                                                  std::uint32_t image_height,
                                                                  const DetectionParams& params,
                                                                  const core::CancelToken& token);

// Geometry steps, exposed for their own tests.
std::vector<std::vector<OcrPoint>> trace_region_contours(const std::vector<std::uint8_t>& bitmap,
                                                         std::uint32_t width, std::uint32_t height,
                                                         std::uint32_t max_contours);
std::vector<OcrPoint> simplify_contour(const std::vector<OcrPoint>& contour);
std::optional<Quad> min_area_rect(std::vector<OcrPoint> points);
Quad order_rect_corners(const Quad& corners);
Quad unclip_rect(const Quad& rect, float ratio);
void sort_reading_order(std::vector<DetectedBox>& boxes);

// Up to `threads` threads share the building of the model input.
core::Result<std::vector<DetectedBox>>
detect_text_boxes(const OcrSession& session, const OcrRunOptions& options, const OcrRgbImage& image,
                  const DetectionParams& params, const DetectionNormalisation& normalisation,
                  const core::CancelToken& token, int threads);
// The same detection read straight from BGRA bytes, with the same boxes, for a caller that has not
// built the working image (yet).
core::Result<std::vector<DetectedBox>>
detect_text_boxes(const OcrSession& session, const OcrRunOptions& options, const BgraPixels& image,
                  const DetectionParams& params, const DetectionNormalisation& normalisation,
                  const core::CancelToken& token, int threads);

} // namespace brivanta::ocr::ppocr
