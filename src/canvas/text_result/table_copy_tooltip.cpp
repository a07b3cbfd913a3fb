/*
 * Words the tip of a table copy control from one flag; the two variants share the success text,
 * and on failure each names its own second cause, an edited text or input still in progress.
 */
#include "canvas/text_result/table_copy_tooltip.hpp"

namespace brivanta::canvas {

core::BilingualText copy_table_tooltip(bool complete_table) {
    if (complete_table) return {"将完整识别结果复制为表格", "Copy the complete OCR result as a table"};
    return {"没有识别出完整表格，或正文已修改；仍可复制原文",
            "No complete table was recognized, or the text was edited; you can still copy the text"};
}

core::BilingualText inline_copy_table_tooltip(bool complete_table) {
    if (complete_table) return copy_table_tooltip(true);
    return {"没有识别出完整表格，或仍在输入；仍可复制原文",
            "No complete table was recognized, or input is in progress; you can still copy the "
            "text"};
}

}  // namespace brivanta::canvas
