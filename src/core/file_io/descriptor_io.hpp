#pragma once
// Whole reads and writes on an open descriptor, retrying interrupted and partial calls, for the
// files a module keeps open itself (caches, temporary files).
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// `what` names the step ("写入缓存" / "writing the cache") in the message of a failure.
Result<void> write_all(int fd, std::span<const std::uint8_t> bytes, const BilingualText& what);

// Fills `out` unless the file ends first; answers the bytes read.
Result<std::size_t> read_full(int fd, std::span<std::uint8_t> out, const BilingualText& what);

}  // namespace brivanta::core
