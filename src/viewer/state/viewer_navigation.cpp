/*
 * Answers where the shown file stands in its folder's listing and which file lies some steps away
 * or at either end. These methods only read folder and path, and an empty optional means there is
 * nowhere to go.
 */
#include "viewer/state/viewer_navigation.hpp"

#include <fmt/format.h>

namespace brivanta::viewer {

std::optional<std::filesystem::path> ViewerNavigation::neighbour(int step) const {
    if (!folder || folder->paths.empty()) return std::nullopt;
    // Signed arithmetic lets a step before the first entry show as a negative index.
    const auto at = static_cast<std::ptrdiff_t>(folder->current) + step;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(folder->paths.size()) || step == 0) return std::nullopt;
    return folder->paths[static_cast<std::size_t>(at)];
}

std::optional<std::filesystem::path> ViewerNavigation::end(bool last) const {
    if (!folder || folder->paths.empty()) return std::nullopt;
    const std::size_t at = last ? folder->paths.size() - 1 : 0;
    if (at == folder->current) return std::nullopt;
    return folder->paths[at];
}

std::string ViewerNavigation::position_text() const {
    if (folder && !folder->paths.empty()) return fmt::format("{} / {}", folder->current + 1, folder->paths.size());
    return path ? "1 / 1" : "0 / 0";
}

}  // namespace brivanta::viewer
