#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brivanta::text {

// The design stores Windows font names ("Microsoft YaHei UI", "Segoe UI", "Consolas", …) in
// settings and documents. Those names stay as they are on disk; only when a face is chosen for
// drawing or measuring does the name go through this table to the installed face that stands in
// for it. Matching ignores ASCII case and surrounding spaces, as Windows font lookup does.

struct FontAlias {
    std::string_view windows_name;
    std::string_view installed_face;
};

// Returns the installed family for a known Windows name, and any other name unchanged so that
// fontconfig can pick its own fallback.
std::string resolve_font_family(std::string_view stored_family);

// True when the name is one of the table's Windows names.
bool is_aliased_font_family(std::string_view stored_family);

// The whole table, for registering it with a font system at start-up.
std::span<const FontAlias> font_aliases();

} // namespace brivanta::text
