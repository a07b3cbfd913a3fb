#pragma once

#include <memory>
#include <optional>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/wire_pin.hpp"

// What a stored pin record reopens as: the content, history and place a new pin window gets,
// checked against each other before any window is made.
namespace brivanta::pin {

// The window rectangle a record was closed with: sides 1 to 16384 and both far edges inside
// 32 bits ("贴图恢复客户区矩形为空、越界或溢出").
core::Result<void> validate_restore_client_rect(const WirePlacement& rect);

// A stored zoom the window takes again: finite, 0.0001 to 8 ("贴图关闭恢复倍率无效").
core::Result<void> check_restore_zoom(float zoom);

struct StoredPinRestore {
    enum class Kind : std::uint8_t { raster, text };
    Kind kind = Kind::raster;
    // A raster pin's base image (the processing original of a screenshot pin), before the
    // adjustments; a text pin's stored snapshot.
    std::shared_ptr<const image::BgraImage> image;
    std::optional<WireRasterDocument> raster_document;
    std::optional<WireTextDocument> text_document;
    // The identity for a text pin, which cannot carry adjustments.
    WireAdjustments adjustments;
    // The processing undo and redo stacks to install; empty when the record keeps none.
    WireProcessingStacks processing_stacks;
    std::shared_ptr<const PinCaptureSource> capture_source;
    WirePlacement window;
    float zoom = 1.0f;
    WindowSizing sizing = WindowSizing::general;
};

// A record claimed with its decoded base image (and a capture pin's source read back) as the
// window will open it. Raster pins take the claimed image itself, never the file again, with their
// document and the processing history checked against it; text pins need a valid text document
// of the image's size ("文字贴图恢复数据与图片尺寸不一致") and no adjustments
// ("文字文档恢复不支持图像处理参数"). Both need a valid stored window rectangle and zoom.
core::Result<StoredPinRestore> prepare_stored_pin_restore(image::BgraImage image, const PinRecord& record,
                                                          std::shared_ptr<const PinCaptureSource> capture_source);

}  // namespace brivanta::pin
