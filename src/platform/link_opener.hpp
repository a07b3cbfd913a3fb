#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/error.hpp"

namespace brivanta::platform {

// The first executable `xdg-open` in the folders of `search_path` (a PATH value; empty and
// relative entries are skipped), or none.
std::optional<std::filesystem::path> find_link_opener(std::string_view search_path);

// Hands a link to the desktop's default handler: `xdg-open` from PATH (else /usr/bin) with the
// link as its one argument, started detached, never through a shell. Only "http:", "https:" and
// "mailto:" links (scheme in any letter case) are opened; others, and links holding a control
// character, are refused ("只能打开 http、https 或 mailto 链接" / "Only http, https or mailto
// links can be opened").
core::Result<void> open_link(std::string_view url);
// The same with `search_path` in place of PATH.
core::Result<void> open_link_on_path(std::string_view url, std::string_view search_path);

}  // namespace brivanta::platform
