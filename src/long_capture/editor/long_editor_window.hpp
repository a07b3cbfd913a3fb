#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "long_capture/long_capture_window.hpp"
#include "long_clip/long_document.hpp"
#include "ui/app.hpp"

namespace brivanta::long_capture {

// How the editor ended: the user went back to capturing (or closed it), or the image was handed
// to an output.
enum class LongEditorEnd : std::uint8_t { back_to_capture, handed_over };

struct LongEditorWindowStart {
    long_clip::LongDocument document;
    LongCaptureOutputs outputs;
    // The captured area: a pin opens beside it.
    core::DesktopRect area;
    std::function<void(LongEditorEnd)> completion;
};

// Opens the long-image editor ("Lumetra · Edit long capture") over a finished long capture: the
// image zoomable beside an overview rail; bands are dragged and removed or kept, edges trimmed,
// edits undone; copy, save, pin and annotate hand the result on and close it.
core::Result<ui::WindowHandle> open_long_editor_window(ui::App& app, LongEditorWindowStart start);

// The centres of the editor's buttons where they were last painted (logical window pixels), by
// element id; none once the editor is gone. Self-checks find the buttons through it.
std::optional<std::map<std::string, core::PointF, std::less<>>> long_editor_controls(ui::App& app, ui::WindowHandle editor);

}  // namespace brivanta::long_capture
