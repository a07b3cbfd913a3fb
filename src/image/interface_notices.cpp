/*
 * Supplies short Chinese and English text pairs for tooltips, colour names and refusals, and runs
 * a few small checks whose refusals carry such a pair. The functions keep no state between calls
 * and work from their arguments alone, except the recording check, which also asks the file
 * system. A check answers with an empty success or an error to pass on, while the desktop
 * rectangle answers with no value when it cannot be expressed.
 */
#include "image/interface_notices.hpp"

#include <string>

namespace brivanta::image {

using core::BilingualText;

BilingualText copy_table_tooltip(bool complete_table) {
    if (complete_table) return {"将完整识别结果复制为表格", "Copy the complete OCR result as a table"};
    return {"没有识别出完整表格，或正文已修改；仍可复制原文",
            "No complete table was recognized, or the text was edited; you can still copy the text"};
}

// Shares the panel's wording when the table is complete, so a change to that text reaches both
// places; only the incomplete case differs.
BilingualText inline_copy_table_tooltip(bool complete_table) {
    if (complete_table) return copy_table_tooltip(true);
    return {"没有识别出完整表格，或仍在输入；仍可复制原文",
            "No complete table was recognized, or input is in progress; you can still copy the "
            "text"};
}

BilingualText toolbar_drag_tooltip() {
    return {"拖动调整工具栏位置 · 双击恢复默认", "Drag to move the toolbar · double-click to reset"};
}

BilingualText sensitive_text_tooltip() { return {"敏感文字", "Sensitive text"}; }

BilingualText shortcut_tooltip(ShortcutButton button, std::optional<bool> bar_collapsed) {
    // An unknown bar state counts as open, so the tooltip then tells the user to close the bar
    // first.
    const bool collapsed = bar_collapsed.value_or(false);
    if (button == ShortcutButton::TextSelection) {
        if (collapsed) return {"文字选择 · E", "Text selection · E"};
        return {"文字选择 · 收起绘制栏后按 E", "Text selection · close drawing bar for E"};
    }
    if (collapsed) return {"标注预览显隐 · H", "Show/hide annotations · H"};
    return {"标注预览显隐 · 收起绘制栏后按 H", "Show/hide annotations · close drawing bar for H"};
}

BilingualText color_name_text(std::string_view keyword) {
    struct Name {
        std::string_view keyword;
        const char* zh;
        const char* en;
    };
    static constexpr Name kNames[] = {
        {"red", "红", "Red"},       {"blue", "蓝", "Blue"},     {"green", "绿", "Green"},
        {"white", "白", "White"},   {"orange", "橙", "Orange"}, {"yellow", "黄", "Yellow"},
        {"purple", "紫", "Purple"},
    };
    // The match is exact and case-sensitive: "red" finds Red, while "Red" or an empty keyword
    // falls through to black.
    for (const Name& name : kNames) {
        if (name.keyword == keyword) return {name.zh, name.en};
    }
    return {"黑", "Black"};
}

core::Error batch_limit_error() {
    return core::Error::budget(
        {"本批累计图片像素超过处理预算", "Batch images exceed the total pixel limit"});
}

BilingualText qr_encode_error_text(std::string_view encoder_error) {
    const std::string detail(encoder_error);
    return {"二维码内容超出编码容量或无法编码：" + detail,
            "QR content exceeds encoder capacity or cannot be encoded: " + detail};
}

core::Result<void> check_split_source_unchanged(std::uint32_t plan_width,
                                                std::uint32_t plan_height,
                                                const ImageLimits& limits, const BgraImage& image) {
    // Limits and buffer length are judged before the plan, so a malformed image gets that refusal
    // even when its dimensions match.
    BRIVANTA_TRY_VOID(check_bgra_buffer(image, limits));
    if (image.width != plan_width || image.height != plan_height) {
        return core::Error::bad_input(
            {"原图尺寸已变化，请重新分割", "Source dimensions changed; create a new split plan"});
    }
    return {};
}

core::Result<void> check_recording_file_unchanged(const core::FileIdentity& recorded,
                                                  const std::filesystem::path& path) {
    const auto current = core::read_path_identity(path);
    // The order matters: both layers of the answer must hold a value before the double dereference
    // may read the identity.
    if (!current || !*current || **current != recorded) {
        return core::Error::bad_input(
            {"录屏文件已改变，请刷新后再试", "The recording file changed; refresh and try again"});
    }
    return {};
}

std::optional<core::Rect<std::int32_t, std::uint32_t>>
surface_screen_rect_in_desktop(std::int32_t origin_left, std::int32_t origin_top,
                               const core::Rect<std::uint32_t, std::uint32_t>& screen) {
    // The sum is made in 64 bits so it cannot wrap: an origin of 2147483647 plus an offset of 1
    // gives 2147483648 and is refused below. Offsets are unsigned, so a sum is never less than its
    // origin and needs no lower check; -1920 plus 1920 gives 0.
    const std::int64_t left = std::int64_t{origin_left} + screen.x;
    const std::int64_t top = std::int64_t{origin_top} + screen.y;
    if (left > INT32_MAX || top > INT32_MAX) return std::nullopt;
    return core::Rect<std::int32_t, std::uint32_t>{static_cast<std::int32_t>(left),
                                                   static_cast<std::int32_t>(top), screen.width,
                                                   screen.height};
}

std::size_t refreshed_preview_count(std::uint8_t kind, std::size_t screen_count) {
    switch (kind) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
        return 1;
    // Unlisted kinds land here too: with three screens, kind 4 needs three previews while kind 5
    // needs one.
    default:
        return screen_count;
    }
}

} // namespace brivanta::image
