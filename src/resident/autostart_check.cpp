/*
 * Moves autostart entries stored under former names to the current name, then repairs the current
 * entry if its program is gone. The former names go first, so the second stage also sees an entry
 * the first has just written. A failed read, write or delete ends the run at once and leaves
 * earlier changes in place.
 */
#include "resident/autostart_check.hpp"

#include <algorithm>
#include <cctype>

#include "platform/autostart_entry.hpp"
#include "settings/autostart.hpp"

namespace brivanta::resident {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    // The casts matter: tolower is undefined for negative char values.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

core::Result<bool> check_autostart_entry(const std::filesystem::path& folder, const std::filesystem::path& running) {
    if (!same_name(running.filename().string(), "lumetra")) return false;
    const auto command = settings::autostart_command(running);
    bool changed = false;
    for (const auto former : settings::kFormerAutostartNames) {
        BRIVANTA_TRY(const auto entry, platform::read_autostart_entry(folder, former));
        if (!entry) continue;
        const auto program = std::filesystem::path(settings::program_path_from_command(entry->command));
        // An entry that starts a program of another name is not ours to move.
        if (!same_name(program.filename().string(), former)) continue;
        if (!entry->hidden) {
            BRIVANTA_TRY(const auto current, platform::read_autostart_entry(folder, settings::kAutostartName));
            // An existing current entry wins. Writing comes before the delete, so a failed write
            // leaves the former entry for another run.
            if (!current) BRIVANTA_TRY_VOID(platform::write_autostart_entry(folder, settings::kAutostartName, command));
        }
        BRIVANTA_TRY_VOID(platform::delete_autostart_entry(folder, former));
        changed = true;
    }
    BRIVANTA_TRY(const auto current, platform::read_autostart_entry(folder, settings::kAutostartName));
    if (!current) return changed;
    const auto program = settings::program_path_from_command(current->command);
    // A switched-off entry stays off: rewriting it would switch it on again.
    if (current->hidden || program.find('%') != std::string::npos || settings::same_program_path(program, running)) {
        return changed;
    }
    std::error_code missing;
    if (std::filesystem::exists(program, missing)) return changed;
    BRIVANTA_TRY_VOID(platform::write_autostart_entry(folder, settings::kAutostartName, command));
    return true;
}

}  // namespace brivanta::resident
