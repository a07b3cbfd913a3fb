#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"
#include "tools/transform_plan.hpp"

// The options of the image tools window — rotation and flips, grey, invert, brightness, contrast,
// saturation, sharpen, the size by percentage or typed, the output format with its compression or
// quality, the metadata kept — and the actions that change them. The window turns every control
// into one `ImageToolAction`; the state answers what the window does next.
namespace brivanta::tools {

// Action kinds (stored in the controls' action codes: append only).
enum class ImageToolActionKind : std::uint8_t {
    Rotate = 0, FlipX = 1, FlipY = 2, Grayscale = 3, Invert = 4, Brightness = 5, Contrast = 6, Saturation = 7,
    Sharpen = 8, Scale = 9, ApplySize = 10, Format = 11, PngCompression = 12, JpegQuality = 13, WebpMode = 14,
    WebpQuality = 15, Metadata = 16, ResetAll = 17, SaveAs = 18, Cancel = 19, Close = 20, BeforeAfter = 21,
    Split = 22, ToPdf = 23, Measure = 24, Barcodes = 25,
};

// One control's code: the kind, a small argument c and a signed argument d.
struct ImageToolAction {
    ImageToolActionKind kind{};
    std::uint8_t c = 0;
    std::int16_t d = 0;
};

// The window's format choice: 0 PNG, 1 JPEG, 2 BMP, 3 WebP (lossless or lossy by its flag).
enum class ToolFormat : std::uint8_t { Png = 0, Jpeg = 1, Bmp = 2, Webp = 3 };

// The five bytes of the output choice.
struct ToolEncoding {
    bool webp_lossy = false;
    std::uint8_t webp_quality = 90;
    std::uint8_t png_compression = 0;  // 0 Fast, 1 Balanced, 2 Smallest
    ToolFormat format = ToolFormat::Png;
    std::uint8_t jpeg_quality = 90;
    friend bool operator==(const ToolEncoding&, const ToolEncoding&) = default;
};

image::ImageEncoding to_image_encoding(const ToolEncoding& encoding);
// "png", "jpg", "bmp", "webp".
std::string_view tool_format_extension(ToolFormat format);

// What the source offers for the metadata choice.
struct MetadataSupport {
    bool record = false;  // a decoded-image record with its colour profile
    bool exif = false;    // that record has exportable EXIF fields
};

// What the window does after an action.
enum class ImageToolEffect : std::uint8_t {
    None,         // refused or nothing changed
    Preview,      // an option changed: a new preview
    SyncedSizes,  // an option changed and the size fields show the new size: a new preview
    ApplySize,    // parse the size fields (`parse_typed_side`) and apply them
    Save,
    Cancel,
    Close,
    HandOver,     // the action's tool, with the current result
};

struct ImageToolOptions {
    pin::WireAdjustments adjustments;
    std::int16_t contrast = 0;
    std::int16_t saturation = 0;
    std::uint16_t sharpen_amount = 0;
    std::uint8_t sharpen_threshold = 0;
    std::uint16_t scale_percent = 100;
    std::optional<TargetSize> typed_size;  // applied exact dimensions
    ToolEncoding encoding;
    std::uint8_t metadata = 0;  // 0 strip, 1 keep the colour profile, 2 colour profile and EXIF
};

class ImageToolState {
public:
    ImageToolState(std::uint32_t source_width, std::uint32_t source_height, MetadataSupport metadata)
        : width_(source_width), height_(source_height), metadata_support_(metadata) {}

    const ImageToolOptions& options() const { return options_; }
    bool size_fields_edited() const { return size_fields_edited_; }
    void set_size_fields_edited() { size_fields_edited_ = true; }

    // `saving` and `closing`: option changes are refused then (the job slot's state).
    ImageToolEffect apply(const ImageToolAction& action, bool saving, bool closing);

    // The size the fields show when not edited: the typed size, else the source after rotation at
    // the percentage (each side ⌊(side × p + 50) / 100⌋, at least 1). Clears the edited flag.
    TargetSize sync_size_fields();
    // The preview's size request: the typed size, a percentage other than 100, or none (keep).
    std::optional<TargetSize> target_size() const;
    TransformOptions transform_options() const { return {target_size(), options_.adjustments}; }
    ColourSteps colour_steps() const {
        return {options_.contrast, options_.saturation, options_.sharpen_amount, options_.sharpen_threshold};
    }
    // Applies exact dimensions already checked by a trial plan.
    void apply_typed_size(TargetSize size);
    // Which metadata choices the current format and source allow.
    bool metadata_allowed(std::uint8_t choice) const;
    // The hint under the size fields.
    core::BilingualText size_hint() const;

private:
    std::uint32_t width_;
    std::uint32_t height_;
    MetadataSupport metadata_support_;
    ImageToolOptions options_;
    bool size_fields_edited_ = false;
};

// A size field's text: trimmed, an optional "+", an unsigned 32-bit decimal above 0; else the
// refusal "Width and height must be positive integers; the applied result is kept".
core::Result<std::uint32_t> parse_typed_side(std::string_view text);

// n " B" below 1024 bytes, whole " KB" below 1 MiB, else one decimal " MB".
std::string format_encoded_size(std::uint64_t bytes);

}  // namespace brivanta::tools
