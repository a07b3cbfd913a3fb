#pragma once

#include <filesystem>

#include "settings/selection_style_store.hpp"

// selection-style.json read with the finish's own presets: the store (settings/selection_style_store)
// reads, imports and recovers the file; the looks it remembers are read over the preset table of
// this area, so a new capture starts from the real built-in looks.
namespace brivanta::selection_finish {

// Never fails: no file (and no legacy INI) gives the five preset looks, the plain default as the
// current style and preset Raw.
settings::SelectionStyleState load_selection_style_state(const std::filesystem::path& data_dir);

}  // namespace brivanta::selection_finish
