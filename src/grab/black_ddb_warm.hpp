#pragma once

#include <string_view>

#include "core/error.hpp"
#include "grab/device_workers.hpp"

namespace brivanta::grab {

// Proves, before the device path relies on it, that bitmaps of the display can be created,
// painted, copied between each other, read back and released: two 1 × 1 device bitmaps painted
// black, the first copied onto the second, both read back black, then released in slot order.
// Nothing of the screen is read. On success one "device_black_ddb_warm" line goes to standard
// output with the given role ("main" or "secondary").
Result<void> black_ddb_warm(const DisplayDevice& device, std::string_view role);

}  // namespace brivanta::grab
