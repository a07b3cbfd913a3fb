#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "tools/compare_pair.hpp"
#include "ui/app.hpp"

// The compare window: two images side by side in panes that share one zoom and one pan, so both
// always show the same relative region. The wheel zooms about the pointer, a drag pans, F fits,
// + and − zoom about the centre, X swaps the sides.
namespace brivanta::tools {

core::Result<void> open_compare_window(ui::App& app, const std::filesystem::path& first,
                                       const std::filesystem::path& second);

// A pair a tool made with `resolve_compare_sources`; the images are shared, not copied.
core::Result<void> open_compare_pair(ui::App& app, CompareSidePair pair);

}  // namespace brivanta::tools
