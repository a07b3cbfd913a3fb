// fuzz-links: lumetra_image
// Feeds arbitrary bytes to the readers of the less common image formats, each the way its callers
// use it: the TIFF walk and page reader, the SVG rasteriser, the icon directory with its best
// entry, the PSD composite, the APNG and animated WebP sources played for a few frames, and the
// HEIF/AVIF preflight with the one-item rewrite of every candidate, which the preflight must accept
// again, and each HEVC candidate's access unit for the native HDR route, the OpenEXR plan with the adapter's read of the planned part, and the supported-EXIF
// extraction with the rebuild of what it kept, which it must read back. The first byte picks the reader. Every reader must end in an image whose buffer matches its size,
// or an error. Budgets are lowered from the programs' 256 MiB so that a header naming a huge image
// is refused instead of filling the fuzzer's memory limit, which is the same refusal at a
// smaller size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/apng/playback.hpp"
#include "image/apng/reader.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/exr/budget.hpp"
#include "image/exr/decoder.hpp"
#include "image/heif/heif_preflight.hpp"
#include "image/heif/hevc_access_unit.hpp"
#include "image/heif/single_item_heif.hpp"
#include "image/icon/directory.hpp"
#include "image/metadata/exif_export.hpp"
#include "image/metadata/exif_extract.hpp"
#include "image/psd/composite.hpp"
#include "image/svg/rasterizer.hpp"
#include "image/tiff/pages.hpp"
#include "image/tiff/structure.hpp"
#include "image/webp/animation.hpp"
#include "image/webp/playback.hpp"

namespace {

using namespace brivanta;
using namespace brivanta::image;

constexpr std::uint64_t kBudget = 16u << 20;
constexpr int kFramesPlayed = 8;

void check(const BgraImage& image) {
    if (!image.has_consistent_size()) std::abort();
}

void check(const core::Result<DecodedImage>& decoded) {
    if (decoded) check(decoded->pixels);
}

void read_tiff(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    if (!inspect_tiff_structure(bytes, kBudget, cancel)) return;
    const auto pages = open_tiff_pages(bytes, cancel);
    if (!pages) return;
    for (std::size_t i = 0; i < pages->pages.size(); ++i)
        check(read_tiff_page(*pages, i, kBudget, 0, cancel));
}

// Every entry of the directory, as the viewer may step through them; the kind from the bytes.
void read_icon(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    const auto kind = icon_kind_of(bytes);
    if (!kind) return;
    const auto directory = read_icon_directory(bytes, *kind, cancel);
    if (!directory) return;
    (void)pick_best_icon_entry(*directory);
    for (std::size_t i = 0; i < directory->entries.size() && i < 4; ++i)
        check(decode_icon_entry(*directory, {i, kBudget, 0, DecodeBudgetMode::Own}, cancel));
}

void read_psd(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    const auto composite = decode_psd_composite(bytes, {bytes.size(), 0, kBudget}, cancel);
    if (composite) check(*composite);
}

// A few frames of an opened animation, each checked, until it ends or fails.
template <class Animation, class Next>
void play(Animation& animation, Next next) {
    for (int i = 0; i < kFramesPlayed; ++i) {
        const auto frame = next(animation);
        if (!frame || !*frame) return;
        check((*frame)->image);
    }
}

void play_apng(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    ApngBudget budget;
    budget.max_canvas_pixels = 1'000'000;
    budget.total_bytes = kBudget;
    if (auto animation = open_apng_animation(bytes, budget, cancel))
        play(*animation, next_apng_frame);
}

void play_webp(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    WebpAnimationBudget budget;
    budget.max_canvas_pixels = 1'000'000;
    budget.total_bytes = 32u << 20;
    if (auto animation = open_webp_animation(bytes, budget, cancel))
        play(*animation, next_webp_animation_frame);
}

void read_heif(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    const auto directory = preflight_system_image(bytes, kBudget, cancel);
    if (!directory) return;
    for (std::size_t i = 0; i < directory->candidates.size(); ++i) {
        const auto rewritten = write_single_item_heif(*directory, i, cancel);
        if (rewritten && !preflight_system_image(rewritten->bytes, kBudget, cancel)) std::abort();
        // The native HDR route's access unit: built at exactly the size it measured.
        if (directory->candidates[i].kind != HeifItemKind::HevcImage) continue;
        const auto native = native_hevc_item(*directory, directory->candidates[i]);
        if (!native) continue;
        const auto measured = measure_annexb_access_unit(*native, cancel);
        if (!measured || *measured > kBudget) continue;
        const auto unit = build_annexb_access_unit(*native, *measured, cancel);
        if (!unit || unit->size() != *measured) std::abort();
    }
}

// The plan, then the adapter over a float image within the budget.
void read_exr(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    const auto plan = plan_exr_decode(bytes, bytes.size(), cancel);
    if (!plan || plan->workspace.decoded_maximum > kBudget) return;
    auto decoder = open_exr_decoder(bytes, *plan, cancel);
    if (!decoder) return;
    std::vector<std::uint8_t> floats(decoder->total_bytes());
    (void)read_exr_image(*decoder, floats);
}

void read_exif(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel) {
    const auto summary = extract_supported_exif(bytes, cancel);
    if (!summary) return;
    const auto rebuilt = rebuild_exif_for_export(*summary, 640, 480, false, cancel);
    if (rebuilt && !extract_supported_exif(*rebuilt, cancel)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const core::CancelToken cancel;
    switch (data[0] % 9) {
    case 0: read_tiff(bytes, cancel); break;
    case 1: check(rasterize_svg_file(bytes, 0, std::nullopt, kBudget, cancel)); break;
    case 2: read_icon(bytes, cancel); break;
    case 3: read_psd(bytes, cancel); break;
    case 4: play_apng(bytes, cancel); break;
    case 5: play_webp(bytes, cancel); break;
    case 6: read_heif(bytes, cancel); break;
    case 7: read_exr(bytes, cancel); break;
    default: read_exif(bytes, cancel); break;
    }
    return 0;
}
