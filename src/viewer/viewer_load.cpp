/*
 * Turns a load job into the pixels and facts the viewer shows, on one of four routes: a matching
 * prefetched image, an SVG rasterised at a given size, a page of a multi-page document, or an
 * ordinary image that may come as a sampled preview or with an animation. The file's identity is
 * read before the pixels, and on the three routes that read the file it is compared again at the
 * end. Cancellation is checked between the stages.
 */
#include "viewer/viewer_load.hpp"

#include <system_error>
#include <variant>

#include "image/decode/input.hpp"
#include "image/svg/rasterizer.hpp"
#include "viewer/open_image.hpp"
#include "viewer/oriented_preview.hpp"

namespace brivanta::viewer {

namespace {

core::Error changed_while_loading() {
    return core::Error::bad_input({"图片在读取时被更改", "The image changed while it was read"});
}

bool is_gif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F';
}

// A GIF with a second frame plays; one with a single frame is shown as a still image.
core::Result<std::optional<image::GifAnimationSource>> open_animation(const LoadJob& job) {
    // Failing to open, decode or rewind gives an empty optional instead of an error, so the caller
    // keeps the still image it already decoded.
    auto source = image::open_gif_animation(job.path, {}, job.cancel);
    if (!source) return std::optional<image::GifAnimationSource>{};
    auto first = image::next_gif_frame(*source);
    if (!first || !*first) return std::optional<image::GifAnimationSource>{};
    first->reset(); // gives its frame slot back
    auto second = image::next_gif_frame(*source);
    const bool animated = second && *second;
    if (second) second->reset();
    if (!animated) return std::optional<image::GifAnimationSource>{};
    // The probe consumed two frames, so the source is rewound for playback to begin at the first.
    if (!image::restart_gif_source(*source, job.cancel)) return std::optional<image::GifAnimationSource>{};
    return std::optional<image::GifAnimationSource>{std::move(*source)};
}

}  // namespace

// EXIF orientations 5 to 8 turn the image by a quarter, which swaps its sides: 4000 × 3000 with
// orientation 6 is displayed as 3000 × 4000.
std::pair<std::uint32_t, std::uint32_t> SampledPreview::displayed_size() const {
    const bool swaps = exif_orientation_of_index(static_cast<std::uint8_t>(source->orientation)) >= 5;
    return swaps ? std::pair{source_height, source_width} : std::pair{source_width, source_height};
}

core::Result<LoadedImage> load_viewer_file(const LoadJob& job, std::optional<PrefetchedEntry> prefetched) {
    BRIVANTA_TRY_VOID(job.cancel.check());
    LoadedImage loaded;
    std::error_code failed;
    loaded.path = std::filesystem::absolute(job.path, failed);
    if (failed) loaded.path = job.path;
    if (job.list_folder) {
        // A folder that cannot be listed leaves the file alone in its listing; the file still loads.
        if (auto folder = image::scan_image_folder(loaded.path, job.cancel)) loaded.folder = std::move(*folder);
        BRIVANTA_TRY_VOID(job.cancel.check());
    }
    BRIVANTA_TRY_VOID(image::check_local_file_path(loaded.path));
    BRIVANTA_TRY(const auto identity, core::read_path_identity(loaded.path));
    if (!identity) return core::Error::not_found({"文件已不存在", "The file no longer exists"});
    loaded.identity = *identity;
    // A job that names an expected identity stops here, before any decoding, once the path leads
    // to another file.
    if (job.expected && *job.expected != loaded.identity) return changed_while_loading();

    // Path and identity must both match, and a job for a particular page always decodes. This
    // route returns without reading the file's bytes, leaving pages, preview and animation empty.
    if (prefetched && prefetched->path == loaded.path && prefetched->identity == loaded.identity && !job.page) {
        loaded.file_size = std::filesystem::file_size(loaded.path, failed);
        loaded.decoded = std::move(prefetched->image);
        return loaded;
    }
    // An unmatched prefetch is let go before the file is read and decoded.
    prefetched.reset();

    BRIVANTA_TRY(auto bytes, image::read_image_file_within(loaded.path, job.cancel, job.resident_bytes, image::kDecodeCeiling));
    loaded.file_size = bytes.size();
    // Decided now because the ordinary route empties `bytes` before it needs the answer.
    const bool gif = is_gif(bytes);
    BRIVANTA_TRY(auto pages, PageDocument::open(bytes, job.cancel));
    // A requested size applies only to SVG text; other content falls through to the routes below.
    if (job.svg_size && image::looks_like_svg_text(bytes)) {
        BRIVANTA_TRY(loaded.decoded, image::rasterize_svg_file(bytes, job.resident_bytes, job.svg_size, image::kDecodeCeiling, job.cancel));
    } else if (pages) {
        loaded.page_index = job.page.value_or(pages->first_index());
        BRIVANTA_TRY(loaded.decoded, pages->read(loaded.page_index, job.resident_bytes, job.cancel));
        loaded.pages = std::move(*pages);
    } else {
        bytes = {};
        BRIVANTA_TRY(auto opened, open_viewer_image(loaded.path, image::kDecodeCeiling, job.resident_bytes, job.cancel));
        if (auto* decoded = std::get_if<image::DecodedImage>(&opened)) {
            loaded.decoded = std::move(*decoded);
        } else {
            // The pixels and their size are the preview's, while the encoded size stays the
            // file's: a 12000 × 9000 source with a 3000 × 2250 preview gets width 3000 and encoded
            // width 12000.
            const auto& sampled = std::get<ViewerPngPreview>(opened);
            loaded.decoded.pixels = sampled.source->preview;
            loaded.decoded.width = sampled.source->preview.width;
            loaded.decoded.height = sampled.source->preview.height;
            loaded.decoded.encoded_width = sampled.source->source_width;
            loaded.decoded.encoded_height = sampled.source->source_height;
            loaded.decoded.orientation = sampled.source->orientation;
            loaded.decoded.source_format = image::ImageSourceFormat::Png;
            loaded.preview = SampledPreview{sampled.source->source_width, sampled.source->source_height, sampled.source};
        }
        if (gif) {
            BRIVANTA_TRY(loaded.animation, open_animation(job));
        }
    }
    // The file must still be the one whose identity was read.
    const auto after = core::read_path_identity(loaded.path);
    // The path is opened more than once above, so a replaced file could otherwise mix two files in
    // one result. A failed read or a vanished file counts as changed too.
    if (!after || !*after || **after != loaded.identity) return changed_while_loading();
    // Catches a cancel during the animation probe, which reports it merely as no animation.
    BRIVANTA_TRY_VOID(job.cancel.check());
    return loaded;
}

}  // namespace brivanta::viewer
