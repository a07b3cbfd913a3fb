#pragma once

#include "core/bilingual_text.hpp"

// The tooltips of the table copy controls (the panel's button and the one inline in the panel
// text): what copying will give, as a pair the control picks from when it shows the tip.
namespace brivanta::canvas {

core::BilingualText copy_table_tooltip(bool complete_table);
core::BilingualText inline_copy_table_tooltip(bool complete_table);

}  // namespace brivanta::canvas
