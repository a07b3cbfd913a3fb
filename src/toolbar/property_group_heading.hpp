#pragma once

#include "core/bilingual_text.hpp"
#include "toolbar/property_items.hpp"

// The short heading shown over a group of controls in the property bar and its popups; several
// control kinds share one, most plain value controls have none.
namespace brivanta::toolbar {

// Empty texts when the kind has no heading.
core::BilingualText property_group_heading(PropertyItemKind kind);

}  // namespace brivanta::toolbar
