#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "image/decode/decoded_image.hpp"
#include "viewer/animation_state.hpp"

// The rows of the viewer's properties panel, each label and value in both languages; the panel
// picks the interface language when it draws them.
namespace brivanta::viewer {

struct PropertyRow {
    core::BilingualText label;
    core::BilingualText value;
    friend bool operator==(const PropertyRow&, const PropertyRow&) = default;
};

// The kinds of multi-image file whose pages or sizes the viewer turns.
enum class PageKind : std::uint8_t { Ico = 2, Cur = 3, Tiff = 4 };

struct ShownPages {
    PageKind kind = PageKind::Tiff;
    std::uint32_t count = 0;
    std::uint32_t index = 0; // the shown page
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ShownAnimation {
    std::uint64_t frame_index = 0;
    std::uint64_t loop_index = 0;
    std::uint16_t delay_centiseconds = 0;
    AnimationState state = AnimationState::Playing;
    // A GIF frame that waits for the user (with no delay it waits for nothing else).
    bool user_input = false;
};

// What the panel describes: the path, the shown image's facts (none while nothing is shown), its
// size on disk, the quarter turns it is shown with, and its pages or animation.
struct PropertySource {
    std::optional<std::filesystem::path> path{};
    const image::DecodedImage* image = nullptr;
    std::optional<std::uint64_t> file_size{};
    std::uint8_t turns = 0;
    std::optional<ShownPages> pages{};
    std::optional<ShownAnimation> animation{};
};

std::vector<PropertyRow> build_property_rows(const PropertySource& source);

// "n B", "k KiB (n B)" or "m MiB (n B)" with two decimals.
std::string file_size_text(std::uint64_t bytes);

// The original date and time the EXIF of the image records ("YYYY:MM:DD HH:MM:SS"), else the
// file's own date and time field; none when neither was kept.
std::optional<std::string> exif_date_text(const image::DecodedImage& image);

}  // namespace brivanta::viewer
