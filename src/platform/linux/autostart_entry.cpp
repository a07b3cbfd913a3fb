#include "platform/autostart_entry.hpp"

#include <unistd.h>

#include <cerrno>
#include <sstream>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/ascii.hpp"

namespace brivanta::platform {
namespace {

using core::Error;

// A desktop file of a few lines; anything this large is not ours.
constexpr std::uint64_t kEntryBudgetBytes = 64 * 1024;

std::filesystem::path entry_path(const std::filesystem::path& folder, std::string_view name) {
    return folder / (core::ascii_lower(name) + ".desktop");
}

// The desktop file's string escapes (\s \n \t \r \\).
std::string unescape_value(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char next = value[++i];
        out.push_back(next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next);
    }
    return out;
}

std::string escape_value(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out.push_back(c);
    }
    return out;
}

}  // namespace

Result<std::filesystem::path> autostart_folder(const core::Environment& environment) {
    const auto& config = environment.xdg_config_home;
    if (config && config->starts_with('/')) return std::filesystem::path(*config) / "autostart";
    const auto& home = environment.home;
    if (home && home->starts_with('/')) return std::filesystem::path(*home) / ".config" / "autostart";
    return Error::unavailable({"找不到自启动目录：未设置 XDG_CONFIG_HOME 或 HOME",
                               "No autostart folder: neither XDG_CONFIG_HOME nor HOME is set"});
}

Result<std::optional<AutostartEntry>> read_autostart_entry(const std::filesystem::path& folder, std::string_view name) {
    const auto path = entry_path(folder, name);
    const auto bytes =
        core::read_file_bounded(path, {.budget_bytes = kEntryBudgetBytes,
                                       .what = {"读取自启动项", "Reading the autostart entry"}});
    if (!bytes) {
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
            return std::optional<AutostartEntry>{};
        return std::unexpected(bytes.error());
    }
    AutostartEntry entry;
    bool in_entry = false;
    bool has_exec = false;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry) continue;
        if (line.starts_with("Exec=")) {
            entry.command = unescape_value(std::string_view(line).substr(5));
            has_exec = true;
        } else if (line.starts_with("Hidden=")) {
            entry.hidden = line.substr(7) == "true";
        }
    }
    // A file without a command starts nothing: there is no entry.
    if (!has_exec) return std::optional<AutostartEntry>{};
    return std::optional<AutostartEntry>(std::move(entry));
}

Result<void> write_autostart_entry(const std::filesystem::path& folder, std::string_view name, std::string_view command) {
    BRIVANTA_TRY_VOID(core::ensure_private_directory(folder));
    const auto path = entry_path(folder, name);
    const std::string text = fmt::format(
        "[Desktop Entry]\nType=Application\nName={}\nExec={}\nTerminal=false\nX-GNOME-Autostart-enabled=true\n", name,
        escape_value(command));
    return core::write_file_atomically(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, path,
        {.replace = core::ReplaceExisting::Allow, .access = core::FileAccess::OwnerOnly});
}

Result<void> delete_autostart_entry(const std::filesystem::path& folder, std::string_view name) {
    const auto path = entry_path(folder, name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Error::from_errno(errno, {"删除自启动项", "Deleting the autostart entry"});
    return core::ok();
}

}  // namespace brivanta::platform
