#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// Where the per-user data directory lies, before anything is created: the inputs are passed in so
// that tests and callers never depend on the process environment.
struct DataDirectoryInputs {
    std::optional<std::string> override_dir;   // BRIVANTA_DATA_DIR, used as is
    std::optional<std::string> xdg_data_home;  // XDG_DATA_HOME
    std::optional<std::string> home;           // HOME
};

// The inputs as the environment gives them; an empty variable counts as unset (an empty override
// would put the data in whatever folder the process runs in).
DataDirectoryInputs data_directory_inputs(const Environment& environment);

// The folder the inputs name. Never a shared temporary folder: with neither an override, an
// absolute XDG_DATA_HOME nor HOME there is no safe place, and that is an error.
Result<std::filesystem::path> resolve_data_directory(const DataDirectoryInputs& inputs);

// Resolves and creates the data directory (mode 0700, an existing one with a looser mode made
// 0700) and refuses one that belongs to another user or is not a real directory, since whoever
// owns it could read or plant our files.
Result<std::filesystem::path> ensure_data_directory(const DataDirectoryInputs& inputs);

// The default data directory under `base` (the parent of the product folder): `base/Lumetra`.
// When nothing exists there yet, the folder of a former product name ("Pelmora", then "Vosel",
// then "Brivanta", the first that exists) is renamed into place once; if that rename fails and
// nobody else moved a folder in meanwhile, the former folder itself is the answer. Nothing is
// created here.
std::filesystem::path default_data_dir(const std::filesystem::path& base);

// The data directory of this process: the override (used as is) when set, read again at every
// call; else the default, computed once per process (with the one-time move above) and cached.
// Either is made private on the way (`make_data_directory_private`; a failure is left to the
// writes that follow).
Result<std::filesystem::path> resolve_data_dir(const DataDirectoryInputs& inputs);

// The folder that holds the product folders (`base` above) when this process resolved its data
// directory to the default; none when the override is in effect or nothing was resolved yet. Pin
// assets of former product folders under it are brought over from there.
std::optional<std::filesystem::path> process_default_data_base();

// The former product folder names, in the order they are searched.
inline constexpr std::string_view kFormerProductFolders[] = {"Pelmora", "Vosel", "Brivanta"};
inline constexpr std::string_view kProductFolder = "Lumetra";

// Creates `path` as a private directory (0700) with any missing parents (0700 too), or checks the
// one that exists: a directory, not a link, owned by this user.
Result<void> ensure_private_directory(const std::filesystem::path& path);

// The same for the data directory, which holds pins, settings and the key file: an existing one
// that others may read or enter is made 0700, said once on standard error (afterwards it is
// private and nothing is said again).
Result<void> make_data_directory_private(const std::filesystem::path& path);

}  // namespace brivanta::core
