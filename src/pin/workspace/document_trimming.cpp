/*
 * Shrinks one pin record step by step until its serialized documents fit the size limit.
 */
#include "pin/workspace/document_trimming.hpp"

#include "pin/content/processing_history_checks.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {

core::Result<void> trim_pin_documents_to_size(PinWorkspace& workspace, std::string_view id) {
    PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(workspace_fault("当前贴图记录不存在"));
    // The whole JSON is built and measured again after each dropped step; a size equal to the
    // limit passes.
    while (pin_documents_json(*record).size() > kMaxPinDocumentsBytes) {
        // `continue` returns to the measurement, so raster annotation steps go only once the
        // processing history is absent or yields nothing more.
        if (record->processing_history && trim_oldest_processing_step(*record->processing_history)) continue;
        if (record->raster_document && trim_wire_history_step(*record->raster_document)) continue;
        return std::unexpected(workspace_fault("单张图片贴图文档超过大小限制"));
    }
    return {};
}

}  // namespace brivanta::pin
