#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

// Per-user protection of small secrets (the stand-in for DPAPI): AES-256-GCM under a random
// 256-bit key kept in a 0600 file of the data directory. `associated_data` binds a ciphertext to
// its purpose; it is authenticated, never used as a key. The output is nonce ‖ ciphertext ‖ tag.
Result<std::vector<std::uint8_t>> protect_for_user(std::span<const std::uint8_t> plain,
                                                   std::string_view associated_data,
                                                   const std::filesystem::path& data_dir);

// Fails when the key file is missing, unsafe (a link, not ours, readable by others, the wrong
// size) or the ciphertext does not authenticate.
Result<std::vector<std::uint8_t>> unprotect_for_user(std::span<const std::uint8_t> sealed,
                                                     std::string_view associated_data,
                                                     const std::filesystem::path& data_dir);

}  // namespace brivanta::platform
