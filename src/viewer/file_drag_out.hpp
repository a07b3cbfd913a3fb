#pragma once

#include <filesystem>

#include "ui/window.hpp"

// The shown file dragged out of the viewer onto another program through the system's drag and
// drop (XDND): the file itself is offered as "text/uri-list", copy only; Esc cancels.
namespace brivanta::viewer {

// Runs the drag from the window until the drop, Esc or a release elsewhere; nothing happens unless
// the left button is still down. The window may close meanwhile; it is reached again by handle.
void drag_file_out(ui::Window& window, const std::filesystem::path& file);

}  // namespace brivanta::viewer
