#include "settings/autostart.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include "platform/autostart_entry.hpp"
#include "platform/process.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {

core::Result<std::filesystem::path> autostart_program_path() {
    BRIVANTA_TRY(auto program, platform::sibling_program_path("lumetra"));
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0) {
        return core::Error::not_found({fmt::format("未找到 {}", program.string()), fmt::format("Not found: {}", program.string())});
    }
    return program;
}

std::string autostart_command(const std::filesystem::path& program) {
    std::string quoted = "\"";
    for (char c : program.string()) {
        // Inside a quoted argument of a desktop entry these four are escaped, and "%" is doubled
        // because it introduces field codes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    return quoted + "\" --tray";
}

std::string program_path_from_command(std::string_view command) {
    const auto start = command.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    command.remove_prefix(start);
    std::string out;
    if (command.front() == '"') {
        for (std::size_t i = 1; i < command.size() && command[i] != '"'; ++i) {
            if (command[i] == '\\' && i + 1 < command.size()) ++i;
            else if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == '%') ++i;
            out.push_back(command[i]);
        }
        return out;
    }
    return std::string(command.substr(0, command.find_first_of(" \t\r\n")));
}

bool same_program_path(std::string_view text, const std::filesystem::path& path) {
    const std::filesystem::path a{std::string(settings::trim_unicode(text))};
    const std::filesystem::path b{std::string(settings::trim_unicode(path.string()))};
    return a.lexically_normal() == b.lexically_normal();
}

core::Result<AutostartState> autostart_state(const std::filesystem::path& folder, const std::filesystem::path& expected) {
    BRIVANTA_TRY(auto entry, platform::read_autostart_entry(folder, kAutostartName));
    if (!entry) return AutostartState{Off{}};
    if (entry->hidden) return AutostartState{DisabledByUser{}};
    const std::string program = program_path_from_command(entry->command);
    if (same_program_path(program, expected)) return AutostartState{On{}};
    return AutostartState{OtherProgram{program}};
}

core::Result<AutostartState> read_autostart(const std::filesystem::path& folder) {
    BRIVANTA_TRY(auto program, autostart_program_path());
    return autostart_state(folder, program);
}

core::Result<AutostartState> set_autostart_in(const std::filesystem::path& folder, const std::filesystem::path& program, bool on) {
    // Writing the entry anew also drops the user's earlier switch-off: the new choice wins.
    if (on) BRIVANTA_TRY_VOID(platform::write_autostart_entry(folder, kAutostartName, autostart_command(program)));
    else BRIVANTA_TRY_VOID(platform::delete_autostart_entry(folder, kAutostartName));
    return autostart_state(folder, program);
}

core::Result<AutostartState> set_autostart(const std::filesystem::path& folder, bool on) {
    BRIVANTA_TRY(auto program, autostart_program_path());
    return set_autostart_in(folder, program, on);
}

}  // namespace brivanta::settings
