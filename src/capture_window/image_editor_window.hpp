#pragma once

#include <filesystem>
#include <optional>

#include "annotation/tool.hpp"
#include "capture_window/capture_window_host.hpp"
#include "capture_window/image_editor_frame.hpp"
#include "capture_window/image_editor_seed.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/app.hpp"

// The image editor: a normal window whose only view is the capture view over a picture (a file's,
// or a copy another window hands over), the whole picture its area. It lives until the user
// closes it; the process runs on while any editor window is open.
namespace brivanta::capture_window {

struct ImageEditorRequest {
    image::BgraImage image;
    // The file the picture came from: it names the window.
    std::optional<std::filesystem::path> source;
    std::optional<ImageEditorSeed> seed;
    annotation::Tool tool = annotation::Tool::Edit;
    // The window's place in logical pixels; none: sized to the picture on the primary display.
    std::optional<EditorFrame> placement;
};

// Whether the picture can be the editor's canvas: 1 to 65535 pixels a side, at most 32,000,000
// pixels, a buffer of exactly four bytes a pixel.
core::Result<void> check_editor_picture(const image::BgraImage& image);

// Opens an editor window on the UI thread. Nothing opens (and the seed is dropped) when the
// picture cannot be the canvas or the window cannot be made.
core::Result<ui::WindowHandle> open_image_editor_window_at(ui::App& app, ImageEditorRequest request,
                                                           const CaptureWindowServices& services);
// The same with the default place, no seed and the Edit tool.
core::Result<ui::WindowHandle> open_image_editor_window(ui::App& app, image::BgraImage image,
                                                        std::optional<std::filesystem::path> source,
                                                        const CaptureWindowServices& services);

// Whether an editor window of the app is open and not closing.
bool image_editor_window_open(ui::App& app);

}  // namespace brivanta::capture_window
