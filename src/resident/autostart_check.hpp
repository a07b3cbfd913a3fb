#pragma once

#include <filesystem>

#include "core/error.hpp"

namespace brivanta::resident {

// The resident's one look at its autostart entry at start-up: entries left by earlier product
// names move to "Lumetra" (unless the user had switched them off), and a "Lumetra" entry whose
// program no longer exists is pointed at `running`. Autostart is never switched on here, an entry
// for another existing program is left alone, and nothing happens unless `running` is the
// resident program. Answers whether anything changed.
core::Result<bool> check_autostart_entry(const std::filesystem::path& folder, const std::filesystem::path& running);

}  // namespace brivanta::resident
