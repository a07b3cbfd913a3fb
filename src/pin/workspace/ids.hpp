#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace brivanta::pin {

// Ids the workspace hands out: "<prefix>-<32 hex>-<8 hex>-<16 hex>", lowercase and zero-padded:
// the creation time in nanoseconds since 1970 (128 bits), the process id and a process-wide
// counter. The three parts make ids from racing processes and threads distinct without any lock.
std::string new_workspace_id(std::string_view prefix);
bool is_workspace_id(std::string_view text, std::string_view prefix);

// A "pin" record id, or "贴图记录标识无效".
core::Result<void> check_pin_id(std::string_view text);

// Milliseconds since 1970-01-01 UTC; 0 when the clock reads before 1970. The value of `updatedMs`.
std::uint64_t now_unix_ms();

// 64-bit FNV-1a with 0 mapped to 1, so that 0 can mean "none" in the window properties.
std::uint64_t fnv1a_hash_nonzero(std::string_view bytes);

// The one-language fault of stored or given pin data (the design's internal Chinese texts).
core::Error workspace_fault(std::string_view zh);

}  // namespace brivanta::pin
