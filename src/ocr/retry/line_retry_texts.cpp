/*
 * Words the Chinese and English texts shown around a line retry, returning both languages together
 * so that neither can be changed alone unnoticed.
 */
#include "ocr/retry/line_retry_texts.hpp"

#include <string>

namespace brivanta::ocr {

core::BilingualText line_candidate_header(std::uint64_t line_index) {
    // The index counts from zero, so one is added for the reader.
    const auto n = std::to_string(line_index + 1);
    return {"第" + n + "行候选 · 不替换原文", "Line " + n + " candidate · keeps original"};
}

core::BilingualText line_retry_running_text() { return {"正在本机重识别此行…", "Retrying this line locally…"}; }

core::BilingualText line_candidate_ready_text() {
    return {"拖选候选后 Ctrl+C；原文和标记保持", "Select candidate, then Ctrl+C; original kept"};
}

core::BilingualText line_retry_failed_text(std::string_view reason) {
    return {"重识别失败：" + std::string(reason), "Retry failed: " + std::string(reason)};
}

core::BilingualText local_retry_message(std::uint8_t kind) {
    switch (kind) {
    case 0:
        return {"请结束当前操作后重试", "Finish the current action, then retry"};
    case 1:
        return {"正文已编辑，请重新识别全文", "Text edited; recognize the full result again"};
    case 3:
        return {"此行超出局部重识别上限", "Line exceeds the local retry limit"};
    // Kind 2 and every value without a case of its own land here, so a new kind reads as a
    // location problem until it gets a case.
    default:
        return {"无法单独定位这一行，请只选同一行的文字", "Can't locate this line on its own; select text within a single line"};
    }
}

}  // namespace brivanta::ocr
