/*
 * Words and writes the diagnostic for a failed cancel hook.
 */
#include "canvas/text_result/capture_ocr_task.hpp"

#include <cstdio>

namespace brivanta::canvas {

std::string hook_failure_line(std::uint64_t task_id, const std::string& reason, const core::Error& error) {
    return "OCR 任务取消控制调用失败 [id=" + std::to_string(task_id) + ", reason=" + reason +
           "]: " + error.message().zh + "；已登记取消，未确认原生推理已退出";
}

void report_hook_failure(std::uint64_t task_id, const std::string& reason, const core::Error& error) {
    // The newline is joined on first so that a single fputs call writes the complete line.
    const std::string line = hook_failure_line(task_id, reason, error) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace brivanta::canvas
