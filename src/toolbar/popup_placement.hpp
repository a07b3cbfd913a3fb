#pragma once

#include "core/geometry.hpp"

namespace brivanta::toolbar {

// Where a popup of the wanted size goes beside an anchor (the selection bar) inside an area (its
// screen), logical pixels, nothing rounded: 8 pixels to the right of the anchor when it fits,
// else 8 to the left, else kept inside the area as far right as it fits (covering part of the
// anchor); vertically centred on the anchor and kept inside the area. A wanted side that is not
// finite takes the area's; a finite one is limited to 0 … the area's. The area is never negative
// or NaN in size (the callers lay it out from a screen).
core::RectF place_popup_beside_anchor(const core::RectF& anchor, const core::RectF& area, float wanted_width,
                                      float wanted_height);

}  // namespace brivanta::toolbar
