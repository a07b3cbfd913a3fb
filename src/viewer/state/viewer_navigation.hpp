#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "image/decode/image_collection.hpp"

// Where the shown file stands among the images of its folder.
namespace brivanta::viewer {

struct ViewerNavigation {
    std::optional<std::filesystem::path> path{};
    std::optional<image::ImageCollection> folder{};
    std::uint64_t generation = 0; // of the last load asked

    // The entry `step` away from the shown one (no wrap), or the first or last one.
    std::optional<std::filesystem::path> neighbour(int step) const;
    std::optional<std::filesystem::path> end(bool last) const;
    // "i / n"; "1 / 1" with a path and no listing, "0 / 0" without either.
    std::string position_text() const;
};

}  // namespace brivanta::viewer
