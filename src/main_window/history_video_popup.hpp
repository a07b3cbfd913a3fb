#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/error.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

// The History page's media popup: a video chosen with "Open video file…" plays in the full viewer
// laid over the page. Made by the program that wires the windows of one process together, as
// the pane's player is.
class HistoryVideoPopup {
public:
    virtual ~HistoryVideoPopup() = default;
    virtual ui::Element render(ui::Window& window) = 0;
    // Moves the window's keyboard focus into the popup.
    virtual void focus(ui::Window& window) = 0;
    // Ends the popup's video and jobs; a second call does nothing.
    virtual void close() = 0;
};

// Opens the video at the path in a popup attached to the window; the last argument is called when
// the popup asks to be dismissed (Escape, Ctrl+W).
using OpenHistoryVideoPopup = std::function<core::Result<std::shared_ptr<HistoryVideoPopup>>(
    const std::filesystem::path&, ui::Window&, std::function<void(ui::Window&)>)>;

}  // namespace brivanta::main_window
