#pragma once

#include "core/error.hpp"

// The texts every translation run shares, whatever it translates.
namespace brivanta::translate {

// "表格结构未完整保留，已保留原表格，请重试"
core::Error table_structure_lost_error();
// "翻译已取消" (kind `cancelled`)
core::Error translation_cancelled_error();
// "读取翻译结果失败"
core::Error translation_read_failed_error();

}  // namespace brivanta::translate
