#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/heif/heif_preflight.hpp"

namespace brivanta::image {

// The decoder never reads the user's file: each candidate item is written into a minimal HEIF of
// its own, made only of this writer's constants and the bytes the preflight accepted.
struct SingleItemHeifPlan {
    std::uint64_t total = 0;
    std::uint64_t meta = 0;
    std::uint64_t iprp = 0;
    std::uint64_t ipco = 0;
    std::uint64_t ipma = 0;
    std::uint32_t association_count = 0;
    std::uint64_t data_offset = 0;
    std::uint32_t ftyp = 0;
    std::array<char, 4> major_brand{};
    std::uint8_t synthesized_pixi_channels = 0; // 0: none added
};

struct SingleItemHeif {
    std::vector<std::uint8_t> bytes;
    HeifImageItem item;
};

core::Result<SingleItemHeifPlan> plan_single_item_heif(const HeifDirectory& directory,
                                                       std::size_t index);
// The rewritten file's length.
core::Result<std::uint64_t> check_single_item_heif(const HeifDirectory& directory,
                                                   std::size_t index);
core::Result<SingleItemHeif> write_single_item_heif(const HeifDirectory& directory,
                                                    std::size_t index,
                                                    const core::CancelToken& cancel);

} // namespace brivanta::image
