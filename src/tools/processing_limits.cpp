/*
 * Turns an item limit of zero into a bad-input error and accepts every other value.
 */
#include "tools/processing_limits.hpp"

namespace brivanta::tools {

core::Result<void> check_item_limit(const ProcessingLimits& limits) {
    if (limits.item_limit == 0) {
        return core::Error::bad_input({"图片处理项数预算为空", "The image processing item limit is zero"});
    }
    return {};
}

}  // namespace brivanta::tools
