#pragma once

#include "platform/pixel_format.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// The root's pixel layout as the connection's setup describes it: what pixmaps of the root depth
// hold and what GetImage and PutImage carry for them.
PixelFormat root_pixel_format(const Connection& connection);

} // namespace brivanta::platform::x11
