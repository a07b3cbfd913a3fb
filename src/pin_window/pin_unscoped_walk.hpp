#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"

// The self-tests' walk over pin windows that belong to no workspace: pins of the given processes
// that carry the pin mark but no workspace scope (a workspace's pins are left alone), hidden,
// shown, made interactive and shown, or asked to close.
namespace brivanta::pin_window {

enum class UnscopedPinCommand : std::uint8_t { hide = 0, show = 1, interactive = 2, close = 3 };

// The number of matching pins; what a single pin refuses is dropped, as the walk goes on. Fails
// only when the windows cannot be listed.
core::Result<std::uint32_t> walk_unscoped_pins(std::span<const std::int32_t> process_ids, UnscopedPinCommand command);

}  // namespace brivanta::pin_window
