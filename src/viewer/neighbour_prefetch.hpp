#pragma once

#include <cstdint>
#include <filesystem>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::viewer {

// The viewer decodes the previous or next image of its folder in advance, within its prefetch
// cache (at most 48 MiB an entry) and the shared resident budget its other holdings use.
inline constexpr std::uint64_t kPrefetchEntryCap = 50'331'648;

struct PrefetchJob {
    std::filesystem::path path;
    core::CancelToken cancel;
    std::uint64_t resident_bytes = 0;
    std::uint64_t cache_limit = kPrefetchEntryCap;
};

struct PrefetchedEntry {
    std::filesystem::path path;
    image::DecodedImage image;
    core::FileIdentity identity; // read before decoding
    std::uint64_t weight = 0;    // what the entry costs the cache
};

// Decodes the neighbour through the streaming entry and refuses a file that changed meanwhile.
core::Result<PrefetchedEntry> decode_neighbor_prefetch(const PrefetchJob& job);

core::Result<void> check_prefetch_entry_budget(std::uint64_t weight, std::uint64_t cache_limit,
                                               std::uint64_t resident_bytes);

} // namespace brivanta::viewer
