#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "ui/window.hpp"

// A window as a target of files dragged from another program (the system's drag and drop, XDND
// on X11): a drag that carries local files is accepted as a copy, and the drop hands their paths
// on in the order the source gave them. Anything else (text, remote addresses) is refused while
// it is over the window. UI thread only.
namespace brivanta::ui {

using FileDropHandler = std::function<void(std::vector<std::filesystem::path> paths, Window& window)>;

// The window takes drops while the subscription lives.
Subscription accept_file_drops(Window& window, FileDropHandler handler);

}  // namespace brivanta::ui
