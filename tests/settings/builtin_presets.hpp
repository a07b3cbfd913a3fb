#pragma once

#include "settings/selection_style_store.hpp"

namespace brivanta::testing {

// The selection finish's five presets as the finish defines them (raw, round, card, stroke,
// window), written out here so the store's tests do not depend on the finish module.
inline constexpr settings::PresetTable kBuiltInPresets{{
    {12, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 2, 0, 0, 0, 0, 0},
    {12, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 2, 1, 0, 0, 0, 0},
    {12, 0xFF000000, 16, 0.42f, 0xFFFFFFFF, 2, 1, 1, 0, 0, 0},
    {8, 0xFF000000, 10, 0.36f, 0xFFFFFFFF, 3, 1, 0, 1, 0, 0},
    {10, 0xFF000000, 20, 0.45f, 0xFF9AA5B1, 1, 1, 1, 1, 0, 0},
}};

}  // namespace brivanta::testing
