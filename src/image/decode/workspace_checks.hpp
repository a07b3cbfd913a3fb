#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/exr/budget.hpp"

namespace brivanta::image {

// What the workspace checks found: the workspace a recognised format declares, and for OpenEXR
// the approved plan its decoder must follow.
struct FormatCheck {
    std::optional<FormatWorkspace> workspace;
    std::optional<ExrDecodePlan> exr_plan;
};

// The workspace checks of the general route for `mode`, asked in the design's order: the
// workspace a recognised format declares, none for an input no check of this mode recognises,
// or the refusal of the check that recognised it. `accounted_source` is the dispatcher's S.
core::Result<FormatCheck>
check_format_workspace(std::span<const std::uint8_t> bytes, DecodeBudgetMode mode,
                       std::uint64_t accounted_source, const core::CancelToken& cancel);

} // namespace brivanta::image
