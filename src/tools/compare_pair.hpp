#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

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

} // namespace brivanta::tools
