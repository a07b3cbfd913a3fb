#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/image_collection.hpp"
#include "image/gif/animation.hpp"
#include "image/png/preview.hpp"
#include "image/svg/prescan.hpp"
#include "viewer/image_pages.hpp"
#include "viewer/neighbour_prefetch.hpp"

// The viewer's load of one file on its worker: the folder's images when asked, the file's
// identity, its pages or sizes, its animation and its pixels, within the shared resident budget.
namespace brivanta::viewer {

// What every holding of the viewer together stays within.
inline constexpr std::uint64_t kViewerResidentCeiling = 268'435'456;

struct LoadJob {
    std::filesystem::path path;
    std::optional<std::uint32_t> page{};  // a page or size of the same file
    bool list_folder = false;
    std::uint64_t resident_bytes = 0;      // what the viewer holds besides the shown image
    core::CancelToken cancel{};
    // An SVG rasterised again at this size, only while the file is still `expected`.
    std::optional<image::SvgRasterSize> svg_size{};
    std::optional<core::FileIdentity> expected{};
};

// A large image shown through a sampled preview: the full size, and the retained source a
// region of full pixels is read from.
struct SampledPreview {
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    std::shared_ptr<const image::FrozenPreviewSource> source;
    // The source's size as it is displayed (its orientation applied).
    std::pair<std::uint32_t, std::uint32_t> displayed_size() const;
};

struct LoadedImage {
    std::filesystem::path path;
    core::FileIdentity identity{};
    std::uint64_t file_size = 0;
    image::DecodedImage decoded;                // the pixels shown (the preview's, when sampled)
    std::optional<SampledPreview> preview{};
    std::optional<PageDocument> pages{};
    std::uint32_t page_index = 0;
    std::optional<image::GifAnimationSource> animation{}; // restarted, ready to play
    std::optional<image::ImageCollection> folder{};
};

// Loads the job's file; `prefetched` is used instead of a decode when it is the same file.
core::Result<LoadedImage> load_viewer_file(const LoadJob& job, std::optional<PrefetchedEntry> prefetched);

}  // namespace brivanta::viewer
