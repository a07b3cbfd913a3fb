#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/error.hpp"

namespace brivanta::image {

using core::Result;

// The save rules of image output that go beyond writing one file:

// Accepts a folder that exists and whose every ancestor is a real local folder, not a link.
Result<void> check_output_folder(const std::filesystem::path& folder);

// Whether two paths are the same text once their components are normalised, ignoring case. No
// file-system access: two spellings of one file through a link compare unequal.
bool paths_equal_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace brivanta::image
