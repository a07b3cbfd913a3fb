#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The result panel while its full-text editor is open: the hint, the editor over the recognised
// text and the result view's buttons ("ocr-edit-fulltext", "ocr-copy", "ocr-close",
// "ocr-translate", "ocr-retry"). Presses on the text and on the buttons count only when their
// release completes them on the same result, text and view; keys and the input method reach the
// editor only while the frame's lease on the painted result holds, and never the capture's own
// shortcuts.
namespace brivanta::capture_window {

struct ResultEditorInput {
    capture_view::CaptureView* view = nullptr;
    capture_view::CaptureHost* host = nullptr;
    // The capture view's own keyboard focus, and a number naming the view.
    ui::FocusHandle view_focus;
    std::uint32_t view_id = 0;
    // A press on the editor or a button: the canvas leaves its release alone.
    std::function<void()> pressed;
    // Where the buttons and the editor were painted last, for whoever places by them.
    toolbar::SharedCentreRegistry registry;
};

// Both none while the editor is closed.
std::optional<ui::Element> render_result_editor(const ResultEditorInput& input, ui::Window& window,
                                                const theme::ThemePalette& palette);
std::optional<ui::Element> render_result_buttons(const ResultEditorInput& input, ui::Window& window,
                                                 const theme::ThemePalette& palette);

// Ends what waits on the result's text for a release: a key, a wheel or a release elsewhere came
// first. The wheel also gives up the frame's lease.
void drop_pending_result_press(capture_view::CaptureView& view, bool wheel);

}  // namespace brivanta::capture_window
