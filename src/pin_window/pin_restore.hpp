#pragma once

#include <string_view>

#include "core/error.hpp"
#include "ui/app.hpp"

// Reopening stored pins in this process: one record by id, the newest closed pin, or every active
// pin kept for the next start. Each window leases its record first, so a record another window
// shows is never opened twice.
namespace brivanta::pin_window {

core::Result<void> restore_workspace_pin(ui::App& app, std::string_view record_id);

// The newest closed pin of the current group. In the default group, when the workspace has none,
// the newest record of the former closed-pin store (marked consumed once the pin is open).
// "当前分组没有可恢复的已关闭贴图" in any other group with nothing to restore.
core::Result<void> restore_last_closed_pin(ui::App& app);

// Reopens every active pin that has no window, once per process: the list and each record are
// read on the background pool, the windows opened one at a time in workspace order. Failures go
// to standard error ("工作区启动恢复失败：…", "跳过尚不可恢复的贴图 {id}：…") and never stop it. When
// it has ended, the process ends unless a pin is open.
void start_workspace_restore(ui::App& app);
bool workspace_restore_running(ui::App& app);

} // namespace brivanta::pin_window
