#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "image/image_limits.hpp"

namespace brivanta::image {

// Small texts and checks that other windows show or run; each text is a pair the caller picks
// from at the point of display.

// The OCR result panel's and the inline copy button's table-copy tooltips.
core::BilingualText copy_table_tooltip(bool complete_table);
core::BilingualText inline_copy_table_tooltip(bool complete_table);
core::BilingualText toolbar_drag_tooltip();
core::BilingualText sensitive_text_tooltip();

enum class ShortcutButton : std::uint8_t { TextSelection, AnnotationVisibility };
// The shortcut key works only with the drawing bar collapsed: only a present `true` counts.
core::BilingualText shortcut_tooltip(ShortcutButton button, std::optional<bool> bar_collapsed);

// The display name of a lower-case colour keyword; any other keyword (black included) is black.
core::BilingualText color_name_text(std::string_view keyword);

// The batch tool's refusal when a batch's images together exceed its pixel budget.
core::Error batch_limit_error();

// The QR encoder's own error after the template's prefix.
core::BilingualText qr_encode_error_text(std::string_view encoder_error);

// A split plan made for `plan_width` × `plan_height` still fits `image`: the image passes the
// plan's limits and has the planned size.
core::Result<void> check_split_source_unchanged(std::uint32_t plan_width,
                                                std::uint32_t plan_height,
                                                const ImageLimits& limits, const BgraImage& image);

// The recording file at `path` is still the one whose identity was recorded: "The recording file
// changed; refresh and try again" when the path now names another file, nothing, a folder or a
// link, or cannot be identified.
core::Result<void> check_recording_file_unchanged(const core::FileIdentity& recorded,
                                                  const std::filesystem::path& path);

// One screen of the first surface (offsets inside the surface) in desktop coordinates, or none
// when its left or top passes the signed 32-bit range.
std::optional<core::Rect<std::int32_t, std::uint32_t>>
surface_screen_rect_in_desktop(std::int32_t origin_left, std::int32_t origin_top,
                               const core::Rect<std::uint32_t, std::uint32_t>& screen);

// How many screen previews a capture refresh of `kind` needs: one for kinds 2, 3, 5, 6 and 7,
// else one per screen of the request.
std::size_t refreshed_preview_count(std::uint8_t kind, std::size_t screen_count);

// The previews of a refresh collected into one list, or "Refreshed screen previews are
// incomplete" when there are not as many as the refresh needs.
template <class Preview>
core::Result<std::vector<Preview>> check_refreshed_previews_complete(std::uint8_t kind,
                                                                     std::size_t screen_count,
                                                                     std::vector<Preview> previews) {
    if (previews.size() != refreshed_preview_count(kind, screen_count)) {
        return core::Error::bad_input(
            {"刷新截图的屏幕预览不完整", "Refreshed screen previews are incomplete"});
    }
    return previews;
}

} // namespace brivanta::image
