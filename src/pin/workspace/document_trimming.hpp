#pragma once

#include <string_view>

#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Brings one record's stored documents (text document, raster document, processing history) under
// the 512 KiB a record may keep: the oldest processing steps go first, one at a time, then the
// oldest steps of the raster document's annotation history. Fails with "当前贴图记录不存在" for
// an unknown id and "单张图片贴图文档超过大小限制" when nothing more can go; the steps already
// dropped stay dropped.
core::Result<void> trim_pin_documents_to_size(PinWorkspace& workspace, std::string_view id);

}  // namespace brivanta::pin
