/*
 * Builds a budget error whose refusal text is in Chinese and English.
 */
#include "tools/batch_limits.hpp"

namespace brivanta::tools {

core::Error batch_limit_error() {
    return core::Error::budget(
        {"本批累计图片像素超过处理预算", "Batch images exceed the total pixel limit"});
}

}  // namespace brivanta::tools
