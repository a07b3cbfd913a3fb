/*
 * Chooses and creates a runtime folder for each display, so that sessions on different displays
 * stay apart. The environment is first reduced to inputs, which resolve to a path without touching
 * the runtime folder; the ensure step then creates what that path needs. Both steps ask the same
 * XDG test, so they agree on the base.
 */
#include "platform/runtime_dir.hpp"

namespace brivanta::platform {
namespace {

// Folds a variable that is set but empty into unset, so later code has one case to test.
std::optional<std::string> non_empty(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// The XDG rules ignore a relative XDG_RUNTIME_DIR; the folder then lives below the data directory.
bool uses_xdg_runtime_dir(const RuntimeDirInputs& inputs) {
    return inputs.xdg_runtime_dir && inputs.xdg_runtime_dir->starts_with('/');
}

}  // namespace

std::string display_key(std::string_view display) {
    // "host:12.0": the screen number after the last '.' following the colon does not matter, since
    // one server serves all its screens.
    std::string_view rest = display;
    // The dot is sought from the colon on, which keeps dots in a host name: "a.b:1.0" becomes
    // "a.b:1" and then "a.b_1", while ":0.0" becomes "0".
    if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        auto dot = rest.find('.', colon);
        if (dot != std::string_view::npos) rest = rest.substr(0, dot);
        if (colon == 0) rest.remove_prefix(1);
    }
    std::string key;
    for (char ch : rest) {
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                          (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
        key.push_back(safe ? ch : '_');
    }
    return key.empty() ? "none" : key;
}

RuntimeDirInputs runtime_dir_inputs(const core::Environment& environment) {
    return {non_empty(environment.xdg_runtime_dir), non_empty(environment.display),
            core::data_directory_inputs(environment)};
}

Result<std::filesystem::path> resolve_runtime_dir(const RuntimeDirInputs& inputs) {
    const std::string folder = "lumetra-" + display_key(inputs.display.value_or(""));
    if (uses_xdg_runtime_dir(inputs))
        return std::filesystem::path(*inputs.xdg_runtime_dir) / folder;
    BRIVANTA_TRY(auto data, core::resolve_data_directory(inputs.data));
    return data / ".runtime" / folder;
}

Result<std::filesystem::path> ensure_runtime_dir(const RuntimeDirInputs& inputs) {
    BRIVANTA_TRY(auto path, resolve_runtime_dir(inputs));
    // Below the data directory, the parent has to be set up first; an XDG runtime directory is
    // expected to exist already.
    if (!uses_xdg_runtime_dir(inputs)) BRIVANTA_TRY_VOID(core::ensure_data_directory(inputs.data));
    BRIVANTA_TRY_VOID(core::ensure_private_directory(path));
    return path;
}

}  // namespace brivanta::platform
