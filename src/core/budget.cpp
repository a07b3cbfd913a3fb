/*
 * Charges a limit by comparing with the remainder, so no sum can wrap.
 */
#include "core/budget.hpp"

namespace brivanta::core {

Result<void> Budget::consume(std::uint64_t amount) {
    if (amount > remaining()) return Error::budget(exceeded_message_);
    used_ += amount;
    return ok();
}

}  // namespace brivanta::core
