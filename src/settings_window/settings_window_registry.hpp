#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "platform/types.hpp"
#include "settings_window/settings_tabs.hpp"

// One settings window per data directory on the display: the window marks itself with a property
// named after the data directory, another start finds it by that property and hands it the page
// it was asked for through a second property, which the window takes on its next tick.
namespace brivanta::settings_window {

// The data directory's scope, the pins' workspace hash as 16 lowercase hex digits.
std::string settings_scope(const std::filesystem::path& data_dir);
// "Brivanta.Settings.v1." + scope: the marker property of that directory's window.
std::string settings_window_property(const std::filesystem::path& data_dir);
// "Local\Brivanta.Settings.Create.v1." + scope: held while a window of that directory is made.
std::string settings_creation_mutex_name(const std::filesystem::path& data_dir);
inline constexpr char kPageRequestProperty[] = "Brivanta.Main.PageRequest";

// Marks `window` (with a value unique to it) as the data directory's settings window.
core::Result<void> mark_settings_window(platform::NativeWindow window, const std::filesystem::path& data_dir);
// Removes the mark, only while it still holds this window's value.
void unmark_settings_window(platform::NativeWindow window, const std::filesystem::path& data_dir);

// A top-level window of another process marked for the data directory.
std::optional<platform::NativeWindow> find_settings_window(const std::filesystem::path& data_dir);

// Hands `page` (unless none) to the marked window and brings it to the front: true when it is
// still marked afterwards, so it took over; false when there is none or it went away.
bool hand_page_to_settings_window(const std::filesystem::path& data_dir, SettingsPage page);

// Takes (and removes) the page request handed to `window`.
std::optional<SettingsPage> take_page_request(platform::NativeWindow window);

}  // namespace brivanta::settings_window
