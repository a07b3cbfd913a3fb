#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "settings/quick_action.hpp"
#include "settings/stored_records.hpp"

// quick_actions.json: only what differs from the built-in actions is stored, so an untouched list
// is an empty "actions" array.
namespace brivanta::settings {

inline constexpr std::uint64_t kQuickActionsMaxBytes = 65536;

// Never fails: an unreadable file gives the built-in actions (and one notice); bad elements are
// dropped or repaired silently.
std::vector<QuickAction> load_quick_actions(const std::filesystem::path& data_dir);
core::Result<void> save_quick_actions(const std::filesystem::path& data_dir, const std::vector<QuickAction>& list);

// The "actions" array of a list.
core::Result<settings::Json> build_stored_quick_actions(const std::vector<QuickAction>& list);

// The "actions" array of the older quick_actions.ini; never fails.
settings::Json import_legacy_quick_actions(std::string_view text);

// The list an "actions" array stands for, starting from the built-in actions.
std::vector<QuickAction> quick_actions_from_stored(const settings::Json& actions);

}  // namespace brivanta::settings
