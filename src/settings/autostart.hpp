#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.hpp"

// Whether the resident program starts at logon: one autostart entry named "Lumetra" whose command
// is the program's quoted path followed by "--tray". The user may switch the entry off in the
// session's startup settings without deleting it; that switch is respected.
namespace brivanta::settings {

inline constexpr std::string_view kAutostartName = "Lumetra";
// Entries of earlier product names, which the resident program moves to the current name.
inline constexpr std::string_view kFormerAutostartNames[] = {"Brivanta", "Vosel", "Pelmora"};

struct Off {
    friend bool operator==(const Off&, const Off&) = default;
};
struct On {
    friend bool operator==(const On&, const On&) = default;
};
struct DisabledByUser {
    friend bool operator==(const DisabledByUser&, const DisabledByUser&) = default;
};
struct OtherProgram {
    std::string path;
    friend bool operator==(const OtherProgram&, const OtherProgram&) = default;
};
using AutostartState = std::variant<Off, On, DisabledByUser, OtherProgram>;

// The resident program beside the running one; "Not found: <path>" when it is missing.
core::Result<std::filesystem::path> autostart_program_path();

// The command an entry holds for `program`: the quoted path (with the quoting rules of desktop
// entries) followed by "--tray".
std::string autostart_command(const std::filesystem::path& program);

// The program at the start of a command: the quoted text (backslash escapes undone), else the
// text up to the first white space.
std::string program_path_from_command(std::string_view command);
// Same path after trimming and lexical normalisation; case counts, as it does on Linux.
bool same_program_path(std::string_view text, const std::filesystem::path& path);

// The state of the entry in `folder`, the autostart folder the program entry found
// (`platform::autostart_folder`), for `expected`, the resident program.
core::Result<AutostartState> autostart_state(const std::filesystem::path& folder, const std::filesystem::path& expected);
// The same two for the resident program beside the running one (`autostart_program_path`).
core::Result<AutostartState> read_autostart(const std::filesystem::path& folder);
core::Result<AutostartState> set_autostart(const std::filesystem::path& folder, bool on);
// Switches the entry in `folder` for `program` and answers the state read back.
core::Result<AutostartState> set_autostart_in(const std::filesystem::path& folder, const std::filesystem::path& program, bool on);

}  // namespace brivanta::settings
