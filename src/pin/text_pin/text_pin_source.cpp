/*
 * Lays plain text out in a fixed-width box and sizes the canvas from the result. The object first
 * gets a box taller than a new pin may be, the layout is measured in it, and the box is then cut
 * down to fit the canvas height. The size check and the blank canvas take other sizes too, within
 * wider limits than those for new text.
 */
#include "pin/text_pin/text_pin_source.hpp"

#include <cmath>
#include <limits>

#include "annotation/text/layout.hpp"
#include "pin/text_pin/text_pin_look.hpp"

namespace brivanta::pin {

namespace {

constexpr std::uint32_t kCanvasWidth = 700;
constexpr float kBoxLeft = 18.0F;
constexpr float kBoxTop = 18.0F;
constexpr float kBoxRight = 680.0F;
// The box is measured this tall, so the layout never stops for room.
constexpr float kMeasuringBottom = 16300.0F;
constexpr std::uint32_t kBottomMargin = 18;
constexpr std::uint32_t kAddedHeight = 36;
constexpr std::uint32_t kMinHeight = 72;
constexpr std::uint32_t kMaxHeight = 16000;
constexpr std::size_t kMaxTextBytes = 32768;
constexpr std::uint64_t kMaxArea = 32'000'000;

constexpr std::uint32_t kTextColour = kStoredTextColour;
constexpr float kFontSize = 22.0F;

// Rounds up, so a fraction of a pixel is not lost, and holds large values at the 32-bit maximum,
// since converting an out-of-range float to an integer is undefined.
std::uint32_t saturating_height(float measured) {
    const double up = std::ceil(static_cast<double>(measured));
    if (!(up > 0)) return 0;  // negative and NaN
    if (up >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(up);
}

}  // namespace

core::Result<InitialTextPin> text_pin_from_text(std::string text) {
    if (text.size() > kMaxTextBytes || annotation::text_is_blank(text)) {
        return core::Error::bad_input({"文本贴图支持非空、最多 32 KiB 文本，请分段贴图",
                                       "Text pins need non-empty text up to 32 KiB; split it up"});
    }
    annotation::AnnotationStyle style = annotation::default_annotation_style();
    style.color = kTextColour;
    style.font_size = kFontSize;
    auto object = annotation::new_annotation_object(annotation::Tool::Text, {kBoxLeft, kBoxTop}, style);
    annotation::annotation_push_point(object, {kBoxRight, kMeasuringBottom});
    object.text = std::move(text);
    std::uint32_t measured = 0;
    {
        // The layout holds the process's text lock: it ends before anything else runs.
        BRIVANTA_TRY(const auto layout, annotation::layout_text_annotation(object));
        measured = saturating_height(layout.height);
    }
    // The sum saturates instead of wrapping; a wrapped sum would come out small and pass the limit
    // below.
    const std::uint32_t sum =
        measured > std::numeric_limits<std::uint32_t>::max() - kAddedHeight ? std::numeric_limits<std::uint32_t>::max()
                                                                            : measured + kAddedHeight;
    if (sum > kMaxHeight) {
        return core::Error::bad_input({"文本贴图过长，请分段贴图", "Text is too long for one pin; split it up"});
    }
    const std::uint32_t height = std::max(sum, kMinHeight);
    // This leaves 18 pixels above and below the box: a layout of 100.4 becomes 101, the canvas 137
    // and the bottom edge 119, which is 18 + 101. A layout of 20 gives 56, is raised to 72 and
    // puts the edge at 54.
    object.points[1].y = static_cast<float>(height - kBottomMargin);
    return InitialTextPin{std::move(object), kCanvasWidth, height};
}

core::Result<void> check_text_pin_size(std::uint32_t width, std::uint32_t height) {
    // 8000 by 4000 is exactly 32,000,000 pixels and passes; 8000 by 4001 does not.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || std::uint64_t{width} * height > kMaxArea) {
        return core::Error::bad_input({"文字贴图尺寸无效", "Invalid text pin size"});
    }
    return core::ok();
}

core::Result<image::BgraImage> blank_text_pin_canvas(std::uint32_t width, std::uint32_t height, bool light) {
    // The size is checked before the pixels are allocated, which keeps the buffer at 128,000,000
    // bytes or less.
    BRIVANTA_TRY_VOID(check_text_pin_size(width, height));
    // 0xFFFFFFFF in the light look, 0xFF1D222A in the dark one, as B, G, R, A bytes.
    const std::array<std::uint8_t, 4> pixel = light ? std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}
                                                    : std::array<std::uint8_t, 4>{0x2A, 0x22, 0x1D, 0xFF};
    image::BgraImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) std::copy(pixel.begin(), pixel.end(), canvas.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    return canvas;
}

}  // namespace brivanta::pin
