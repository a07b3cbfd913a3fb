#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "image/decode/decoded_image.hpp"
#include "tools/compressor_save.hpp"

namespace brivanta::tools {

// The compare tool's two images: together at most 32,000,000 pixels, and everything kept for the
// pair within 256 MiB.
inline constexpr std::uint64_t kPairPixelBudget = 32'000'000;

struct CompareImage {
    image::DecodedImage image;
    std::uint64_t pixels = 0;
};

// "The image pair exceeds the pixel or resident-data budget".
core::Error pair_budget_error();

// One image of the pair within the pixels the pair has left; a failure of the file is told with
// its display name ("Could not read image "name": reason"). A cancel gives the cancelled error.
core::Result<CompareImage> load_compare_image(const std::filesystem::path& path,
                                              const std::string& display_name,
                                              std::uint64_t remaining_pixels,
                                              std::uint64_t resident_bytes,
                                              const core::CancelToken& cancel);

// The bytes the pair keeps: `start`, every count, the two names' capacities and the byte count
// heading each optional buffer; at most 256 MiB.
core::Result<std::uint64_t> check_pair_resident_budget(std::uint64_t start,
                                                       std::initializer_list<std::uint64_t> counts,
                                                       const std::string& first_name,
                                                       const std::string& second_name,
                                                       const std::uint64_t* first_buffer,
                                                       const std::uint64_t* second_buffer);

// One side handed over by a tool: an image shown as it is, or the file bytes the tool would save,
// shown as they decode.
using CompareSource = std::variant<std::shared_ptr<const image::BgraImage>, std::shared_ptr<const CompressionResult>>;

struct CompareSidePair {
    std::shared_ptr<const image::BgraImage> images[2];
    core::BilingualText labels[2];
};

// The pixel bytes of a pair: both buffers' capacities, one of them when both sides are one image;
// "Comparison pixels exceed the 256 MiB budget" above 256 MiB.
core::Result<std::uint64_t> compare_pair_bytes(const image::BgraImage& first, const image::BgraImage& second);

// The two sides made into a pair on a worker, counted from `base`: an encoded side is decoded
// within the shared decode budget beside `base` and the first side's pixels. Labels: "Original",
// then "Result (as saved)" for file bytes or "Result" for an image. Each image must pass the tool
// windows' buffer check and the pair the 256 MiB pixel budget.
core::Result<CompareSidePair> resolve_compare_sources(const CompareSource& first, const CompareSource& second,
                                                      std::uint64_t base, const core::CancelToken& cancel);

} // namespace brivanta::tools
