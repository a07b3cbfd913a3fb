#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/error.hpp"
#include "platform/clipboard_owner.hpp"

// What the finished take's bar does with its file: the clipboard's file list, Save As and GIF.
namespace brivanta::recording_window {

// The file as file managers and browsers take a copied file: a `text/uri-list` of its URI, the
// GNOME copied-files list, and its path as plain text.
std::vector<platform::ClipboardItem> take_clipboard_items(const std::filesystem::path& file);

// A copy of the take at `target` (which the user chose, replacing what is there), written beside
// it under a temporary name and moved into place once complete.
core::Result<void> save_take_as(const std::filesystem::path& take, const std::filesystem::path& target);

// The take as an animated GIF beside it (the same name, ".gif"), never replacing a file; the
// answer is the GIF's path. `progress` (0–1) answering false cancels.
core::Result<std::filesystem::path> convert_take_to_gif(const std::filesystem::path& take, std::uint32_t fps,
                                                        const std::function<bool(float)>& progress);

}  // namespace brivanta::recording_window
