/*
 * Builds the three errors that translation runs share, each with a Chinese and an English text;
 * cancellation alone carries the `cancelled` kind, so callers can tell it from a failure.
 */
#include "translate/run_messages.hpp"

namespace brivanta::translate {

core::Error table_structure_lost_error() {
    return core::Error::bad_input({"表格结构未完整保留，已保留原表格，请重试",
                                   "Table structure was not preserved. The original table is retained; retry"});
}

core::Error translation_cancelled_error() {
    return {core::ErrorKind::cancelled, {"翻译已取消", "Translation cancelled"}};
}

core::Error translation_read_failed_error() {
    return core::Error::bad_input({"读取翻译结果失败", "Failed to read the translation"});
}

}  // namespace brivanta::translate
