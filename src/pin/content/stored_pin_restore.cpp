/*
 * Builds the restore data for a stored pin from its decoded image and record, and fails before
 * returning anything if the parts disagree. The fields common to both kinds are filled first; a
 * record with a text document then takes the text path, and others go on as raster pins. Both
 * paths check the window rectangle and zoom before they succeed.
 */
#include "pin/content/stored_pin_restore.hpp"

#include <cmath>
#include <limits>

#include "pin/content/pin_adjustments.hpp"
#include "pin/content/processing_history_checks.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

constexpr std::uint32_t kMaxRestoreClientSide = 16384;

// Added in 64 bits so the sum cannot wrap: origin 2147483000 with side 647 just fits, while side
// 648 is refused.
bool far_edge_fits(std::int32_t origin, std::uint32_t side) {
    return static_cast<std::int64_t>(origin) + side <= std::numeric_limits<std::int32_t>::max();
}

core::Result<void> check_window(const PinRecord& record) {
    BRIVANTA_TRY_VOID(validate_restore_client_rect(record.placement));
    return check_restore_zoom(record.state.zoom);
}

// Needs `restore.image` to be set and the record to hold a text document. The document is checked
// first, then its size is compared with the image.
core::Result<StoredPinRestore> prepare_text_pin(StoredPinRestore restore, const PinRecord& record) {
    const WireTextDocument& document = *record.text_document;
    BRIVANTA_TRY_VOID(check_stored_text_pin_document(document));
    if (document.width != restore.image->width || document.height != restore.image->height)
        return std::unexpected(core::Error::bad_input(
            {"文字贴图恢复数据与图片尺寸不一致", "Text pin restore data doesn't match the image size"}));
    if (!is_pin_image_size({document.width, document.height}))
        return std::unexpected(workspace_fault("文字贴图尺寸无效"));
    // A default-constructed value stands for no adjustments.
    if (adjustments_of(record.state) != WireAdjustments{})
        return std::unexpected(workspace_fault("文字文档恢复不支持图像处理参数"));
    BRIVANTA_TRY_VOID(check_window(record));
    restore.kind = StoredPinRestore::Kind::text;
    restore.text_document = document;
    return restore;
}

}  // namespace

core::Result<void> validate_restore_client_rect(const WirePlacement& rect) {
    if (rect.width == 0 || rect.height == 0 || rect.width > kMaxRestoreClientSide ||
        rect.height > kMaxRestoreClientSide || !far_edge_fits(rect.x, rect.width) || !far_edge_fits(rect.y, rect.height))
        return std::unexpected(workspace_fault("贴图恢复客户区矩形为空、越界或溢出"));
    return {};
}

core::Result<void> check_restore_zoom(float zoom) {
    // Written so that not-a-number fails too.
    if (!(std::isfinite(zoom) && zoom >= 0.0001f && zoom <= 8.0f))
        return std::unexpected(workspace_fault("贴图关闭恢复倍率无效"));
    return {};
}

core::Result<StoredPinRestore> prepare_stored_pin_restore(image::BgraImage image, const PinRecord& record,
                                                          std::shared_ptr<const PinCaptureSource> capture_source) {
    StoredPinRestore restore;
    // Read before the image is moved away on the next line.
    const PixelSize base{image.width, image.height};
    restore.image = std::make_shared<const image::BgraImage>(std::move(image));
    restore.window = record.placement;
    restore.zoom = record.state.zoom;
    restore.sizing = record.window_sizing;
    // Returns before the raster fields are touched, so a text pin carries no capture source,
    // raster document or processing stacks.
    if (record.text_document) return prepare_text_pin(std::move(restore), record);

    restore.adjustments = adjustments_of(record.state);
    if (record.processing_history) {
        // Only a screenshot pin keeps a processing history; its processed size is its canvas.
        if (!record.raster_document) return std::unexpected(workspace_fault("处理历史缺少图片文档"));
        // The decoded image is the original and the raster document gives the processed size, so a
        // quarter turn of an 800 by 600 image needs a 600 by 800 document.
        const ProcessingHost host{restore.adjustments, base,
                                  {record.raster_document->width, record.raster_document->height}};
        BRIVANTA_TRY(restore.processing_stacks, check_processing_history_against_host(*record.processing_history, host));
    }
    BRIVANTA_TRY_VOID(check_window(record));
    restore.raster_document = record.raster_document;
    restore.capture_source = std::move(capture_source);
    return restore;
}

}  // namespace brivanta::pin
