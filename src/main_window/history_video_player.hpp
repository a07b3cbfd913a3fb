#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/error.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::main_window {

// A recording's player inside the History page's detail pane. The video view belongs to the
// viewer's folder, which this window may not include, so the program that wires the windows of
// one process together makes it and hands the maker over in the services.
class HistoryVideoPlayer {
public:
    virtual ~HistoryVideoPlayer() = default;
    virtual ui::Element render(ui::Window& window) = 0;
    // Whether the player holds the window's keyboard focus (the page then leaves keys to it).
    virtual bool holds_focus(const ui::Window& window) const = 0;
};

// Opens the recording at the path in a player attached to the window, or says why it cannot.
using OpenHistoryVideoPlayer =
    std::function<core::Result<std::shared_ptr<HistoryVideoPlayer>>(const std::filesystem::path&, ui::Window&)>;

}  // namespace brivanta::main_window
