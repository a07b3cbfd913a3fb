#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin/raster_document.hpp"
#include "pin/workspace/wire_pin.hpp"

// Small pure checks that guard a pin's content before it is shown, stored, restored or handed to
// the image editor. Failures carry Chinese-only texts.
namespace brivanta::pin {

// A capture's rectangle in global physical desktop pixels, proven to fit signed 32-bit
// coordinates on both edges.
struct GlobalPhysicalRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const GlobalPhysicalRect&, const GlobalPhysicalRect&) = default;
};

// The origin comes from sums of 32-bit origins and sizes, hence 64 bits. An empty rectangle is
// refused before any edge is looked at.
core::Result<GlobalPhysicalRect> check_capture_pin_global_rect(std::int64_t x, std::int64_t y, std::uint32_t width,
                                                               std::uint32_t height);

// The raw selection pixels a capture pin takes over, checked against the selection's size:
// "截图贴图像素尺寸溢出" when width × height reaches 2^62, "截图贴图 raw 像素与选区尺寸不一致" for
// other sides or a byte length other than width × height × 4. Moved through on success. The
// hand-over checks the layout first (`capture_pin_content`).
core::Result<image::BgraImage> check_capture_pin_raw_pixels(image::BgraImage raw, std::uint32_t selection_width,
                                                            std::uint32_t selection_height);

// The size of what a raster pin document describes: the visible range of its full capture source
// when it carries one, else its canvas. Compared with a pin's processed image.
PixelSize raster_pin_content_size(const WireRasterDocument& document);

// The structural part of the check below, cheap enough for every record of every save: the
// finished-record rules and the capture source with the canvas covering its sampling domain.
core::Result<void> check_raster_pin_document_shape(const WireRasterDocument& document);

// The whole check of a raster pin document before it is published or opened: the finished-record
// rules, its capture source (valid, and the canvas being the whole sampling domain), the stored
// budget (objects of the document and its history, 480 KiB of JSON), and a trial restore of the
// document with its history.
core::Result<void> validate_raster_pin_document(const WireRasterDocument& document);

// A pin's appearance is stored only as the selection-finish clamp leaves it: colours that read,
// every number already inside its range (compared exactly, so not-a-number never passes).
core::Result<void> check_presentation_style_normalised(const WirePresentationStyle& style);

// The inputs of opening a raster pin in the image editor, checked against each other: a
// normalised appearance, a frame of 1 to 65535 pixels a side and at most 32,000,000 pixels, of
// the document's canvas size and packed.
core::Result<void> check_pin_edit_source(const image::BgraImage& frame,
                                         const std::optional<WirePresentationStyle>& style,
                                         const WireRasterDocument& document);

}  // namespace brivanta::pin
