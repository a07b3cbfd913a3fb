#pragma once

#include "capture_view/capture_view.hpp"

// Saving what the capture view remembers across captures: the tool styles (tool-presets.json) and
// the selection finish (selection-style.json). Runs on every output image, on refresh and on cancel.
namespace brivanta::capture_view {

// Moves the editor's tool styles into the view's preset store, then saves both files by merging.
// A failure is printed to standard error ("工具参数保存失败：" / "选区外观保存失败：" and the
// error) and never stops the caller; the view keeps its changes, so the next save retries. Without
// a data directory only the in-memory store is updated.
void persist_tool_styles(CaptureView& view);

}  // namespace brivanta::capture_view
