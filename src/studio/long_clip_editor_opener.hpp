#pragma once

#include <functional>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "long_capture/long_capture_window.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"

namespace brivanta::studio {

// The long capture's road into the clip editor of the capture window, with the capture's own
// outputs (copy, quick save, pin, the history) for what the editor finishes with, and the capture
// toolbar's tools for its tools column.
decltype(long_capture::LongCaptureOutputs::clip_editor) long_clip_editor_opener(const long_capture::LongCaptureOutputs& outputs,
                                                                                toolbar::ToolbarConfig tools);

}  // namespace brivanta::studio
