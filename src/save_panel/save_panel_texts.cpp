/*
 * Builds the wording that depends on the panel's state, in Chinese and English at once; the caller
 * chooses the language. The finished size text is embedded in the information line, each language
 * in its own half.
 */
#include "save_panel/save_panel_texts.hpp"

#include <fmt/format.h>

namespace brivanta::save_panel {

core::BilingualText file_size_text(std::optional<std::uint64_t> encoded_size, bool estimate_pending) {
    // One byte short of 1 MiB. 1,536 bytes read as "1.5 KiB" and 1,048,576 as "1.00 MiB", while
    // the limit itself rounds up to "1024.0 KiB".
    constexpr std::uint64_t kLastKibSize = 1'048'575;
    // A known size is shown even if an estimate is pending; the flag matters only without one.
    if (!encoded_size) {
        if (estimate_pending) return {"正在估算文件大小…", "Estimating file size…"};
        return {"编码不可用", "Encoding unavailable"};
    }
    const double n = static_cast<double>(*encoded_size);
    const std::string size = *encoded_size <= kLastKibSize ? fmt::format("{:.1f} KiB", n / 1024.0)
                                                           : fmt::format("{:.2f} MiB", n / 1'048'576.0);
    return {"文件大小：" + size, "File size: " + size};
}

core::BilingualText information_line(std::uint32_t width, std::uint32_t height, const core::BilingualText& size) {
    const std::string dimensions = fmt::format("{} × {}", width, height);
    return {dimensions + " 像素 · " + size.zh, dimensions + " pixels · " + size.en};
}

core::BilingualText save_button_label(bool saving, bool estimate_pending) {
    if (saving) return {"正在保存…", "Saving…"};
    if (estimate_pending) return {"正在编码…", "Encoding…"};
    return {"保存", "Save"};
}

core::BilingualText jpeg_quality_line(std::uint8_t quality) {
    return {fmt::format("JPEG 质量：{}（透明区域合成白底）", quality),
            fmt::format("JPEG quality: {} (transparent areas become white)", quality)};
}

bool is_webp(image::ImageFormat format) {
    return format == image::ImageFormat::WebpLossless || format == image::ImageFormat::WebpLossy;
}

core::BilingualText ime_first_text() {
    return {"请先确认或取消输入法候选，再继续操作。", "Confirm or cancel the IME candidate first."};
}

}  // namespace brivanta::save_panel
