#pragma once
// The folder Save As opens on for a finished recording: the user's videos folder.
#include <filesystem>
#include <optional>

#include "core/environment.hpp"

namespace brivanta::recording {

// XDG_VIDEOS_DIR from the user's "user-dirs.dirs" (in XDG_CONFIG_HOME, else ~/.config) when it
// names an absolute folder or one under $HOME, else "Videos" in the home folder. Always absolute:
// none when HOME is unset or relative, so a dialog never opens on a folder that depends on the
// current directory.
std::optional<std::filesystem::path> save_as_videos_folder(const core::Environment& environment);

}  // namespace brivanta::recording
