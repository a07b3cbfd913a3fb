/*
 * Produces a small picture for any library item by dispatching on its kind. Images and video
 * frames are decoded at full size and then scaled to the thumbnail box, while captures go through
 * the history store's own decoder. Errors are passed up, and success without a picture is a
 * separate result.
 */
#include "library/library_thumbnail.hpp"

#include "image/image_file_loading.hpp"
#include "image/resize.hpp"
#include "library/history_store.hpp"
#include "pin/workspace/asset_names.hpp"
#include "recording/video_reader.hpp"

namespace brivanta::library {
namespace {

// `pixels` must hold the full picture of `width` by `height`; only the scaled copy is kept in the
// result.
image::BgraImage fitted(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
    auto scaled = image::downscale_to_fit_box(width, height, pixels, kHistoryThumbnailWidth, kHistoryThumbnailHeight);
    return image::BgraImage{std::move(scaled.pixels), 0, scaled.width, scaled.height};
}

core::Result<image::BgraImage> file_thumbnail(const std::filesystem::path& path, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const auto picture, image::load_image_file(path, cancel));
    return fitted(picture.width, picture.height, picture.pixels);
}

// Takes no cancel token, so a recording's decode runs to its end once begun. A video without a
// single frame is reported as an error, not as a missing thumbnail.
core::Result<image::BgraImage> first_frame(const std::filesystem::path& path) {
    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(path));
    BRIVANTA_TRY(auto frame, recording::read_video_frame(*reader));
    if (!frame) return core::Error::bad_input({"视频没有画面", "The video has no frames"});
    // The reader's fourth byte is padding: the thumbnail is opaque.
    for (std::size_t i = 3; i < frame->pixels.size(); i += 4) frame->pixels[i] = 0xFF;
    return fitted(reader->width(), reader->height(), frame->pixels);
}

}  // namespace

core::Result<std::optional<image::BgraImage>> decode_library_thumbnail(const LibraryItem& item,
                                                                      const std::filesystem::path& data_dir,
                                                                      const core::CancelToken& cancel) {
    using Thumbnail = std::optional<image::BgraImage>;
    // The thumbnail's size is left to the history decoder here: this branch does not pass through
    // fitted().
    if (const auto* capture = std::get_if<CaptureItem>(&item.kind)) {
        BRIVANTA_TRY(auto picture, decode_history_shot(capture->shot, data_dir, true, cancel));
        return Thumbnail(std::move(picture));
    }
    if (const auto* external = std::get_if<ExternalImageItem>(&item.kind)) {
        BRIVANTA_TRY(auto picture, file_thumbnail(external->path, cancel));
        return Thumbnail(std::move(picture));
    }
    if (const auto* take = std::get_if<recording::RecordingItem>(&item.kind)) {
        BRIVANTA_TRY(auto picture, first_frame(take->path));
        return Thumbnail(std::move(picture));
    }
    // Only pins are left after the three returns above. A further kind in the variant needs its
    // own branch before this line, or std::get throws.
    const auto& pin = std::get<PinItem>(item.kind);
    // An empty optional is a success: the pin simply has no picture to show.
    if (pin.is_text_pin || !pin.image_asset) return Thumbnail{};
    // The pin stores only an asset name, which is resolved against the workspace root; a name that
    // does not resolve ends here with its error.
    BRIVANTA_TRY(const auto asset, pin::workspace_asset_path(pin::pin_workspace_root(data_dir), *pin.image_asset));
    BRIVANTA_TRY(auto picture, file_thumbnail(asset, cancel));
    return Thumbnail(std::move(picture));
}

}  // namespace brivanta::library
