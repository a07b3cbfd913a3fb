#pragma once

#include <string_view>

#include "core/error.hpp"
#include "ui/app.hpp"

// Reopening stored pins in this process: one record by id, the newest closed pin, or every active
// pin kept for the next start. Each window leases its record first, so a record another window
// shows is never opened twice.
namespace brivanta::pin_window {

core::Result<void> restore_workspace_pin(ui::App& app, std::string_view record_id);
// "没有可恢复的贴图" / "No pin to restore" when the group holds no closed pin with an image.
core::Result<void> restore_last_closed_pin(ui::App& app);
// Opens every active pin that has no window; the number opened.
core::Result<std::size_t> restore_pin_session(ui::App& app);

} // namespace brivanta::pin_window
