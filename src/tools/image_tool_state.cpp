/*
 * Holds the chosen options and turns each action into a new option value plus an answer that says
 * what the window should do. apply first answers the commands that change no option, then refuses
 * changes while saving or closing, then edits options_. After SyncedSizes the window has to call
 * sync_size_fields, which clears the edited flag and gives the size to show. The last functions
 * turn typed text into a side and a byte count into text.
 */
#include "tools/image_tool_state.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace brivanta::tools {

namespace {

using Kind = ImageToolActionKind;

// The sum is an int, so it can't overflow 16 bits before the clamp: 95 + 10 gives 105, stored as
// 100.
std::int16_t clamp_step(std::int16_t value, std::int16_t step, int low, int high) {
    return static_cast<std::int16_t>(std::clamp(value + step, low, high));
}

std::uint8_t clamp_quality(std::uint8_t value, std::int16_t step) {
    return static_cast<std::uint8_t>(std::clamp(value + step, 1, 100));
}

// Adding 50 rounds to the nearest: 333 at 50 % is (16650 + 50) / 100 = 167. The product is 64-bit
// because a 32-bit side times a percentage can pass 32 bits, and a side that comes to 0 becomes 1.
std::uint32_t scaled_side(std::uint32_t side, std::uint16_t percent) {
    const std::uint64_t scaled = (std::uint64_t{side} * percent + 50) / 100;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(scaled, 1, UINT32_MAX));
}

}  // namespace

image::ImageEncoding to_image_encoding(const ToolEncoding& encoding) {
    image::ImageEncoding out;
    out.webp_quality = encoding.webp_quality;
    out.png_compression = static_cast<image::PngCompression>(encoding.png_compression);
    out.jpeg_quality = encoding.jpeg_quality;
    switch (encoding.format) {
    case ToolFormat::Png: out.format = image::ImageFormat::Png; break;
    case ToolFormat::Jpeg: out.format = image::ImageFormat::Jpeg; break;
    case ToolFormat::Bmp: out.format = image::ImageFormat::Bmp; break;
    case ToolFormat::Webp: out.format = encoding.webp_lossy ? image::ImageFormat::WebpLossy : image::ImageFormat::WebpLossless; break;
    }
    return out;
}

std::string_view tool_format_extension(ToolFormat format) {
    switch (format) {
    case ToolFormat::Png: return "png";
    case ToolFormat::Jpeg: return "jpg";
    case ToolFormat::Bmp: return "bmp";
    case ToolFormat::Webp: return "webp";
    }
    return "png";
}

bool ImageToolState::metadata_allowed(std::uint8_t choice) const {
    if (choice == 0) return true;
    if (!metadata_support_.record || options_.encoding.format == ToolFormat::Bmp) return false;
    // With a record but no EXIF fields, 1 is allowed and 2 is not; a number above 2 is refused.
    return choice == 1 || (choice == 2 && metadata_support_.exif);
}

std::optional<TargetSize> ImageToolState::target_size() const {
    if (options_.typed_size) return options_.typed_size;
    if (options_.scale_percent == 100) return std::nullopt;
    // An odd number of quarter turns exchanges the sides: 400 × 300 turned once at 50 % gives 150
    // × 200.
    const bool turned = (options_.adjustments.turns & 1U) != 0;
    const std::uint32_t w = turned ? height_ : width_, h = turned ? width_ : height_;
    return TargetSize{scaled_side(w, options_.scale_percent), scaled_side(h, options_.scale_percent)};
}

TargetSize ImageToolState::sync_size_fields() {
    size_fields_edited_ = false;
    if (const auto target = target_size()) return *target;
    const bool turned = (options_.adjustments.turns & 1U) != 0;
    return turned ? TargetSize{height_, width_} : TargetSize{width_, height_};
}

void ImageToolState::apply_typed_size(TargetSize size) {
    options_.typed_size = size;
    size_fields_edited_ = false;
}

core::BilingualText ImageToolState::size_hint() const {
    if (size_fields_edited_) return {"按回车或点“应用”改用这个宽高。", "Press Enter or Apply to use these dimensions."};
    if (options_.typed_size) return {"使用指定宽高，可能改变比例。", "Using exact dimensions; the ratio may change."};
    return {"百分比保持原比例；也可输入宽高。", "Percentages keep the ratio; or type exact dimensions."};
}

