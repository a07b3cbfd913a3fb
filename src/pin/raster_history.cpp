/*
 * Defines batch equality where WireCommand is complete, unlike inside its struct.
 */
#include "pin/raster_history.hpp"

namespace brivanta::pin {

bool operator==(const WireBatchCommand& a, const WireBatchCommand& b) { return a.commands == b.commands; }

}  // namespace brivanta::pin
