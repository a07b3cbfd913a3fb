#pragma once

#include <optional>
#include <vector>

#include "core/error.hpp"
#include "ocr/ppocr/pipeline.hpp"

namespace brivanta::ocr::ppocr {

struct SecondPassPlan {
    std::optional<std::vector<OcrBox>> targets; // rejected confident boxes, or none to search all
    DetectionParams params;
};

DetectionParams second_pass_params(std::uint32_t width, std::uint32_t height);

// A plan only for sparse, sound first passes over images that are not uniform.
std::optional<SecondPassPlan> plan_second_detection(const RecognitionPass& first,
                                                    const std::vector<DetectedBox>& boxes,
                                                    const OcrRgbImage& image);

// The merged result, nothing when the second pass is not accepted, or an error (the driver keeps
// the first pass for every error but a cancellation).
core::Result<std::optional<OcrResult>>
run_second_detection(const SecondPassPlan& plan, const LocalModels& models,
                     const OcrRunOptions& options, const OcrRgbImage& image,
                     const RecognitionPass& first, const std::vector<std::string>& dictionary,
                     const core::CancelToken& token);

// Both results' lines in one reading order, or nothing when they collide or break the contract.
std::optional<OcrResult> merge_recognition_passes(const OcrResult& first, const OcrResult& second,
                                                  std::uint32_t width, std::uint32_t height);

} // namespace brivanta::ocr::ppocr