ImageToolEffect ImageToolState::apply(const ImageToolAction& action, bool saving, bool closing) {
    // These answers come before the test for saving and closing, so Cancel still reaches a save in
    // progress; for Save and HandOver the window makes its own check.
    switch (action.kind) {
    case Kind::ApplySize: return saving || closing ? ImageToolEffect::None : ImageToolEffect::ApplySize;
    case Kind::SaveAs: return ImageToolEffect::Save;
    case Kind::Cancel: return ImageToolEffect::Cancel;
    case Kind::Close: return ImageToolEffect::Close;
    case Kind::BeforeAfter:
    case Kind::Split:
    case Kind::ToPdf:
    case Kind::Measure:
    case Kind::Barcodes: return ImageToolEffect::HandOver;
    default: break;
    }
    if (saving || closing) return ImageToolEffect::None;
    ImageToolOptions& o = options_;
    ToolEncoding& e = o.encoding;
    // Text typed but not yet applied must survive a rotation, so then only a preview is asked for;
    // otherwise the fields are rewritten, as a quarter turn exchanges them.
    const auto synced = [this] { return size_fields_edited_ ? ImageToolEffect::Preview : ImageToolEffect::SyncedSizes; };
    switch (action.kind) {
    // A c of 255 is one turn to the left: (0 + 255) % 4 = 3, and being odd it exchanges the flips
    // just as one turn to the right does. A c of 2 leaves them alone.
    case Kind::Rotate:
        // A quarter turn exchanges the axes the flips act on.
        o.adjustments.turns = static_cast<std::uint8_t>((o.adjustments.turns + action.c) % 4);
        if ((action.c & 1U) != 0) std::swap(o.adjustments.flip_x, o.adjustments.flip_y);
        return synced();
    case Kind::FlipX: o.adjustments.flip_x = !o.adjustments.flip_x; break;
    case Kind::FlipY: o.adjustments.flip_y = !o.adjustments.flip_y; break;
    case Kind::Grayscale: o.adjustments.grayscale = !o.adjustments.grayscale; break;
    case Kind::Invert: o.adjustments.invert = !o.adjustments.invert; break;
    case Kind::Brightness: o.adjustments.brightness = clamp_step(o.adjustments.brightness, action.d, -100, 100); break;
    case Kind::Contrast: o.contrast = clamp_step(o.contrast, action.d, -100, 100); break;
    case Kind::Saturation: o.saturation = clamp_step(o.saturation, action.d, -100, 100); break;
    case Kind::Sharpen: o.sharpen_amount = static_cast<std::uint16_t>(std::max<std::int16_t>(action.d, 0)); break;
    case Kind::Scale:
        // A percentage replaces typed dimensions, applied or still being edited; target_size would
        // go on preferring typed_size if it stayed.
        o.scale_percent = static_cast<std::uint16_t>(std::max<std::int16_t>(action.d, 1));
        o.typed_size.reset();
        size_fields_edited_ = false;
        return ImageToolEffect::SyncedSizes;
    case Kind::Format: e.format = static_cast<ToolFormat>(std::min<std::uint8_t>(action.c, 3)); break;
    case Kind::PngCompression: e.png_compression = std::min<std::uint8_t>(action.c, 2); break;
    case Kind::JpegQuality:
        if (e.format != ToolFormat::Jpeg) return ImageToolEffect::None;
        e.jpeg_quality = clamp_quality(e.jpeg_quality, action.d);
        break;
    case Kind::WebpMode:
        // Choosing the mode already set changes nothing, so the current result is kept instead of
        // being dropped for an identical preview.
        if (e.format != ToolFormat::Webp || ((action.c & 1U) != 0) == e.webp_lossy) return ImageToolEffect::None;
        e.webp_lossy = (action.c & 1U) != 0;
        break;
    // At 100 a step of 10 is clamped back to 100, which counts as no change and starts no preview.
    case Kind::WebpQuality: {
        if (e.format != ToolFormat::Webp || !e.webp_lossy) return ImageToolEffect::None;
        const std::uint8_t quality = clamp_quality(e.webp_quality, action.d);
        if (quality == e.webp_quality) return ImageToolEffect::None;
        e.webp_quality = quality;
        break;
    }
    case Kind::Metadata:
        if (action.c == o.metadata || !metadata_allowed(action.c)) return ImageToolEffect::None;
        o.metadata = action.c;
        break;
    case Kind::ResetAll:
        // The output choice stays: only what changes the pixels goes back.
        o.adjustments = {};
        o.contrast = o.saturation = 0;
        o.sharpen_amount = 0;
        o.sharpen_threshold = 0;
        o.scale_percent = 100;
        o.typed_size.reset();
        size_fields_edited_ = false;
        return ImageToolEffect::SyncedSizes;
    default: return ImageToolEffect::None;
    }
    return ImageToolEffect::Preview;
}

core::Result<std::uint32_t> parse_typed_side(std::string_view text) {
    const auto refused = [] {
        return core::Error::bad_input({"宽度和高度须为大于 0 的整数；已应用结果保持不变",
                                       "Width and height must be positive integers; the applied result is kept"});
    };
    const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars takes neither leading spaces nor a plus sign, hence the trimming above; a second
    // sign, as in "+-5", is stopped here.
    if (text.empty() || text.front() < '0' || text.front() > '9') return refused();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12px" leaves end short of the text, and 4294967296 doesn't fit 32 bits; both are refused,
    // as is 0.
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return refused();
    return value;
}

std::string format_encoded_size(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    // 1536 bytes give 1.5, shown as 2 KB; 1048575 bytes still take this branch and show as 1024
    // KB.
    if (bytes < 1'048'576) return fmt::format("{} KB", std::llround(static_cast<double>(bytes) / 1024.0));
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1'048'576.0);
}

}  // namespace brivanta::tools
