#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "image/codecs/image_encoding.hpp"

// The words of the save panel that depend on its state.
namespace brivanta::save_panel {

// "文件大小：12.3 KiB" / "File size: 4.56 MiB" for `encoded_size` bytes (KiB with one decimal up
// to 1,048,575 bytes, MiB with two decimals above); without bytes, "正在估算文件大小…" while an
// estimate is pending, else "编码不可用".
core::BilingualText file_size_text(std::optional<std::uint64_t> encoded_size, bool estimate_pending);

// "1920 × 1080 像素 · <size text>" / "1920 × 1080 pixels · <size text>".
core::BilingualText information_line(std::uint32_t width, std::uint32_t height, const core::BilingualText& size);

// "正在保存…" while saving, else "正在编码…" while an estimate is pending, else "保存".
core::BilingualText save_button_label(bool saving, bool estimate_pending);

// "JPEG 质量：90（透明区域合成白底）" / "JPEG quality: 90 (transparent areas become white)".
core::BilingualText jpeg_quality_line(std::uint8_t quality);

bool is_webp(image::ImageFormat format);

// What an action answers while an input method is composing in one of the fields.
core::BilingualText ime_first_text();

}  // namespace brivanta::save_panel
