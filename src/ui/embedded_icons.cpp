#include "ui/embedded_icons.hpp"

#include <algorithm>
#include <iterator>

namespace brivanta::ui {

namespace {

struct EmbeddedIcon {
    std::string_view path;
    std::string_view svg;
};

constexpr EmbeddedIcon kIcons[] = {
#include "embedded_icon_table.inc"
};

// The build writes the table sorted by path; the lookup below is a binary search over it.
static_assert(std::ranges::is_sorted(kIcons, {}, &EmbeddedIcon::path));

}  // namespace

std::string_view embedded_icon_svg(std::string_view path) {
    const auto found = std::ranges::lower_bound(kIcons, path, {}, &EmbeddedIcon::path);
    if (found == std::end(kIcons) || found->path != path) return {};
    return found->svg;
}

}  // namespace brivanta::ui
