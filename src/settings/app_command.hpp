#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bilingual_text.hpp"

// The thirteen application commands that hotkeys, trigger combinations and the tray invoke. The
// index fixes their order (listing, conflict search, signatures); the id is the stable key under
// which a command's binding is stored.
namespace brivanta::settings {

enum class AppCommand : std::uint8_t {
    capture_region = 0,
    pin_clipboard = 1,
    capture_current_screen = 2,
    capture_all_screens = 3,
    pin_group_toggle_visibility = 4,
    pin_restore = 5,
    pin_workspace = 6,
    pin_file = 7,
    pin_restore_interaction = 8,
    app_gallery = 9,
    app_settings = 10,
    pin_group_next = 11,
    pin_group_previous = 12,
};

inline constexpr std::size_t kCommandCount = 13;

enum class CommandGroup : std::uint8_t { capture, pins_and_groups, application };

struct CommandInfo {
    AppCommand command;
    std::string_view id;
    std::string_view name_zh;
    std::string_view name_en;
    CommandGroup group;
    std::string_view description_zh;
    std::string_view description_en;
};

const std::array<CommandInfo, kCommandCount>& all_commands();
const CommandInfo& command_info(AppCommand command);
std::string_view command_id(AppCommand command);
// Byte-for-byte match against the ids.
std::optional<AppCommand> find_command_by_id(std::string_view id);

std::string_view command_display_name(AppCommand command);
std::string_view command_group_name(AppCommand command);
std::string_view command_description(AppCommand command);

}  // namespace brivanta::settings
