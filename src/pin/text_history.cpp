/*
 * Compares batches by their lists, which needs `WireTextCommand` to be complete.
 */
#include "pin/text_history.hpp"

namespace brivanta::pin {

bool operator==(const WireTextBatchCommand& a, const WireTextBatchCommand& b) { return a.commands == b.commands; }

}  // namespace brivanta::pin
